"""File-level tests of the Vexil plotting library: plot metafile records byte
for byte (expected bytes built here with struct, independently of the
library), the plot queue names (odd names included) and kb figure, the save
question through a pipe, the INI section, the hardcopy command (a plot kept
when it fails), the temporary file of each plot (named after its process,
never an existing name; removed with an ERROR when it cannot be written),
two processes whose plots overlap and sixteen that queue at once. Each case
runs vexil_scene (one plot per process) in a fresh directory."""
import argparse
import glob
import os
import re
import select
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
from checks import FAILURES, check, limited_file_size  # noqa: E402


def window(xmin, ymin, xmax, ymax):
    return struct.pack("<h4f", 32000, xmin, ymin, xmax, ymax)


def colour(index):
    return struct.pack("<hh", 32001, index)


def line_type(value):
    return struct.pack("<hh", 32002, value)


def pen(code, x, y):
    return struct.pack("<h2f", code, x, y)


END = struct.pack("<h", -32767)
HEAD = window(0, 0, 10, 8) + colour(7) + line_type(0)


def f32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


# Process id of the last run: its temporary file is named after it.
LAST_PID = [None]


def temp_file(directory, pid=None):
    """The temporary file that the process pid (by default the last run) names
    first in directory."""
    return os.path.join(directory, "TEMP$%d.VXG" % (LAST_PID[0] if pid is None else pid))


def temp_files(directory):
    return glob.glob(os.path.join(glob.escape(directory), "TEMP$*.VXG"))


def scene_env(env_extra=None):
    """The environment of a scene: no display, no temporary directory or
    interpreter from outside."""
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    for name in ("TMP", "TMPDIR", "COMSPEC"):
        env.pop(name, None)
    env.update(env_extra or {})
    return env


def run(bin_dir, scene, directory, ini=None, stdin=b"", env_extra=None, args=(), program=None,
        prelude=None):
    """Runs one scene; a prelude is shell text run first by the same process
    (so $$ is the scene's process id), which then becomes the scene."""
    if ini is not None:
        with open(os.path.join(directory, "vexil.ini"), "w") as f:
            f.write(ini)
    env = scene_env(env_extra)
    exe = program or os.path.join(bin_dir, "vexil_scene")
    command = [exe, scene, *args]
    if prelude is not None:
        command = ["/bin/sh", "-c", prelude + ' && exec "$0" "$@"'] + command
    done = subprocess.Popen(command, cwd=directory, stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
    LAST_PID[0] = done.pid
    try:
        out, err = done.communicate(stdin, timeout=30)
    except subprocess.TimeoutExpired:
        done.kill()
        done.communicate()
        raise
    return done.returncode, out.decode("latin-1"), err.decode("latin-1")


def queued(directory, name="plot0000.vxg"):
    path = os.path.join(directory, name)
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def outcome(out):
    """The plot outcome that vexil_scene prints after the plot ended."""
    marker = "scene done, outcome "
    return out[out.index(marker) + len(marker)] if marker in out else None


def queue_ini(directory):
    return "[2.X_VEXIL]\nPLOTQUEUE=%s\n" % directory


def test_metafile_records(bin_dir, work):
    cases = [
        ("example", HEAD + pen(3, 1, 1) + pen(2, 2, 2) + END),
        ("empty", HEAD + END),
        ("shift", HEAD + pen(-3, 2, 1) + window(-2, -1, 8, 7) + pen(2, 1, 0) + END),
        # A reversed window moves by the point like any other one.
        ("shift_reversed",
         window(10, 0, 0, 8) + colour(7) + line_type(0) + pen(-3, 2, 1)
         + window(8, -1, -2, 7) + pen(2, 1, 0) + END),
        ("relative_shift",
         HEAD + pen(3, 1, 1) + pen(-12, 2, 3) + window(-3, -4, 7, 4) + pen(13, 1, 1) + END),
        ("colours",
         window(0, 0, 10, 8) + colour(16) + line_type(9) + pen(3, 1, 1)
         + colour(5) + line_type(0) + END),
        ("window_first", window(-5, -4, 5, 4) + colour(7) + line_type(0) + pen(3, 0, 0) + END),
    ]
    for scene, expected in cases:
        directory = tempfile.mkdtemp(dir=work)
        code, out, err = run(bin_dir, scene, directory, ini=queue_ini(directory))
        data = queued(directory)
        check(code == 0 and data == expected,
              "%s: expected %s, got %s (%s)" % (scene, expected.hex(), data and data.hex(), err))
        check(outcome(out) == "1", "%s: queued plot outcome %r" % (scene, out))
    check(len(HEAD + pen(3, 1, 1) + pen(2, 2, 2) + END) == 48, "48-byte example size")


def test_text_records(bin_dir, work):
    directory = tempfile.mkdtemp(dir=work)
    run(bin_dir, "text", directory, ini=queue_ini(directory))
    data = queued(directory)
    # "-" at (0, 0), height 1.6: move, draw, the glyph's end move, the anchor
    # move; the arithmetic runs in doubles from the float height.
    unit = f32(1.6) / 16
    expected = HEAD + pen(3, f32(3 * unit), f32(8 * unit)) + pen(2, f32(13 * unit), f32(8 * unit)) \
        + pen(3, 0, 0) + pen(3, 0, 0)
    check(data is not None and data.startswith(expected), "text '-' records: %s" % (data and data[:80].hex()))
    # "- \xe9-" upward at (1, 2), height 1: the blank and code 233 draw
    # nothing but take their cells, so the second dash lies 3 cells up.
    records = parse_records(data[len(expected):])
    up = [(r[0], round(r[1], 4), round(r[2], 4)) for r in records[:7]]
    check(up == [(3, 0.5, 2.1875), (2, 0.5, 2.8125), (3, 1.0, 2.0),
                 (3, 0.5, 5.1875), (2, 0.5, 5.8125), (3, 1.0, 5.0), (3, 1.0, 2.0)],
          "upward text: %s" % up)
    # "--" centred on (5, 4) in a box of 4 cells: starts 2 cells left of centre.
    centred = [r for r in records if r[0] in (2, 3)]
    tail = centred[-7:]
    check([(c, round(x, 4), round(y, 4)) for c, x, y in tail[:2]] == [(3, 3.1875, 4.0), (2, 3.8125, 4.0)],
          "centred text: %s" % tail)
    check(records[-1] == (-32767, None, None), "text plot ends with the end record")


def parse_records(data):
    """Walks metafile records; returns (tag, x, y) tuples (None for no point)."""
    records = []
    offset = 0
    while offset + 2 <= len(data):
        (tag,) = struct.unpack_from("<h", data, offset)
        if tag in (2, 3, 12, 13, -2, -3, -12, -13):
            x, y = struct.unpack_from("<2f", data, offset + 2)
            records.append((tag, x, y))
            offset += 10
        elif tag == 32000:
            records.append((tag, struct.unpack_from("<4f", data, offset + 2), None))
            offset += 18
        elif tag in (32001, 32002):
            records.append((tag, struct.unpack_from("<h", data, offset + 2)[0], None))
            offset += 4
        elif tag == -32767:
            records.append((tag, None, None))
            offset += 2
        else:
            raise ValueError("bad tag %d at %d" % (tag, offset))
    if offset != len(data):
        raise ValueError("record cut at %d" % offset)
    return records


def test_queue_names(bin_dir, work):
    # (files with sizes, directories, expected next name); a directory that
    # bears the next name is stepped over, never written into.
    cases = [
        ({"plot0003.vxg": 10, "PLOT0010.VXG": 10, "plotter.vxg": 10, ".plot0050.vxg": 10,
          "plot0070.txt": 10}, [], "plot0011.vxg"),
        ({}, [], "plot0000.vxg"),
        ({"plotter.vxg": 10}, [], "plot0001.vxg"),
        ({"plot9999.vxg": 10}, [], "plot10000.vxg"),
        ({"plot10000.vxg": 10, "plot0002.vxg": 10}, [], "plot10001.vxg"),
        ({"plot0004.vxg": 10}, ["plot0005.vxg"], "plot0006.vxg"),
        # A number past 999999999 is no plot number (it counts as plotter
        # does); when 999999999 itself is taken, the lowest free number is.
        ({"plot20241215093000.vxg": 10}, [], "plot0001.vxg"),
        ({"plot1234567890123.vxg": 10, "plot0007.vxg": 10}, [], "plot0008.vxg"),
        ({"plot1000000000.vxg": 10, "plot0003.vxg": 10}, [], "plot0004.vxg"),
        ({"plot999999999.vxg": 10}, [], "plot0000.vxg"),
        ({"plot999999999.vxg": 10, "plot0000.vxg": 10, "PLOT0001.VXG": 10}, ["plot0002.vxg"],
         "plot0003.vxg"),
        ({"plot999999998.vxg": 10}, ["plot999999999.vxg"], "plot0000.vxg"),
        ({"plot99999.vxg": 10}, [], "plot100000.vxg"),
    ]
    for files, directories, expected in cases:
        directory = tempfile.mkdtemp(dir=work)
        for name, size in files.items():
            with open(os.path.join(directory, name), "wb") as f:
                f.write(b"x" * size)
        for name in directories:
            os.mkdir(os.path.join(directory, name))
        code, out, err = run(bin_dir, "example", directory, ini=queue_ini(directory))
        path = os.path.join(directory, expected)
        check(os.path.isfile(path) and ("Plot saved as %s\n" % path) in out,
              "queue %s -> %s: %s %s" % (sorted(files), expected, out, err))
        for name, size in files.items():
            check(os.path.getsize(os.path.join(directory, name)) == size, "queue file %s untouched" % name)


def test_queue_after_odd_names(bin_dir, work):
    # Plot after plot into a queue that holds a name at or past the largest
    # number: each is saved under a free name of its own.
    for odd in ("plot999999999.vxg", "plot20241215093000.vxg"):
        directory = tempfile.mkdtemp(dir=work)
        with open(os.path.join(directory, odd), "wb") as f:
            f.write(b"x")
        names = []
        for _ in range(3):
            code, out, err = run(bin_dir, "example", directory, ini=queue_ini(directory))
            marker = "\nPlot saved as %s/" % directory
            check(outcome(out) == "1" and "ERROR" not in err and marker in out,
                  "%s: plot queued: %r %r" % (odd, out, err))
            if marker in out:
                names.append(out[out.index(marker) + len(marker):].split("\n")[0])
        first = 0 if odd == "plot999999999.vxg" else 1
        check(names == ["plot%04d.vxg" % (first + n) for n in range(3)],
              "%s: names %s" % (odd, names))
        for name in names:
            check(queued(directory, name) == HEAD + pen(3, 1, 1) + pen(2, 2, 2) + END,
                  "%s: %s whole" % (odd, name))
        check(temp_files(directory) == [], "%s: temporary files deleted" % odd)


def test_kb_figure(bin_dir, work):
    for existing, kb in ((3000, 3), (1024 - 48, 2), (0, 1)):
        directory = tempfile.mkdtemp(dir=work)
        if existing:
            with open(os.path.join(directory, "plot0001.vxg"), "wb") as f:
                f.write(b"\0" * existing)
        code, out, err = run(bin_dir, "example", directory, ini=queue_ini(directory))
        check("Plot queue occupies %d kb.\n" % kb in out, "kb for %d: %s" % (existing, out))


def test_save_question(bin_dir, work):
    ini_tail = "PROMPTBEFORESAVING=yes\n"
    for answer, saved in ((b"n", False), (b"", True), (b"Y", True), (b"\n", True)):
        directory = tempfile.mkdtemp(dir=work)
        code, out, err = run(bin_dir, "example", directory,
                             ini=queue_ini(directory) + ini_tail, stdin=answer)
        check("\nSave the current plot? (Y/n)\n" in out, "question asked: %r" % out)
        check(os.path.exists(os.path.join(directory, "plot0000.vxg")) == saved,
              "answer %r saves %s" % (answer, saved))
        check(("Plot saved as" in out) == saved, "answer %r message" % answer)
        check(outcome(out) == "1", "answer %r: a saved or discarded plot succeeded" % answer)
        check(temp_files(directory) == [], "temporary file deleted")


def test_plot_mode_question(bin_dir, work):
    for key, mode_line, file_written in ((b"3", "Plot mode? -> 3\n", True),
                                         (b"x", "Plot mode? -> x", False),
                                         (b"", "Plot mode? -> ", False)):
        directory = tempfile.mkdtemp(dir=work)
        code, out, err = run(bin_dir, "ask", directory, ini=queue_ini(directory), stdin=key)
        check(out.startswith("\nChoose a plotting mode:\n   1) Display plot on screen only. (default)\n"
                             "   2) Display and save plot to disk.\n"
                             "   3) Save plot to disk only, no display.\n" + mode_line),
              "mode question for %r: %r" % (key, out))
        check(os.path.exists(os.path.join(directory, "plot0000.vxg")) == file_written,
              "mode for %r writes a file: %s" % (key, file_written))
        # Mode 1 without a display: the window never opened, the plot failed.
        check(outcome(out) == ("1" if file_written else "0"), "mode for %r: outcome %r" % (key, out))
        if not file_written:
            check("ERROR: CreateWindow() failed: cannot open display\n" in out, "no display message")


def test_ini_section(bin_dir, work):
    directory = tempfile.mkdtemp(dir=work)
    queue = os.path.join(directory, "Queue Dir")
    other = os.path.join(directory, "other")
    os.mkdir(queue)
    os.mkdir(other)
    ini = ("plotqueue=%s\n[2.x_vexil]\n; comment\nPlotQueue=   %s\nPromptBeforeSaving=No\n"
           "[NEXT]\nPLOTQUEUE=%s\n" % (other, queue, other))
    code, out, err = run(bin_dir, "example", directory, ini=ini, stdin=b"n")
    check(os.path.exists(os.path.join(queue, "plot0000.vxg")), "section matched in any case, value keeps case: %s %s" % (out, err))
    check("(Y/n)" not in out, "PROMPTBEFORESAVING=No asks nothing")
    os.remove(os.path.join(directory, "vexil.ini"))
    code, out, err = run(bin_dir, "example", directory)
    check("\nWARNING: Unable to open initialization file: vexil.ini\n" in err, "missing INI warning: %r" % err)
    check(os.path.exists(os.path.join(directory, "plot0000.vxg")), "default queue is the current directory")


def test_long_ini_lines(bin_dir, work):
    """INI lines are read whole up to 16384 characters: the tail of a long
    comment is no key. The rest of a longer line is dropped with a warning
    naming its key; the next line is read as it stands."""
    directory = tempfile.mkdtemp(dir=work)
    queue = os.path.join(directory, "queue")
    other = os.path.join(directory, "other")
    os.mkdir(queue)
    os.mkdir(other)
    comment = ";" + "-" * 253   # 254 characters, then a key
    cases = [
        ("[2.X_VEXIL]\nPLOTQUEUE=%s\n%sPLOTQUEUE=%s\n" % (queue, comment, other), ""),
        ("[2.X_VEXIL]\nPLOTQUEUE=%s\nNOTE=%sPLOTQUEUE=%s\nPLOTQUEUE=%s\n"
         % (other, "x" * 16384, other, queue),
         "\nWARNING: INI line longer than 16384 characters, the rest ignored: NOTE\n"),
    ]
    for ini, warning in cases:
        for folder in (queue, other):
            for name in os.listdir(folder):
                os.remove(os.path.join(folder, name))
        code, out, err = run(bin_dir, "example", directory, ini=ini, stdin=b"n")
        check(os.listdir(queue) == ["plot0000.vxg"] and os.listdir(other) == [],
              "long line %r...: queue %s, other %s" % (ini[:40], os.listdir(queue), os.listdir(other)))
        check((warning in err) if warning else "WARNING" not in err, "warning %r: %r" % (warning, err[:200]))


def test_hardcopy(bin_dir, work):
    # The scene program and a stand-in zantel side by side, away from PATH:
    # the command is found next to the program. The temporary directory has
    # a blank and a quote in its name, so it only works quoted.
    home = tempfile.mkdtemp(dir=work)
    program = os.path.join(home, "vexil_scene")
    shutil.copy(os.path.join(bin_dir, "vexil_scene"), program)
    log = os.path.join(home, "args.log")
    with open(os.path.join(home, "zantel"), "w") as f:
        f.write("#!/bin/sh\nprintf '%%s\\n' \"$#\" \"$1\" > '%s'\ncat \"$1\" >> '%s.data'\n" % (log, log))
    os.chmod(os.path.join(home, "zantel"), 0o755)
    temp_dir = os.path.join(home, "it's temp")
    os.mkdir(temp_dir)
    directory = tempfile.mkdtemp(dir=work)
    code, out, err = run(bin_dir, "example", directory, ini=queue_ini(directory) + "TEMPDIR=%s\n" % temp_dir,
                         args=("hardcopy",), program=program,
                         env_extra={"PATH": "/usr/bin:/bin"})
    temp_path = temp_file(temp_dir)
    lines = open(log).read().splitlines() if os.path.exists(log) else []
    check(lines == ["1", temp_path], "hardcopy arguments: %s (%s)" % (lines, err))
    data = open(log + ".data", "rb").read() if os.path.exists(log + ".data") else b""
    check(data == HEAD + pen(3, 1, 1) + pen(2, 2, 2) + END, "hardcopy sees the finished file")
    check(not os.path.exists(temp_path), "temporary file deleted after hardcopy")
    check("Plot saved" not in out and not os.listdir(directory) == [], "no queue after hardcopy")
    check(outcome(out) == "1", "printed plot outcome: %r" % out)

    # HARDCOPY from the INI keeps its case; a failing command is reported.
    with open(os.path.join(home, "MyPrint"), "w") as f:
        f.write("#!/bin/sh\nexit 3\n")
    os.chmod(os.path.join(home, "MyPrint"), 0o755)
    code, out, err = run(bin_dir, "example", directory,
                         ini=queue_ini(directory) + "TEMPDIR=%s\nHardCopy=  MyPrint\n" % temp_dir,
                         args=("hardcopy",), program=program)
    temp_path = temp_file(temp_dir)
    check("\nERROR: Executing DOS command:\n\n   MyPrint '%s'\n\n"
          "       the plot is kept in: %s\n" % (temp_path.replace("'", "'\\''"), temp_path) in err,
          "failed command message: %r" % err)
    # The only copy of the plot is kept, whole, for printing later.
    kept = open(temp_path, "rb").read() if os.path.exists(temp_path) else None
    check(kept == HEAD + pen(3, 1, 1) + pen(2, 2, 2) + END, "plot kept after a failed command: %r" % kept)
    check(outcome(out) == "0", "failed command outcome: %r" % out)
    # The next plot of that process id takes the next name; the kept one
    # stays as it is.
    code, out, err = run(bin_dir, "example", directory,
                         ini=queue_ini(directory) + "TEMPDIR=%s\nHardCopy=  MyPrint\n" % temp_dir,
                         args=("hardcopy",), program=program,
                         prelude="cp %s %s/TEMP\\$$$.VXG" % (shlex.quote(temp_path), shlex.quote(temp_dir)))
    second = temp_file(temp_dir)[:-len(".VXG")] + "_1.VXG"
    check("       the plot is kept in: %s\n" % second in err and os.path.exists(second)
          and open(temp_file(temp_dir), "rb").read() == kept, "second kept plot: %r" % err)

    # An interpreter that cannot start keeps the temporary file.
    code, out, err = run(bin_dir, "example", directory, ini=queue_ini(directory) + "TEMPDIR=%s\n" % temp_dir,
                         args=("hardcopy",), program=program, env_extra={"COMSPEC": "/nonexistent/sh"})
    temp_path = temp_file(temp_dir)
    check("       Cannot locate /nonexistent/sh!\n" in err, "interpreter missing: %r" % err)
    check(os.path.exists(temp_path), "temporary file kept when the command did not start")
    check(outcome(out) == "0", "command not started outcome: %r" % out)


def test_temporary_file(bin_dir, work):
    # TMP names the temporary directory when TEMPDIR is empty.
    directory = tempfile.mkdtemp(dir=work)
    temp_dir = tempfile.mkdtemp(dir=work)
    missing_queue = os.path.join(directory, "no such queue")
    code, out, err = run(bin_dir, "example", directory, ini="[2.X_VEXIL]\nPLOTQUEUE=%s\n" % missing_queue,
                         env_extra={"TMP": temp_dir})
    temp_path = temp_file(temp_dir)
    check("\nERROR: Executing DOS command:\n\n   COPY %s %s/plot0000.vxg > NUL\n\n" % (temp_path, missing_queue)
          in err, "failed copy message: %r" % err)
    check("Plot saved" not in out, "no saved line after a failed copy")
    check(os.path.exists(temp_path), "temporary file kept after a failed copy")
    check(outcome(out) == "0", "failed copy outcome: %r" % out)

    # Names that exist already are never opened: a symbolic link at the
    # process's own name is not followed, a plot kept there is not emptied;
    # the plot takes the next free name and is queued from it.
    target = os.path.join(work, "victim")
    with open(target, "w") as f:
        f.write("keep")
    if os.path.exists(temp_path):
        os.remove(temp_path)
    home = shlex.quote(temp_dir)
    prelude = ('ln -s %s %s/TEMP\\$$$.VXG && printf kept > %s/TEMP\\$$$_1.VXG'
               % (shlex.quote(target), home, home))
    code, out, err = run(bin_dir, "example", directory, ini=queue_ini(directory),
                         env_extra={"TMP": temp_dir}, prelude=prelude)
    link = temp_file(temp_dir)
    kept = link[:-len(".VXG")] + "_1.VXG"
    check(os.path.islink(link) and open(target).read() == "keep", "link and its target untouched")
    check(open(kept).read() == "kept", "file at the second name untouched")
    check(sorted(temp_files(temp_dir)) == sorted([link, kept]), "third name used and deleted: %s"
          % temp_files(temp_dir))
    check(queued(directory) == HEAD + pen(3, 1, 1) + pen(2, 2, 2) + END and outcome(out) == "1",
          "plot queued past the names taken: %r %r" % (out, err))

    # A temporary directory that does not exist: no metafile, no plot.
    missing = os.path.join(temp_dir, "missing")
    directory = tempfile.mkdtemp(dir=work)
    code, out, err = run(bin_dir, "example", directory, ini=queue_ini(directory),
                         env_extra={"TMP": missing})
    check("\nERROR: Cannot open temporary file: %s\n" % temp_file(missing) in err,
          "missing directory refused: %r" % err)
    check(not os.path.exists(os.path.join(directory, "plot0000.vxg")), "nothing queued without a metafile")
    check(outcome(out) == "0", "no metafile outcome: %r" % out)


def test_full_disk(bin_dir, work):
    # Writes of the temporary file fail: at a record (a plot longer than
    # the file's buffer), at the end record or the close (all records
    # fitted), or at once. One ERROR names the file and the system's reason,
    # the cut file is removed, nothing is queued and the plot failed.
    long_size = len(HEAD) + 10 + 2000 * 10 + len(END)
    cases = [("long", 8192), ("long", long_size - 1), ("example", 46), ("example", 0)]
    for scene, limit in cases:
        directory = tempfile.mkdtemp(dir=work)
        temp_dir = os.path.join(directory, "temp")
        os.mkdir(temp_dir)
        with open(os.path.join(directory, "vexil.ini"), "w") as f:
            f.write(queue_ini(directory) + "TEMPDIR=%s\n" % temp_dir)
        done = subprocess.run([os.path.join(bin_dir, "vexil_scene"), scene], cwd=directory,
                              stdin=subprocess.DEVNULL, capture_output=True, env=scene_env(),
                              preexec_fn=limited_file_size(limit), timeout=30)
        out, err = done.stdout.decode("latin-1"), done.stderr.decode("latin-1")
        label = "full disk, %s at %d bytes" % (scene, limit)
        message = re.escape("\nERROR: Unable to write temporary file: %s/TEMP$" % temp_dir) + \
            r"\d+\.VXG: File too large\n"
        check(re.search(message, err) is not None and err.count("ERROR") == 1,
              "%s: message %r" % (label, err))
        check(temp_files(temp_dir) == [], "%s: cut file removed: %s" % (label, temp_files(temp_dir)))
        check(queued(directory) is None and "Plot saved" not in out, "%s: nothing queued" % label)
        check(done.returncode == 0 and outcome(out) == "0", "%s: outcome %r" % (label, out))
    # The same limit with room for the whole plot: queued as ever.
    directory = tempfile.mkdtemp(dir=work)
    with open(os.path.join(directory, "vexil.ini"), "w") as f:
        f.write(queue_ini(directory))
    done = subprocess.run([os.path.join(bin_dir, "vexil_scene"), "long"], cwd=directory,
                          stdin=subprocess.DEVNULL, capture_output=True, env=scene_env(),
                          preexec_fn=limited_file_size(long_size), timeout=30)
    data = queued(directory)
    check(data is not None and len(data) == long_size and outcome(done.stdout.decode()) == "1",
          "full disk: a plot that just fits is queued: %r" % done.stderr)


def read_until(stream, marker, seconds=30):
    """Reads a pipe until marker has arrived or the time is up; returns what
    was read."""
    got = b""
    deadline = time.monotonic() + seconds
    while marker not in got and time.monotonic() < deadline:
        ready, _, _ = select.select([stream], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            break
        chunk = os.read(stream.fileno(), 4096)
        if not chunk:
            break
        got += chunk
    return got


def test_overlapping_plots(bin_dir, work):
    # Two programs plot at the same time with one TEMPDIR and one queue: the
    # first holds its plot open while the second plots from start to end.
    # Each has a temporary file of its own, so both plots arrive whole, in
    # the queue and through the hardcopy command alike.
    paused = HEAD + pen(3, 5, 5) + pen(2, 6, 7) + END
    example = HEAD + pen(3, 1, 1) + pen(2, 2, 2) + END
    for hardcopy in (False, True):
        directory = tempfile.mkdtemp(dir=work)
        temp_dir = os.path.join(directory, "temp")
        kept = os.path.join(directory, "kept")
        os.mkdir(temp_dir)
        os.mkdir(kept)
        ini = queue_ini(directory) + "TEMPDIR=%s\n" % temp_dir
        args = ()
        if hardcopy:
            script = os.path.join(directory, "keep.sh")
            with open(script, "w") as f:
                f.write('#!/bin/sh\ncp "$1" %s/\n' % shlex.quote(kept))
            os.chmod(script, 0o755)
            ini += "HARDCOPY=%s\n" % script
            args = ("hardcopy",)
        with open(os.path.join(directory, "vexil.ini"), "w") as f:
            f.write(ini)
        first = subprocess.Popen([os.path.join(bin_dir, "vexil_scene"), "paused", *args],
                                 cwd=directory, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, env=scene_env())
        try:
            opened = read_until(first.stdout, b"plot open\n")
            check(b"plot open\n" in opened, "first plot open: %r" % opened)
            code, out, err = run(bin_dir, "example", directory, args=args)
            second_pid = LAST_PID[0]
            check(code == 0 and outcome(out) == "1" and "ERROR" not in err,
                  "second plot while the first is open: %r %r" % (out, err))
            check(temp_files(temp_dir) == [temp_file(temp_dir, first.pid)],
                  "only the open plot's file is left: %s" % temp_files(temp_dir))
            rest, first_err = first.communicate(b"x", timeout=30)
        finally:
            if first.poll() is None:
                first.kill()
                first.communicate()
        first_out = (opened + rest).decode("latin-1")
        first_err = first_err.decode("latin-1")
        what = "hardcopy" if hardcopy else "queue"
        check(first.returncode == 0 and outcome(first_out) == "1" and "ERROR" not in first_err,
              "%s: first plot ended: %r %r" % (what, first_out, first_err))
        if hardcopy:
            printed = {name: open(os.path.join(kept, name), "rb").read() for name in os.listdir(kept)}
            check(printed == {"TEMP$%d.VXG" % first.pid: paused, "TEMP$%d.VXG" % second_pid: example},
                  "both plots printed whole: %s" % {k: v.hex() for k, v in printed.items()})
        else:
            check(queued(directory) == example and queued(directory, "plot0001.vxg") == paused,
                  "both plots queued whole: %r %r" % (queued(directory), queued(directory, "plot0001.vxg")))
        check(temp_files(temp_dir) == [], "%s: temporary files deleted" % what)


def test_simultaneous_plots(bin_dir, work):
    # Sixteen programs hold a plot open and are released at once into one
    # queue: several choose the same free name, and each that finds it taken
    # when it copies chooses again, so every plot arrives whole under a name
    # of its own, the one its "Plot saved as" line gives. Three rounds, as
    # one round need not race.
    count = 16
    for round_ in range(3):
        directory = tempfile.mkdtemp(dir=work)
        temp_dir = os.path.join(directory, "temp")
        os.mkdir(temp_dir)
        with open(os.path.join(directory, "vexil.ini"), "w") as f:
            f.write(queue_ini(directory) + "TEMPDIR=%s\n" % temp_dir)
        keys = [ord("A") + index for index in range(count)]
        held = [subprocess.Popen([os.path.join(bin_dir, "vexil_scene"), "paused_keyed"],
                                 cwd=directory, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, env=scene_env()) for _ in keys]
        try:
            opened = [read_until(process.stdout, b"plot open\n") for process in held]
            check(all(b"plot open\n" in text for text in opened), "all plots open: %r" % opened)
            for process, key in zip(held, keys):
                process.stdin.write(bytes([key]))
            for process in held:
                process.stdin.flush()
            ended = [process.communicate(timeout=60) for process in held]
        finally:
            for process in held:
                if process.poll() is None:
                    process.kill()
                    process.communicate()
        saved = {}
        for process, key, text, (rest, err) in zip(held, keys, opened, ended):
            out = (text + rest).decode("latin-1")
            err = err.decode("latin-1")
            check(process.returncode == 0 and outcome(out) == "1" and "ERROR" not in err,
                  "round %d, plot %c queued: %r %r" % (round_, key, out, err))
            marker = "\nPlot saved as "
            if marker in out:
                saved[key] = out[out.index(marker) + len(marker):].split("\n")[0]
        names = sorted(name for name in os.listdir(directory) if name.startswith("plot"))
        check(names == ["plot%04d.vxg" % number for number in range(count)],
              "round %d: sixteen distinct names: %s" % (round_, names))
        for key in keys:
            path = saved.get(key)
            data = open(path, "rb").read() if path and os.path.exists(path) else None
            check(data == HEAD + pen(3, 5, 5) + pen(2, 6, key) + END,
                  "round %d: plot %c whole under its own name %s: %r" % (round_, key, path, data))
        check(temp_files(temp_dir) == [], "round %d: temporary files deleted" % round_)

    # A name taken that the queue scan cannot see (a link to nothing is no
    # queued plot) is found taken when copied; the next number is used.
    directory = tempfile.mkdtemp(dir=work)
    os.symlink(os.path.join(directory, "nowhere"), os.path.join(directory, "plot0000.vxg"))
    code, out, err = run(bin_dir, "example", directory, ini=queue_ini(directory))
    check(code == 0 and outcome(out) == "1" and "ERROR" not in err and
          "\nPlot saved as %s/plot0001.vxg\n" % directory in out,
          "taken name stepped over: %r %r" % (out, err))
    check(queued(directory, "plot0001.vxg") == HEAD + pen(3, 1, 1) + pen(2, 2, 2) + END and
          os.path.islink(os.path.join(directory, "plot0000.vxg")) and
          not os.path.exists(os.path.join(directory, "nowhere")), "link left as it was")


def test_states_and_modes(bin_dir, work):
    directory = tempfile.mkdtemp(dir=work)
    code, out, err = run(bin_dir, "states", directory, ini=queue_ini(directory))
    check("\nstates 0 1 0 1 0 1\n" in out, "state checks: %r" % out)
    check(os.path.exists(os.path.join(directory, "plot0001.vxg")), "two plots queued in one run")
    # Plot mode 2 without a display goes on in plot mode 3.
    directory = tempfile.mkdtemp(dir=work)
    code, out, err = run(bin_dir, "screen_and_file", directory, ini=queue_ini(directory))
    check("ERROR: CreateWindow() failed: cannot open display\n" in out, "mode 2 without display message")
    check(queued(directory) == HEAD + pen(3, 1, 1) + pen(2, 2, 2) + END, "mode 2 without display still saves")
    check(outcome(out) == "0", "mode 2 without display: the plot failed all the same: %r" % out)


def test_vextest_mode3(bin_dir, work):
    directory = tempfile.mkdtemp(dir=work)
    with open(os.path.join(directory, "vexil.ini"), "w") as f:
        f.write(queue_ini(directory))
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    done = subprocess.run([os.path.join(bin_dir, "vextest")], cwd=directory, input=b"3",
                          capture_output=True, env=env, timeout=30)
    out = done.stdout.decode()
    check(done.returncode == 0, "vextest mode 3 exit code %d" % done.returncode)
    check("\ngcursor(x=5.000000, y=4.000000), key=0x00 '.'" in out, "vextest event line: %r" % out)
    data = queued(directory)
    check(data is not None, "vextest queued its sheet")
    if data is None:
        return
    records = parse_records(data)
    tags = [r[0] for r in records]
    check(tags[0] == 32000 and tags.count(-32767) == 1 and tags[-1] == -32767,
          "vextest file from window record to one end record")
    windows = [r[1] for r in records if r[0] == 32000]
    check((-5.0, -4.0, 5.0, 4.0) in windows and windows[-1] == (0.0, 0.0, 10.0, 8.0), "second window used")
    line_types = {r[1] for r in records if r[0] == 32002}
    check(line_types == set(range(10)) - {8}, "line types 0-7 and 9: %s" % line_types)
    colours = {r[1] for r in records if r[0] == 32001}
    check({1, 7, 15} <= colours, "colours of the sheet")


def test_vextest_failed_plots(bin_dir, work):
    """A pass whose window could not be opened, or whose sheet could not be
    queued, has printed its ERROR and ends the run with exit code 1; the
    plot mode 2 sheet still reaches the queue."""
    cases = [
        # answer, queue that exists, error expected, exit code, sheet queued
        (b"1", True, "ERROR: CreateWindow() failed", 1, False),
        (b"2", True, "ERROR: CreateWindow() failed", 1, True),
        (b"3", False, "ERROR: Executing DOS command", 1, False),
        (b"3", True, None, 0, True),
    ]
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    for answer, queue_exists, error, code, sheet in cases:
        directory = tempfile.mkdtemp(dir=work)
        queue = directory if queue_exists else os.path.join(directory, "missing")
        with open(os.path.join(directory, "vexil.ini"), "w") as f:
            f.write(queue_ini(queue) + "TEMPDIR=%s\n" % directory)
        done = subprocess.run([os.path.join(bin_dir, "vextest")], cwd=directory, input=answer,
                              capture_output=True, env=env, timeout=30)
        text = done.stdout.decode() + done.stderr.decode()
        label = "vextest mode %s, queue %s" % (answer.decode(), "present" if queue_exists else "missing")
        check(done.returncode == code, "%s: exit code %d: %r" % (label, done.returncode, text))
        check(error is None and "ERROR" not in text or error is not None and error in text,
              "%s: messages %r" % (label, text))
        check((queued(directory) is not None) == sheet, "%s: sheet queued: %s" % (label, sheet))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    bin_dir = parser.parse_args().bin
    work = tempfile.mkdtemp(prefix="vexil-files-")
    try:
        for test in (test_metafile_records, test_text_records, test_queue_names,
                     test_queue_after_odd_names, test_kb_figure, test_save_question,
                     test_plot_mode_question, test_ini_section, test_long_ini_lines,
                     test_hardcopy, test_temporary_file, test_full_disk,
                     test_overlapping_plots, test_simultaneous_plots, test_states_and_modes, test_vextest_mode3,
                     test_vextest_failed_plots):
            test(bin_dir, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d failure(s)" % len(FAILURES))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
