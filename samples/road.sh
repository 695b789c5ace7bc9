#!/bin/sh
# The suite's main road on its sample data: the ASCII-form file in samples/
# (three stations' traces, P and S picks, an origin) becomes a SUDS file with
# brelin and goes back to the ASCII form with tovask. The text must come back
# byte for byte, after the Comment that brelin adds to record the conversion.
# Usage: samples/road.sh <bin dir> <out dir>
set -eu

if [ $# -ne 2 ]; then
    echo "Usage: $0 <bin dir> <out dir>" >&2
    exit 2
fi
bin=$1
out=$2
samples=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"

# Runs one program with its messages in a log; shows the log when it fails.
step() {
    log=$1
    shift
    if ! "$@" >"$out/$log" 2>&1; then
        echo "FAILED: $*" >&2
        cat "$out/$log" >&2
        exit 1
    fi
}

echo "main road: ASCII form -> SUDS -> ASCII form"
step brelin.log "$bin/brelin" "$samples/example.txt" "$out/example.sud"
echo "  brelin  samples/example.txt -> $out/example.sud ($(wc -c <"$out/example.sud") bytes)"
step tovask.log "$bin/tovask" /Q "$out/example.sud" "$out/example.txt"
echo "  tovask  $out/example.sud -> $out/example.txt ($(wc -l <"$out/example.txt") lines)"

# brelin's Comment comes first: an empty line, then its four ';' lines.
if [ "$(sed -n 2p "$out/example.txt" | cut -c1-8)" != ";BRELIN " ]; then
    echo "MISMATCH: $out/example.txt does not begin with brelin's Comment" >&2
    exit 1
fi
tail -n +6 "$out/example.txt" >"$out/example.body.txt"
if ! cmp -s "$samples/example.txt" "$out/example.body.txt"; then
    echo "MISMATCH: the sample did not come back unchanged:" >&2
    diff "$samples/example.txt" "$out/example.body.txt" >&2 || true
    exit 1
fi
structures=$(grep -c '^\$ ' "$samples/example.txt")
echo "  same    $structures structures and their data came back byte for byte"
