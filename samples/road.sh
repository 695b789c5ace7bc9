#!/bin/sh
# The suite's main road on its sample data: the ASCII-form file in samples/
# (three stations' traces, P and S picks, an origin) becomes a SUDS file with
# brelin and goes back to the ASCII form with tovask. The text must come back
# byte for byte, after the Comment that brelin adds to record the conversion.
# Then the converters out of SUDS, and three plots into files: response
# spectra through the plot queue, a drum plot and an event map through the
# HARDCOPY command, all without a display.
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

# Ends the road when a program that said it succeeded left no PostScript file.
made() {
    if ! head -c 4 "$1" 2>/dev/null | grep -q '^%!PS'; then
        echo "MISSING: $1 is not a PostScript file" >&2
        exit 1
    fi
}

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

echo "converters out of SUDS: MAT files, GSE2.0, phase list"
step pelaro.log "$bin/pelaro" "$out/example.sud"
step gorval.log "$bin/gorval" "$out/example.sud"
step bantrel.log "$bin/bantrel" "$out/example.sud"
echo "  pelaro  -> $(ls "$out"/*.mat 2>/dev/null | wc -l) MAT files"
echo "  gorval  -> $(ls "$out"/*.gse 2>/dev/null | tr '\n' ' ')"
echo "  bantrel -> $(ls "$out"/*.pha 2>/dev/null | tr '\n' ' ')"

# Plot settings live in a private quorvel.ini: plot mode 3 files go to a
# queue inside the output directory, never to a printer.
echo "plot road: SUDS -> KORVEN response spectra -> plot queue -> nivaro PostScript"
mkdir -p "$out/etc" "$out/queue"
rm -f "$out/queue"/plot*.vxg
printf '[KORVEN]\nHARDCOPY=D\n[2.X_VEXIL]\nPLOTQUEUE=%s\nTEMPDIR=%s/\n' "$out/queue" "$out" >"$out/etc/quorvel.ini"
SUDS_ETC="$out/etc"
export SUDS_ETC
step korven.log "$bin/korven" /P3 "$out/example.sud" ALVA:HHZ </dev/null
step nivaro.log "$bin/nivaro" /T0 "/P$out/spectra.ps" "$out/queue/plot0000.vxg"
echo "  korven  $out/example.sud ALVA:HHZ -> $out/queue/plot0000.vxg"
echo "  nivaro  $out/queue/plot0000.vxg -> $out/spectra.ps ($(wc -c <"$out/spectra.ps") bytes)"

# The README's two worked examples: plot mode 3 (file only, no display) and
# a HARDCOPY command that makes nivaro write PostScript into a file.
echo "drum plot: SUDS -> ROTAVEL -> HARDCOPY command nivaro -> PostScript"
mkdir -p "$out/drum"
rm -f "$out/drum/drum.ps"
printf "[2.X_VEXIL]\nHARDCOPY=nivaro /T0 '/P%s'\nTEMPDIR=%s\n" "$out/drum/drum.ps" "$out/drum" \
    >"$out/drum/quorvel.ini"
SUDS_ETC="$out/drum"
step rotavel.log "$bin/rotavel" /P3 /L0.2 /T3 /M20 "$out/example.sud" ALVA:HHZ </dev/null
made "$out/drum/drum.ps"
echo "  rotavel $out/example.sud ALVA:HHZ -> $out/drum/drum.ps ($(wc -c <"$out/drum/drum.ps") bytes)"

echo "event map: printout -> TALMIR batch run -> HARDCOPY command nivaro -> PostScript"
mkdir -p "$out/map/events"
rm -f "$out/map/map.ps" "$out/map/talmir.evn"
cat >"$out/map/talmir.ini" <<INI
[TALMIR]
ORIGIN_LAT=36.25
ORIGIN_LON=-120.75
EXTENT=2
GRID_TICKS=30
EVENT_DIR=$out/map/events
TITLE=Sample network
LEGEND_TYPE=MAGNITUDE
LEGEND_HEADING=Magnitude
LEGEND_CLASS=0, 0.1
LEGEND_CLASS=2, 0.2
LEGEND_CLASS=4, 0.3
[2.X_VEXIL]
HARDCOPY=nivaro /T0 '/P$out/map/map.ps'
TEMPDIR=$out/map
INI
cp "$samples/event.prt" "$out/map/events/"
SUDS_ETC="$out/map"
step talmir.log "$bin/talmir" /B </dev/null
made "$out/map/map.ps"
if [ -e "$out/map/events/event.prt" ] || ! grep -q '+36.2500 -120.7500' "$out/map/talmir.evn"; then
    echo "MISMATCH: talmir did not take the event of samples/event.prt into $out/map/talmir.evn" >&2
    exit 1
fi
echo "  talmir  samples/event.prt -> $out/map/talmir.evn, $out/map/map.ps ($(wc -c <"$out/map/map.ps") bytes)"
