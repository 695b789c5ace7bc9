#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those
# missing, so a second run costs nothing. Must run as root on a fresh machine.
set -euo pipefail

packages=(
  build-essential cmake libgtest-dev libx11-dev
  python3 python3-numpy python3-scipy          # program tests, MAT-file reader
  libmseed-dev                                 # independent Mini-SEED writer (tests only)
  xvfb xauth xdotool x11-utils x11-apps        # plot window tests
  ghostscript hp2xx libwmf-bin netpbm          # independent readers of driver output
  strace                                       # which files and devices a driver opens
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
