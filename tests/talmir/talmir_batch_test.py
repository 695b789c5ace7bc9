#!/usr/bin/python3
"""TALMIR batch runs (/B, no display) on printouts built column by column.

The printouts, summaries and databases are written here with plain string
slicing; HARDCOPY is a small script that keeps the plot metafile, which is
read back with struct and checked against the orthographic projection worked
out here independently.
"""
import argparse
import math
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
from checks import FAILURES, check  # noqa: E402


def put(line, column, text):
    if len(line) < column + len(text):
        line.extend(" " * (column + len(text) - len(line)))
    line[column:column + len(text)] = list(text)


# PRT event line columns (from 0): the printout layout QUENTAL reads too.
def prt_printout(events, south=False, west=False):
    header = list("  DATE    ORIGIN    LAT      LONG      DEPTH    MAG NO GAP  RMS")
    put(header, 24, "S" if south else "N")
    put(header, 34, "W" if west else "E")
    lines = ["SOME TITLE LINE", "".join(header)]
    for (year, month, day, hour, minute, sec, latd, latm, lond, lonm, depth, mag) in events:
        line = []
        put(line, 1, "%02d" % (year % 100))
        put(line, 3, "%02d" % month)
        put(line, 5, "%02d" % day)
        put(line, 8, "%2d" % hour)
        put(line, 10, "%02d" % minute)
        put(line, 13, "%5.2f" % sec)
        put(line, 19, "%2d" % latd)
        put(line, 22, "%5.2f" % latm)
        put(line, 28, "%3d" % lond)
        put(line, 32, "%5.2f" % lonm)
        put(line, 38, "%6.2f" % depth)
        put(line, 46, "%5.2f" % mag)
        lines.append("".join(line))
    return "\n".join(lines) + "\n"


# Event summary (.evt, .evl) line columns (from 0).
def summary_printout(year, month, day, hour, minute, sec, lat, lon, depth, mag, crlf=False):
    line = []
    put(line, 1, "%4d" % year)
    put(line, 6, "%2d" % month)
    put(line, 9, "%2d" % day)
    put(line, 13, "%2d" % hour)
    put(line, 16, "%2d" % minute)
    put(line, 19, "%5.2f" % sec)
    put(line, 27, "%6.3f" % abs(lat))
    put(line, 33, "S" if lat < 0 else "N")
    put(line, 37, "%7.3f" % abs(lon))
    put(line, 44, "W" if lon < 0 else "E")
    put(line, 46, "%6.2f" % depth)
    put(line, 53, "%6.2f" % mag)
    end = "\r\n" if crlf else "\n"
    return end.join(["EVENT SUMMARY", "    DATE     ORIGIN-TIME  LAT     LONG", "".join(line), ""])


def doy(year, month, day):
    days = [31, 29 if (year % 4 == 0 and year % 100 != 0) or year % 400 == 0 else 28,
            31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
    return sum(days[:month - 1]) + day


def evn_line(form, year, month, day, hour, minute, sec, lat, lon, depth, mag):
    yy = year - 2000 if year >= 2000 else year - 1900
    if form == 10:
        time = "%02d*%03d+%02d:%02d:%06.3f" % (yy, doy(year, month, day), hour, minute, sec)
    else:
        time = "%02d/%02d/%02d %02d:%02d:%06.3f" % (month, day, yy, hour, minute, sec)
    return "%s %+8.4f %+9.4f %6.2f %5.2f" % (time, lat, lon, depth, mag)


def read_metafile(path):
    """Records of a plot metafile: (tag, values)."""
    data = open(path, "rb").read()
    records, pos = [], 0
    while pos + 2 <= len(data):
        (tag,) = struct.unpack_from("<h", data, pos)
        pos += 2
        if tag == 32000:
            records.append((tag, struct.unpack_from("<4f", data, pos)))
            pos += 16
        elif tag in (32001, 32002):
            records.append((tag, struct.unpack_from("<h", data, pos)))
            pos += 2
        elif tag == -32767:
            records.append((tag, ()))
            break
        else:
            records.append((tag, struct.unpack_from("<2f", data, pos)))
            pos += 8
    return records


def project(lat0, lon0, scale, lat, lon):
    k = math.pi / 180
    dl = (lon - lon0) * k
    x = math.cos(lat * k) * math.sin(dl) / k / scale
    y = (math.cos(lat0 * k) * math.sin(lat * k)
         - math.sin(lat0 * k) * math.cos(lat * k) * math.cos(dl)) / k / scale
    return x, y


class Run:
    def __init__(self, bindir, ini_keys, vexil_keys=None):
        self.dir = tempfile.mkdtemp(prefix="talmir_")
        self.events = os.path.join(self.dir, "events")
        os.mkdir(self.events)
        self.kept = os.path.join(self.dir, "kept.vxg")
        script = os.path.join(self.dir, "keep.sh")
        with open(script, "w") as f:
            f.write('#!/bin/sh\ncp "$1" "%s"\n' % self.kept)
        os.chmod(script, 0o755)
        keys = {"ORIGIN_LAT": "45", "ORIGIN_LON": "-120", "EXTENT": "5", "GRID_TICKS": "60",
                "EVENT_DIR": self.events}
        keys.update(ini_keys)
        lines = ["[TALMIR]"] + ["%s = %s" % (k, v) for k, v in keys.items() if v is not None]
        lines += ["[2.X_VEXIL]", "HARDCOPY = " + script, "TEMPDIR = " + self.dir]
        lines += vexil_keys or []
        with open(os.path.join(self.dir, "talmir.ini"), "w") as f:
            f.write("\n".join(lines) + "\n")
        self.talmir = os.path.join(bindir, "talmir")

    def drop(self, name, text):
        with open(os.path.join(self.events, name), "w", newline="") as f:
            f.write(text)

    def environment(self, env_extra=None):
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        env.pop("SUDS_ETC", None)
        env.update(env_extra or {})
        return env

    def run(self, args=("/B",), env_extra=None, prefix=()):
        """Runs TALMIR (after the command prefix, e.g. one that changes the
        user); returns the exit code, standard output and standard error."""
        result = subprocess.run(list(prefix) + [self.talmir] + list(args), cwd=self.dir,
                                env=self.environment(env_extra), capture_output=True, text=True,
                                timeout=60)
        return result.returncode, result.stdout, result.stderr

    def start_waiting_in_hardcopy(self):
        """Starts a batch run whose hardcopy command waits 30 s. Returns the
        process, once it waits there (its printouts taken and saved) or has
        ended, and the marker file that then holds the waiting command's
        process id. The INI is as before when this returns."""
        marker = os.path.join(self.dir, "printing")
        script = os.path.join(self.dir, "slow.sh")
        with open(script, "w") as f:
            f.write('#!/bin/sh\necho $$ > "%s.part"\nmv "%s.part" "%s"\nexec sleep 30\n'
                    % (marker, marker, marker))
        os.chmod(script, 0o755)
        ini = os.path.join(self.dir, "talmir.ini")
        with open(ini) as f:
            settings = f.read()
        with open(ini, "a") as f:
            f.write("HARDCOPY = %s\n" % script)
        process = subprocess.Popen([self.talmir, "/B"], cwd=self.dir, env=self.environment(),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.monotonic() + 20
        while not os.path.exists(marker) and process.poll() is None and time.monotonic() < end:
            time.sleep(0.02)
        with open(ini, "w") as f:
            f.write(settings)
        return process, marker

    def database(self, name="talmir.evn"):
        path = os.path.join(self.dir, name)
        return open(path).read().splitlines() if os.path.exists(path) else None

    def done(self):
        shutil.rmtree(self.dir)


def wait_for(condition, seconds):
    """Polls condition every 50 ms for up to seconds; returns its last value."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.05)
    return condition()


def without_asan_quarantine(env, binary):
    """env for a run of binary whose memory is measured. Under
    AddressSanitizer freed blocks wait in a quarantine of up to 256 MB before
    reuse, so the resident size climbs with every redraw or save however flat
    the program's own memory is; without it the sanitized run is as flat as
    the plain one (only late use-after-free reports are lost)."""
    with open(binary, "rb") as program:
        if b"__asan_init" in program.read():
            options = env.get("ASAN_OPTIONS", "")
            env["ASAN_OPTIONS"] = (options + ":" if options else "") + \
                "quarantine_size_mb=0:thread_local_quarantine_size_kb=0"
    return env


def test_intake_both_layouts(bindir):
    run = Run(bindir, {"EVENT_FILE_MASK": "*.*"})
    run.drop("a.prt", prt_printout([(2003, 6, 15, 14, 30, 12.5, 12, 30.0, 45, 15.0, 10.25, 3.5),
                                    (2003, 6, 15, 15, 0, 0.0, 1, 0.0, 2, 0.0, 1.0, 1.0)],
                                   south=True))
    run.drop("noext", prt_printout([(1999, 12, 31, 23, 59, 59.99, 0, 30.0, 0, 30.0, 5.0, 2.0)],
                                   west=True))
    run.drop("ev01.EVT", summary_printout(2024, 2, 29, 1, 2, 3.45, -33.9, -18.4, 10.0, 5.0))
    run.drop("ev02.evl", summary_printout(2024, 3, 1, 0, 0, 0.0, 40.5, 140.25, 0.0, 4.25, crlf=True))
    run.drop("empty.prt", "no header here\n")
    # Unchanged for two minutes: no writer is coming back to it.
    settled = time.time() - 120
    os.utime(os.path.join(run.events, "empty.prt"), (settled, settled))
    code, out, err = run.run()
    check(code == 0, "intake: exit code %d, %s %s" % (code, out, err))
    check(os.listdir(run.events) == [], "intake: files left %s" % os.listdir(run.events))
    expected = ["10 = Date Format (10 = DOY, 4 = Month/Day)",
                evn_line(10, 2024, 3, 1, 0, 0, 0.0, 40.5, 140.25, 0.0, 4.25),
                evn_line(10, 2024, 2, 29, 1, 2, 3.45, -33.9, -18.4, 10.0, 5.0),
                evn_line(10, 2003, 6, 15, 14, 30, 12.5, -12.5, 45.25, 10.25, 3.5),
                evn_line(10, 1999, 12, 31, 23, 59, 59.99, 0.5, -0.5, 5.0, 2.0)]
    check(run.database() == expected, "intake: database\n%s\n%s" % (run.database(), expected))
    check("Generating base map..." in out and "Plotting events..." in out, "intake: progress")
    run.done()


def test_database_forms(bindir):
    # A day-of-year database loads under DATE_FORMAT M and is saved month/day;
    # years 70-99 are 19xx, 00-69 20xx; a bad line is skipped with a warning.
    run = Run(bindir, {"DATE_FORMAT": "M"})
    with open(os.path.join(run.dir, "talmir.evn"), "w") as f:
        f.write("10 = Date Format (10 = DOY, 4 = Month/Day)\n")
        f.write(evn_line(10, 2069, 1, 1, 0, 0, 1.5, 1.0, 2.0, 3.0, 4.0) + "\n")
        f.write("03*166+14:30:nan +45.0000 +120.0000 1.00 2.00\n")
        f.write(evn_line(10, 1970, 2, 3, 4, 5, 6.789, -89.5, -179.25, 700.0, -1.5) + "\n")
        f.write("99*365+23:59:59.999 +95.0000 +120.0000 1.00 2.00\n")
    code, out, _ = run.run()
    check(code == 0, "forms: exit code %d" % code)
    check(out.count("WARNING: Bad line skipped") == 2, "forms: warnings\n" + out)
    expected = ["4 = Date Format (10 = DOY, 4 = Month/Day)",
                evn_line(4, 2069, 1, 1, 0, 0, 1.5, 1.0, 2.0, 3.0, 4.0),
                evn_line(4, 1970, 2, 3, 4, 5, 6.789, -89.5, -179.25, 700.0, -1.5)]
    check(run.database() == expected, "forms: database\n%s\n%s" % (run.database(), expected))
    # And back: the month/day file loads under DATE_FORMAT D unchanged in time.
    ini = os.path.join(run.dir, "talmir.ini")
    text = open(ini).read().replace("DATE_FORMAT = M", "DATE_FORMAT = D")
    open(ini, "w").write(text)
    run.run()
    check(run.database()[1:] == [evn_line(10, 2069, 1, 1, 0, 0, 1.5, 1.0, 2.0, 3.0, 4.0),
                                 evn_line(10, 1970, 2, 3, 4, 5, 6.789, -89.5, -179.25, 700.0, -1.5)],
          "forms: back to day of year %s" % run.database())
    run.done()


def test_map_records(bindir):
    lat0, lon0, extent = 45.0, -120.0, 5.0
    scale = extent / 4
    run = Run(bindir, {"LEGEND_TYPE": "M", "LEGEND_CLASS": "2.0, 0.1\nLEGEND_CLASS = 3.0, 0.2",
                       "LATEST_EVENT_COLOR": "12", "OLD_EVENT_COLOR": "9", "GRID_TYPE": "N",
                       "EVENT_FILE_EXT": "*.evt",
                       "GRID_TICKS": None})
    events = [(46.0, -121.0, 3.5, 2024, 5, 1), (44.0, -119.0, 2.5, 2024, 5, 2),
              (45.0, -120.0, 1.0, 2024, 5, 3)]
    for i, (lat, lon, mag, year, month, day) in enumerate(events):
        run.drop("e%d.evt" % i, summary_printout(year, month, day, 0, 0, 0.0, lat, lon, 5.0, mag))
    code, out, err = run.run()
    check(code == 0 and os.path.exists(run.kept), "map: no hardcopy %d %s %s" % (code, out, err))
    if not os.path.exists(run.kept):
        run.done()
        return
    records = read_metafile(run.kept)
    check(records[-1] == (-32767, ()), "map: end record")
    windows = [values for tag, values in records if tag == 32000]
    check(any(all(abs(a - b) < 1e-6 for a, b in zip(w, (-4.15, -4.15, 6.1, 4.15))) for w in windows),
          "map: world window %s" % windows)
    pens = [(tag, values) for tag, values in records if tag in (2, 3)]
    border = [(3, (-4, -4)), (2, (-4, 4)), (2, (4, 4)), (2, (4, -4)), (2, (-4, -4))]
    found = any(all(pens[i + j][0] == border[j][0] and
                    all(abs(a - b) < 1e-6 for a, b in zip(pens[i + j][1], border[j][1]))
                    for j in range(5)) for i in range(len(pens) - 4))
    check(found, "map: border")
    # Each circle begins with its radius line from the centre to its top;
    # radius by legend class (magnitude), centre by the projection.
    sizes = {3.5: 0.2, 2.5: 0.1, 1.0: 0.01}
    centres = []
    for i in range(len(pens) - 1):
        (t1, (x1, y1)), (t2, (x2, y2)) = pens[i], pens[i + 1]
        if t1 == 3 and t2 == 2 and x1 == x2 and y2 > y1:
            centres.append((x1, y1, y2 - y1, i))
    for lat, lon, mag, *_ in events:
        x, y = project(lat0, lon0, scale, lat, lon)
        hits = [c for c in centres if abs(c[0] - x) < 1e-5 and abs(c[1] - y) < 1e-5
                and abs(c[2] - sizes[mag] / 2) < 1e-5]
        check(len(hits) == 1, "map: circle of %s at %.5f %.5f: %s" % (mag, x, y, hits))
    # The newest event (the centre, magnitude 1) is drawn last, in its colour.
    colour_before = None
    newest = [c for c in centres if abs(c[0]) < 1e-6 and abs(c[1]) < 1e-6]
    if newest:
        index = pens[newest[0][3]]
        position = records.index(index)
        colours = [values[0] for tag, values in records[:position] if tag == 32001]
        colour_before = colours[-1] if colours else None
    check(colour_before == 12, "map: newest event colour %s" % colour_before)
    render_with_ghostscript(bindir, run)
    run.done()


def pen_pieces(records):
    """Move-draw pieces of a metafile with the colour they were drawn in."""
    pieces, colour, start = [], None, None
    for tag, values in records:
        if tag == 32001:
            colour = values[0]
        elif tag == 3:
            start = values
        elif tag == 2 and start is not None:
            pieces.append((colour, start, values))
            start = values
    return pieces


def latitude_at(lat0, scale, x, y):
    """Latitude under a plot point: the orthographic inverse, from its closed form."""
    k = math.pi / 180
    px, py = x * scale * k, y * scale * k
    rho = math.hypot(px, py)
    if rho == 0:
        return lat0
    c = math.asin(min(rho, 1.0))
    return math.degrees(math.asin(math.cos(c) * math.sin(lat0 * k)
                                  + py * math.sin(c) * math.cos(lat0 * k) / rho))


def distance_to_pieces(x, y, pieces):
    best = float("inf")
    for (ax, ay), (bx, by) in pieces:
        dx, dy = bx - ax, by - ay
        length2 = dx * dx + dy * dy
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        best = min(best, math.hypot(x - ax - t * dx, y - ay - t * dy))
    return best


def test_line_on_grid_parallel(bindir):
    # A line-data segment along 42 N from 124 W to 116 W, on a map 5 degrees
    # across each way with a one-degree grid: every piece drawn of it lies on
    # the grid's own 42 N parallel, and on the parallel worked out here, within
    # one dot of a 300-dot-per-unit raster (a single chord is 0.059 off).
    lat0, lon0, scale, dot = 45.0, -120.0, 5.0 / 4, 1.0 / 300
    run = Run(bindir, {"LINE_DATA_FILE": "coast.lin", "GRID_TYPE": "G"})
    with open(os.path.join(run.dir, "coast.lin"), "w") as f:
        f.write("COLOR = 4\nU 42 -124\nD 42 -116\n")
    code, out, err = run.run()
    check(code == 0 and os.path.exists(run.kept), "parallel: no hardcopy %d %s %s" % (code, out, err))
    if not os.path.exists(run.kept):
        run.done()
        return
    pieces = pen_pieces(read_metafile(run.kept))
    line = [(a, b) for colour, a, b in pieces if colour == 4]
    grid = [(a, b) for colour, a, b in pieces if colour == 8 and
            all(abs(latitude_at(lat0, scale, *p) - 42.0) < 1e-3 for p in (a, b))]
    check(line and grid, "parallel: %d line pieces, %d grid pieces on 42 N" % (len(line), len(grid)))
    if line and grid:
        west, east = project(lat0, lon0, scale, 42, -124), project(lat0, lon0, scale, 42, -116)
        check(min(min(a[0], b[0]) for a, b in grid) <= west[0] + 1e-4 and
              max(max(a[0], b[0]) for a, b in grid) >= east[0] - 1e-4,
              "parallel: the grid's 42 N line does not span the segment")
        worst_grid = worst_closed = 0.0
        for a, b in line:
            for f in (0.0, 0.25, 0.5, 0.75, 1.0):
                x, y = a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1])
                worst_grid = max(worst_grid, distance_to_pieces(x, y, grid))
                lon = lon0 + math.degrees(math.asin(max(-1.0, min(1.0, x * scale * math.pi / 180
                                                                   / math.cos(math.radians(42))))))
                worst_closed = max(worst_closed, abs(y - project(lat0, lon0, scale, 42, lon)[1]))
        check(worst_grid <= dot, "parallel: the line is %.4f units off the grid's 42 N line"
              % worst_grid)
        check(worst_closed <= dot, "parallel: the line is %.4f units off 42 N" % worst_closed)
    run.done()


def render_with_ghostscript(bindir, run):
    """The kept metafile through the PostScript driver, rendered by ghostscript."""
    nivaro = os.path.join(bindir, "nivaro")
    if not os.path.exists(nivaro) or shutil.which("gs") is None:
        print("skipped: nivaro or ghostscript missing")
        return
    postscript = os.path.join(run.dir, "map.ps")
    subprocess.run([nivaro, run.kept, "/P" + postscript], cwd=run.dir, capture_output=True,
                   timeout=60)
    result = subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=bbox", postscript],
                            capture_output=True, text=True, timeout=60)
    box = [line.split()[1:] for line in result.stderr.splitlines()
           if line.startswith("%%BoundingBox:")]
    check(result.returncode == 0 and box and int(box[0][2]) - int(box[0][0]) > 300,
          "map: ghostscript bounding box %s %s" % (box, result.stderr[-300:]))


def test_layer_files_of_another_kind(bindir):
    # A layer file that is a directory or a FIFO cannot be opened as one:
    # the run ends with the error of a file that cannot be opened, instead of
    # drawing the map without the layer or waiting for a writer to the FIFO
    # for ever. The runs go side by side: each spends the retries first.
    cases = [("STATION_FILE", "a directory"), ("STATION_FILE", "a FIFO"),
             ("LINE_DATA_FILE", "a FIFO"), ("ANNOTATION_FILE", "a directory")]
    runs = []
    for key, kind in cases:
        run = Run(bindir, {key: "layer"})
        layer = os.path.join(run.dir, "layer")
        if kind == "a FIFO":
            os.mkfifo(layer)
        else:
            os.mkdir(layer)
        process = subprocess.Popen([run.talmir, "/B"], cwd=run.dir, env=run.environment(),
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        runs.append((key, kind, run, layer, process))
    for key, kind, run, layer, process in runs:
        try:
            out, _ = process.communicate(timeout=30)
            code = process.returncode
        except subprocess.TimeoutExpired:
            process.kill()
            out, _ = process.communicate()
            code = "none (still running after 30 s)"
        check(code == 1 and "ERROR: Unable to open: %s\n" % layer in out,
              "%s as %s: exit %s\n%s" % (key, kind, code, out))
        run.done()


def test_settings(bindir):
    cases = [
        ({"EXTENT": None}, "ERROR: Map extent must be positive"),
        ({"EXTENT": "-3"}, "ERROR: Map extent must be positive"),
        ({"GRID_TICKS": "0", "GRID_TYPE": "N"}, "ERROR: Grid tick interval value must be positive"),
        ({"GRID_TICKS": None}, "ERROR: Grid tick interval value must be positive"),
        ({"GRID_TICKS": "0.5"}, "ERROR: Grid tick interval too small to draw"),
        # Tick crosses (a tenth of the interval from end to end) longer than
        # the map: 10 degrees across at EXTENT 5, the hemisphere above 60.
        ({"GRID_TYPE": "T", "GRID_TICKS": "6001"},
         "ERROR: Grid tick interval too large to draw: 6001.00 MINUTES\n"),
        ({"GRID_TYPE": "T", "GRID_TICKS": "1e11"},
         "ERROR: Grid tick interval too large to draw: 100000000000.00 MINUTES\n"),
        ({"GRID_TYPE": "T", "GRID_TICKS": "1e65"}, "ERROR: Grid tick interval too large to draw"),
        ({"GRID_TYPE": "T", "GRID_TICKS": "108001", "EXTENT": "90"},
         "ERROR: Grid tick interval too large to draw"),
        ({"EVENT_DIR": None}, "ERROR: Event directory is undefined"),
        ({"ORIGIN_LAT": "-32767"}, "ERROR: Origin Latitude is undefined"),
        ({"STATION_FILE": "nothere.sta"}, "ERROR: station file does not exist:"),
        ({"LINE_DATA_FILE": "nothere.lin"}, "ERROR: line data file does not exist:"),
    ]
    for keys, message in cases:
        run = Run(bindir, keys)
        code, out, _ = run.run()
        check(code == 1 and message in out, "settings %s: %d %s" % (keys, code, out))
        if "does not exist" in message:
            # A missing file is named once, not also as one that cannot be read.
            check(out.count(message) == 1 and "read permission denied" not in out,
                  "settings %s: one message for the missing file: %s" % (keys, out))
        check(run.database() is None, "settings %s: database written" % keys)
        run.done()
    # An origin beyond the poles is no fault of the check: the map is drawn.
    run = Run(bindir, {"ORIGIN_LAT": "100", "ORIGIN_LON": "400"})
    code, out, _ = run.run()
    check(code == 0, "settings: origin beyond the poles %d %s" % (code, out))
    run.done()
    # Every extent above 60 draws the same hemisphere: a one-degree grid drawn
    # at EXTENT 90 is drawn at EXTENT 300 too, not refused as too fine.
    for extent in ("90", "300"):
        run = Run(bindir, {"EXTENT": extent, "GRID_TICKS": "60"})
        code, out, _ = run.run()
        check(code == 0 and os.path.exists(run.kept) and "too small" not in out,
              "settings: EXTENT %s with a one-degree grid: %d %s" % (extent, code, out))
        run.done()
    # The longest tick crosses that fit the map are drawn; so are grid
    # lines of any interval (only those through 0 N and 0 E then).
    for keys in ({"GRID_TYPE": "T", "GRID_TICKS": "6000"},
                 {"GRID_TYPE": "T", "GRID_TICKS": "108000", "EXTENT": "90"},
                 {"GRID_TYPE": "G", "GRID_TICKS": "1e11"}):
        run = Run(bindir, keys)
        code, out, _ = run.run()
        check(code == 0 and os.path.exists(run.kept), "settings %s: %d %s" % (keys, code, out))
        run.done()
    # GRID_TYPE N without GRID_TICKS passes.
    run = Run(bindir, {"GRID_TYPE": "n", "GRID_TICKS": None})
    code, out, _ = run.run()
    check(code == 0, "settings: no grid without ticks %d %s" % (code, out))
    # Usage, unknown switch, /? without talmir.ini.
    code, out, _ = run.run(["/?"])
    check(code == 1 and out.endswith("Arguments are not case sensitive."), "usage: " + out)
    code, out, _ = run.run(["/B", "-Q"])
    check(code == 0 and "WARNING: Unrecognized command line switch: -Q\n\n" in out, "switch: " + out)
    os.rename(os.path.join(run.dir, "talmir.ini"), os.path.join(run.dir, "other.ini"))
    code, out, _ = run.run(["/?"])
    check(code == 1 and "WARNING: unable to open INI file: talmir.ini" in out and "Usage" not in out,
          "no ini: " + out)
    # /I and SUDS_ETC: the INI from /I, the database in SUDS_ETC.
    etc = os.path.join(run.dir, "etc")
    os.mkdir(etc)
    code, out, _ = run.run(["/B", "/Iother.ini"], {"SUDS_ETC": etc})
    check(code == 0 and os.path.exists(os.path.join(etc, "talmir.evn")),
          "SUDS_ETC: %d %s" % (code, out))
    check("Processing INI file: %s" % os.path.join(run.dir, "other.ini") in out, "/I full path")
    # A plain argument names the database, as a full path.
    code, _, _ = run.run(["/B", "/Iother.ini", "old.evn"])
    check(code == 0 and os.path.exists(os.path.join(run.dir, "old.evn")), "plain database argument")
    run.done()


def test_bad_printouts(bindir):
    # Out-of-range or missing values: skipped with a warning, file deleted;
    # nothing drawn or stored.
    run = Run(bindir, {})
    run.drop("bad1.prt", prt_printout([(2003, 6, 15, 14, 30, 12.5, 95, 0.0, 45, 0.0, 1.0, 1.0)]))
    run.drop("bad2.prt", prt_printout([(2003, 13, 15, 14, 30, 12.5, 10, 0.0, 45, 0.0, 1.0, 1.0)]))
    run.drop("good.prt", prt_printout([(2003, 6, 15, 14, 30, 12.5, 10, 0.0, 45, 0.0, 1.0, 1.0)]))
    code, out, _ = run.run()
    check(code == 0 and out.count("WARNING: No valid event in printout") == 2, "bad printouts: " + out)
    check(len(run.database()) == 2 and os.listdir(run.events) == [], "bad printouts: %s" % run.database())
    run.done()


def test_hardcopy_failure(bindir):
    # A hardcopy that cannot be made ends the batch run with exit code 1;
    # the events taken are saved all the same.
    cases = [
        ("command fails", ["HARDCOPY = /bin/false"], {}),
        ("interpreter missing", [], {"COMSPEC": "/nonexistent/sh"}),
        ("no temporary file", ["TEMPDIR = /nonexistent/dir"], {}),
    ]
    for name, vexil_keys, env in cases:
        run = Run(bindir, {}, vexil_keys)
        run.drop("a.prt", prt_printout([(2003, 6, 15, 14, 30, 12.5, 10, 0.0, 45, 0.0, 1.0, 1.0)]))
        code, out, err = run.run(env_extra=env)
        check(code == 1, "hardcopy %s: exit code %d %s %s" % (name, code, out, err))
        check(run.database() is not None and len(run.database()) == 2,
              "hardcopy %s: database %s" % (name, run.database()))
        run.done()


def test_display_without_window(bindir):
    # The display started where no window can open (no X display): the
    # library says so and the run ends with exit code 1; the event taken at
    # the first poll is saved all the same.
    run = Run(bindir, {})
    run.drop("a.prt", prt_printout([(2003, 6, 15, 14, 30, 12.5, 10, 0.0, 45, 0.0, 1.0, 1.0)]))
    code, out, err = run.run(args=())
    check(code == 1 and "ERROR: CreateWindow() failed: cannot open display\n" in out,
          "no window: exit code %d %s %s" % (code, out, err))
    check(run.database() is not None and len(run.database()) == 2 and os.listdir(run.events) == [],
          "no window: database %s" % run.database())
    run.done()


def test_sigkill_keeps_events(bindir):
    # Killed while the hardcopy command runs, after the printout was taken
    # and deleted: the event is in talmir.evn all the same.
    run = Run(bindir, {})
    run.drop("a.prt", prt_printout([(2003, 6, 15, 14, 30, 12.5, 10, 0.0, 45, 0.0, 1.0, 1.0)]))
    process, marker = run.start_waiting_in_hardcopy()
    process.kill()
    process.wait()
    if os.path.exists(marker):
        os.kill(int(open(marker).read()), signal.SIGKILL)
    check(os.listdir(run.events) == [], "SIGKILL: printout not taken %s" % os.listdir(run.events))
    check(run.database() == ["10 = Date Format (10 = DOY, 4 = Month/Day)",
                             evn_line(10, 2003, 6, 15, 14, 30, 12.5, 10.0, 45.0, 1.0, 1.0)],
          "SIGKILL: database %s" % run.database())
    run.done()


def run_tests(tests, on_display=False):
    """The main of a TALMIR script test: runs each of tests with the program
    folder given by --bin, then exits with 1 after any failed check. With
    on_display, a run without DISPLAY starts itself again under xvfb-run."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    args = parser.parse_args()
    if on_display and "DISPLAY" not in os.environ:
        if shutil.which("xvfb-run") is None:
            print("xvfb-run not found")
            sys.exit(1)
        os.execvp("xvfb-run", ["xvfb-run", "-a", sys.executable] + sys.argv)
    for test in tests:
        test(args.bin)
    if FAILURES:
        print("%d failures" % len(FAILURES))
        sys.exit(1)
    print("all passed")


def main():
    run_tests((test_intake_both_layouts, test_database_forms, test_map_records,
               test_line_on_grid_parallel, test_settings, test_layer_files_of_another_kind,
               test_bad_printouts, test_hardcopy_failure, test_display_without_window,
               test_sigkill_keeps_events))


if __name__ == "__main__":
    main()
