#!/usr/bin/python3
"""QUENTAL on printouts built column by column.

The SUDS file to append to and the printouts are written here with struct and
plain string slicing, independently of the suite's own code; the appended
Origin is read back with struct and checked field by field.
"""
import argparse
import calendar
import fcntl
import os
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
from checks import check, finish, limited_file_size  # noqa: E402

UNSET = -32767
# A Comment with a 5-byte text: the file QUENTAL appends to.
SEED_FILE = (struct.pack("<cchii", b"S", b"6", 20, 8, 5) + struct.pack("<hhhh", UNSET, UNSET, 5, UNSET)
             + b"hello")

# Event line columns: (column, printf format of the writer).
COLUMNS = {
    "year": (1, "%02d"), "month": (3, "%02d"), "day": (5, "%02d"), "hour": (8, "%2d"),
    "minute": (10, "%02d"), "sec": (13, "%5.2f"), "latd": (19, "%2d"), "latm": (22, "%5.2f"),
    "lond": (28, "%3d"), "lonm": (32, "%5.2f"), "depth": (38, "%6.2f"), "mag": (46, "%5.2f"),
    "nst": (52, "%2d"), "gap": (58, "%3d"), "rms": (64, "%4.2f"), "erh": (69, "%4.1f"),
    "erz": (74, "%4.1f"),
}
EVENT = dict(year=3, month=6, day=15, hour=14, minute=30, sec=12.5, latd=12, latm=30.0,
             lond=45, lonm=15.0, depth=10.25, mag=3.5, nst=12, gap=145, rms=0.12, erh=1.5, erz=2.5)


def event_line(**changes):
    values = dict(EVENT, **changes)
    line = [" "] * 80
    for name, (column, fmt) in COLUMNS.items():
        if values[name] is not None:
            text = fmt % values[name]
            line[column:column + len(text)] = text
    return "".join(line).rstrip()


def event_line_dated(date_columns):
    """The event line with its six date columns (1 to 6) given as text."""
    assert len(date_columns) == 6
    line = event_line(year=None, month=None, day=None)
    return line[:1] + date_columns + line[7:]


def header(lat_letter=" ", lon_letter=" "):
    line = list("  DATE    ORIGIN    LAT    N    LONG W    DEPTH    MAG NO GAP  RMS  ERH  ERZ")
    line[24], line[34] = lat_letter, lon_letter
    return "".join(line)


def run(quental, args, cwd):
    result = subprocess.run([quental] + args, cwd=cwd, capture_output=True, text=True, timeout=30)
    return result.returncode, result.stdout, result.stderr


def setup(root, name, lines, suds_name="ev.suds", newline="\n", printout="ev.prt"):
    case = os.path.join(root, name)
    os.makedirs(case)
    path = os.path.join(case, printout)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="") as f:
        f.write("".join(line + newline for line in lines))
    if suds_name:
        with open(os.path.join(case, suds_name), "wb") as f:
            f.write(SEED_FILE)
    return case


def appended_origin(path):
    """The body of the one Origin appended after SEED_FILE, or None."""
    with open(path, "rb") as f:
        raw = f.read()
    check(raw[:len(SEED_FILE)] == SEED_FILE, f"{path}: the file's first structure changed")
    added = raw[len(SEED_FILE):]
    if len(added) != 112:
        check(False, f"{path}: {len(added)} bytes appended, not 112")
        return None
    check(struct.unpack_from("<cchii", added) == (b"S", b"6", 14, 100, 0), f"{path}: tag")
    return added[12:]


def f32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def origin_fields(body):
    names = ("event", "organization", "codes", "region", "time", "lat", "lon", "depth", "erh",
             "erz", "rms", "model", "gap", "closest", "nst", "p_rep", "p_used", "s_rep", "s_used",
             "mag_type", "mag_read", "mag_used", "mag", "mag_weight", "mag_rms", "solved")
    return dict(zip(names, struct.unpack("<ih6sidddffff6shfhhhhhhhhfffi", body)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    quental = os.path.join(parser.parse_args().bin, "quental")
    root = tempfile.mkdtemp(prefix="quental-", dir=os.getcwd())

    # The full event: south and west, CRLF lines, text before the header,
    # a second event that is not taken, and a switch that only warns.
    lines = ["LOCATION RUN", header("S", "W"), event_line(), event_line(day=16)]
    case = setup(root, "full", lines, newline="\r\n")
    rc, out, err = run(quental, ["/X", "ev.prt", "ev.suds"], case)
    local_now = time.time() + time.localtime().tm_gmtoff
    check(rc == 0, f"full: exit {rc}\n{out}")
    check(err == "QUENTAL - Win32 Version 2.90\n\n", f"full: banner {err!r}")
    check(out == "WARNING: Unrecognized command line switch: /X\n\n", f"full: stdout {out!r}")
    body = appended_origin(os.path.join(case, "ev.suds"))
    if body:
        o = origin_fields(body)
        expected = {
            "event": UNSET, "organization": 0, "codes": b"___h__", "region": UNSET,
            "time": calendar.timegm((2003, 6, 15, 14, 30, 12)) + 0.5, "lat": -12.5, "lon": -45.25,
            "depth": f32(10.25), "erh": f32(1.5), "erz": f32(2.5), "rms": f32(0.12),
            "model": b"\0" * 6, "gap": 145, "closest": UNSET, "nst": 12, "p_rep": UNSET,
            "p_used": UNSET, "s_rep": UNSET, "s_used": UNSET, "mag_type": 1, "mag_read": UNSET,
            "mag_used": UNSET, "mag": f32(3.5), "mag_weight": UNSET, "mag_rms": UNSET,
        }
        for key, value in expected.items():
            check(o[key] == value, f"full: {key} {o[key]!r} != {value!r}")
        check(abs(o["solved"] - local_now) < 10, f"full: date solution done {o['solved']}")

    # Year pivot and hemisphere letters that leave positions positive.
    for year, full_year, letters in ((99, 1999, "NE"), (0, 2000, "  "), (69, 2069, "SE"),
                                     (70, 1970, "NW")):
        case = setup(root, f"year-{year}", [header(*letters), event_line(year=year)])
        rc, out, _ = run(quental, ["ev.prt", "ev.suds"], case)
        body = appended_origin(os.path.join(case, "ev.suds"))
        if rc != 0 or not body:
            check(False, f"year {year}: exit {rc}\n{out}")
            continue
        o = origin_fields(body)
        check(o["time"] == calendar.timegm((full_year, 6, 15, 14, 30, 12)) + 0.5, f"year {year}: time")
        check((o["lat"], o["lon"]) == ((-12.5 if letters[0] == "S" else 12.5),
                                       (-45.25 if letters[1] == "W" else 45.25)),
              f"year {year}: position {o['lat']} {o['lon']}")

    # The date as one integer YYMMDD without zero padding ("%6d", as the
    # location program prints it): leading blanks are zeros, so the year 2000
    # has blank year columns. The same date in three unpadded two-column
    # fields still reads as before.
    for date_columns, year, month, day in (("%6d" % 105, 2000, 1, 5), ("%6d" % 1231, 2000, 12, 31),
                                           ("%6d" % 1001, 2000, 10, 1),
                                           ("%6d" % 91130, 2009, 11, 30),
                                           ("%6d" % 991231, 1999, 12, 31),
                                           ("%2d%2d%2d" % (3, 6, 5), 2003, 6, 5)):
        name = "date-" + date_columns.replace(" ", "_")
        case = setup(root, name, [header(), event_line_dated(date_columns)])
        rc, out, _ = run(quental, ["ev.prt", "ev.suds"], case)
        body = appended_origin(os.path.join(case, "ev.suds"))
        if rc != 0 or not body:
            check(False, f"{name}: exit {rc}\n{out}")
            continue
        o = origin_fields(body)
        check(o["time"] == calendar.timegm((year, month, day, 14, 30, 12)) + 0.5,
              f"{name}: time {o['time']}")
        check((o["lat"], o["mag"]) == (12.5, f32(3.5)), f"{name}: the other fields")

    # Blank columns keep the defaults, and an unread position is not negated.
    case = setup(root, "blanks", [header("S", "W"), event_line(latd=None, latm=None, lond=None,
                                                               lonm=None, depth=None, nst=None,
                                                               erz=None)])
    rc, out, _ = run(quental, ["ev.prt", "ev.suds"], case)
    body = appended_origin(os.path.join(case, "ev.suds"))
    if body:
        o = origin_fields(body)
        check((o["lat"], o["lon"], o["depth"], o["nst"], o["erz"]) == (UNSET,) * 5,
              f"blanks: {o}")
        check(o["gap"] == 145 and o["mag"] == f32(3.5), "blanks: the other fields")

    # The derived name: extension "suds", only the file name upper-cased.
    case = setup(root, "derived", [header(), event_line()], suds_name="sub.d/EV1.SUDS",
                 printout="sub.d/ev1.prt")
    rc, out, _ = run(quental, ["sub.d/ev1.prt"], case)
    check(rc == 0 and appended_origin(os.path.join(case, "sub.d", "EV1.SUDS")) is not None,
          f"derived: exit {rc}\n{out}")

    # Errors, exit 1, the SUDS file unchanged.
    no_event = "\nERROR: No valid event in printout: ev.prt\n"
    error_cases = (
        ("garbage", ["garbage"], ["ev.prt", "ev.suds"], no_event),
        ("empty", [], ["ev.prt", "ev.suds"], no_event),
        ("no-header", ["nothing here", event_line()], ["ev.prt", "ev.suds"], no_event),
        ("header-last", ["LOCATION RUN", header()], ["ev.prt", "ev.suds"], no_event),
        ("header-only", [header()], ["ev.prt", "ev.suds"], no_event),
        ("blank-time", [header(), event_line(hour=None)], ["ev.prt", "ev.suds"],
         "\nERROR: bad date or time in: ev.prt\n"),
        ("blank-line", [header(), ""], ["ev.prt", "ev.suds"], "\nERROR: bad date or time in: ev.prt\n"),
        ("bad-hour", [header(), event_line(hour=24)], ["ev.prt", "ev.suds"],
         "\nERROR: bad date or time in: ev.prt\n"),
        ("month-zero", [header(), event_line(month=0)], ["ev.prt", "ev.suds"],
         "\nERROR: bad date or time in: ev.prt\n"),
        ("bad-day", [header(), event_line(month=2, day=30)], ["ev.prt", "ev.suds"],
         "\nERROR: Bad day value: 30\n"),
        # A blank between the date's digits is no unpadded number: refused.
        ("date-no-month", [header(), event_line_dated("03  15")], ["ev.prt", "ev.suds"],
         "\nERROR: bad date or time in: ev.prt\n"),
        ("date-blank-inside", [header(), event_line_dated("   1 5")], ["ev.prt", "ev.suds"],
         "\nERROR: bad date or time in: ev.prt\n"),
        ("date-blank", [header(), event_line_dated("      ")], ["ev.prt", "ev.suds"],
         "\nERROR: bad date or time in: ev.prt\n"),
        ("no-suds", [header(), event_line()], ["ev.prt", "missing.suds"],
         "\nERROR: Unable to open file: missing.suds\n"),
        ("no-printout", [header(), event_line()], ["gone.prt", "ev.suds"],
         "\nERROR: unable to open: gone.prt\n"),
        ("same-file", [header(), event_line()], ["EV.SUDS"],
         "ERROR: Output file is the same as input file: EV.SUDS\n"),
        ("usage", [], [], "Usage: QUENTAL PRTfilespec SUDSfilespec\n\n"),
        ("usage-switch-only", [], ["-q"], "Usage: QUENTAL PRTfilespec SUDSfilespec\n\n"),
    )
    for name, lines, argv, message in error_cases:
        case = setup(root, name, lines, printout="EV.SUDS" if name == "same-file" else "ev.prt")
        rc, out, _ = run(quental, argv, case)
        check(rc == 1 and message in out, f"{name}: exit {rc}\n{out!r}")
        with open(os.path.join(case, "ev.suds"), "rb") as f:
            check(f.read() == SEED_FILE, f"{name}: the SUDS file changed")

    check_file_appended_to(quental, root)
    check_writes_with_others(quental, root)
    return finish(root, "QUENTAL")


def origins_in(path):
    """The Origins of a SUDS file walked tag by tag; None when it is not whole."""
    with open(path, "rb") as f:
        raw = f.read()
    kinds, pos = [], 0
    while pos + 12 <= len(raw):
        sync, machine, kind, length, data = struct.unpack_from("<cchii", raw, pos)
        if (sync, machine) != (b"S", b"6"):
            return None
        kinds.append(kind)
        pos += 12 + length + data
    return kinds.count(14) if pos == len(raw) else None


def check_file_appended_to(quental, root):
    """The file QUENTAL appends to must be a SUDS file that ends with a whole
    structure (an empty file counts as one): anything else gets the ERROR
    naming it, exit 1, and is left byte for byte, as an Origin after it could
    never be read."""
    sync = "\nERROR: File out of sync: ev.suds\n       May not be a SUDS file.\n"
    cut = "\nERROR: File ends in a structure cut short: ev.suds\n"
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "samples",
                           "example.txt"), "rb") as f:
        ascii_form = f.read()
    mini_seed = b"000001D ABC  00BHZXX" + bytes(492)
    printout = ("LOCATION RUN\n" + header() + "\n" + event_line() + "\n").encode()
    targets = (
        ("mini-seed", mini_seed, sync),
        ("ascii-form", ascii_form, sync),
        ("printout", printout, sync),
        ("tag-cut-short", SEED_FILE + SEED_FILE[:7], cut),
        ("body-cut-short", SEED_FILE + SEED_FILE[:15], cut),
        ("data-cut-short", SEED_FILE + SEED_FILE[:-2], cut),
        ("empty", b"", None),
    )
    for name, content, message in targets:
        case = setup(root, "target-" + name, [header(), event_line()], suds_name=None)
        path = os.path.join(case, "ev.suds")
        with open(path, "wb") as f:
            f.write(content)
        rc, out, _ = run(quental, ["ev.prt", "ev.suds"], case)
        with open(path, "rb") as f:
            after = f.read()
        if message is None:
            check(rc == 0 and len(after) == 112 and origins_in(path) == 1,
                  f"target {name}: exit {rc}, {len(after)} bytes\n{out}")
        else:
            check(rc == 1 and out.endswith(message) and after == content,
                  f"target {name}: exit {rc}, {len(after)} bytes\n{out!r}")


def check_writes_with_others(quental, root):
    """A full disk part-way into the Origin (a file-size limit stands for it)
    or at its first byte: the write error, exit 1, and the file as it was; the
    next run appends a whole Origin that TOVASK reads. A file another run
    holds is refused with the ERROR naming it; runs side by side lose no
    Origin."""
    case = setup(root, "full-disk", [header(), event_line()])
    path = os.path.join(case, "ev.suds")
    for room in (20, 0):
        with open(path, "wb") as f:
            f.write(SEED_FILE)
        done = subprocess.run([quental, "ev.prt", "ev.suds"], cwd=case, capture_output=True,
                              text=True, timeout=30,
                              preexec_fn=limited_file_size(len(SEED_FILE) + room))
        with open(path, "rb") as f:
            check(done.returncode == 1 and "File too large" in done.stdout and
                  f.read() == SEED_FILE,
                  f"full disk, {room} bytes of room: exit {done.returncode}\n{done.stdout}")
    rc, out, _ = run(quental, ["ev.prt", "ev.suds"], case)
    tovask = subprocess.run([os.path.join(os.path.dirname(quental), "tovask"), "ev.suds"],
                            cwd=case, capture_output=True, text=True, timeout=30)
    check(rc == 0 and appended_origin(path) is not None and tovask.returncode == 0 and
          "ERROR" not in tovask.stdout + tovask.stderr,
          f"after the full disk: exit {rc}, TOVASK {tovask.returncode}\n{tovask.stdout[-300:]}")

    case = setup(root, "held", [header(), event_line()])
    path = os.path.join(case, "ev.suds")
    with open(path, "rb") as holder:
        fcntl.flock(holder, fcntl.LOCK_EX)
        rc, out, _ = run(quental, ["ev.prt", "ev.suds"], case)
    with open(path, "rb") as f:
        check(rc == 1 and out.endswith("\nERROR: File in use by another program: ev.suds\n") and
              f.read() == SEED_FILE, f"held: exit {rc}\n{out!r}")

    # Pairs started together, twenty rounds: each run that succeeds leaves
    # its Origin, each one refused says so.
    case = setup(root, "side-by-side", [header(), event_line()])
    path = os.path.join(case, "ev.suds")
    succeeded = 0
    for _ in range(20):
        runs = [subprocess.Popen([quental, "ev.prt", "ev.suds"], cwd=case, text=True,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
                for _ in range(2)]
        for one in runs:
            out, _ = one.communicate(timeout=30)
            if one.returncode == 0:
                succeeded += 1
            else:
                check("ERROR: File in use by another program: ev.suds" in out,
                      f"side by side: refused without the ERROR\n{out}")
    check(origins_in(path) == succeeded and succeeded >= 20,
          f"side by side: {origins_in(path)} Origins for {succeeded} runs that succeeded")


if __name__ == "__main__":
    sys.exit(main())
