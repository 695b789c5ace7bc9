#!/usr/bin/env bash
# Configures and builds the whole suite into build/ (or $1), warnings as errors.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$top/build}
shift || true
cmake -S "$top" -B "$dir" -DSUITE_WERROR=ON "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
