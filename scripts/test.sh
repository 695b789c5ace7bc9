#!/usr/bin/env bash
# Second command of the README: installs what is missing, builds the suite
# plainly and under AddressSanitizer + UndefinedBehaviorSanitizer, and runs
# the whole test suite in both builds. Ends with ctest's summary.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
jobs=$(nproc)

"$top/scripts/build.sh" "$top/build"
(cd "$top/build" && ctest --output-on-failure -j"$jobs")

"$top/scripts/build.sh" "$top/build-san" -DSUITE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$top/build-san" && ctest --output-on-failure -j"$jobs")
