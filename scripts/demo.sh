#!/usr/bin/env bash
# First command of the README: installs what is missing, builds every program
# and runs the suite's main road on the sample data in samples/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
"$top/scripts/build.sh" "$top/build"
if [ -x "$top/samples/road.sh" ]; then
  "$top/samples/road.sh" "$top/build/bin" "$top/out"
fi
