#!/usr/bin/python3
"""MORIVAN against the field's own Mini-SEED library.

mseed_fixture (linked with libmseed) packs two events of int32 random walks
into 4096-byte Steim-1 records (sequence 1 2 3 1 2) and dumps what libmseed
reads back. The event files that MORIVAN writes are read here with struct,
independently of the suite's SUDS library, and must hold exactly the samples,
start time and rate that libmseed reads. Patched copies of the same records
drive the errors, the warnings, the event breaks at gaps and rate changes,
and the name and log rules.
"""
import argparse
import calendar
import os
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
from checks import check, finish  # noqa: E402
from event_files import libmseed_records, read_suds, text  # noqa: E402

RECORD = 4096


def run(args, cwd):
    result = subprocess.run(args, cwd=cwd, capture_output=True, text=True, timeout=60)
    return result.returncode, result.stdout


def events_of(records):
    """Groups libmseed's records into events at every sequence number 1."""
    events = []
    for record in records:
        if record[0] == 1:
            events.append([])
        events[-1].append(record)
    return events


def check_event_file(path, event, name):
    structures = read_suds(path)
    check([s[0] for s in structures] == [20, 5, 7], f"{name}: structures {[s[0] for s in structures]}")
    if len(structures) != 3:
        return
    (_, comment, comment_text), (_, comp, _), (_, trace, data) = structures
    lines = comment_text.decode("latin-1").split("\n")
    check(lines[0] == "Mini-SEED to SUDS conversion, ver Win32 1.20", f"{name}: comment {lines[0]!r}")
    check(lines[3] == "Output file: " + os.path.join("out", os.path.basename(path)),
          f"{name}: comment {lines[3]!r}")
    check(struct.unpack_from("<h", comment, 4)[0] == len(comment_text), f"{name}: comment length")

    for label, body, long_at in (("StationComp", comp, 76), ("DescripTrace", trace, 64)):
        check(body[0:4] == b"XX\0\0" and body[4:9] == b"ABC\0\0" and body[9:10] == b"H",
              f"{name}: {label} station id {body[0:10]!r}")
        check((text(body[long_at:long_at + 8]), text(body[long_at + 8:long_at + 24]),
               text(body[long_at + 24:long_at + 32])) == ("XX", "ABC", "HHZ"),
              f"{name}: {label} long station id")
    check(comp[44:46] == b"2d", f"{name}: StationComp data type and units")

    samples = [v for record in event for v in record[3]]
    begin, = struct.unpack_from("<d", trace, 12)
    count, rate, low, high, noise, clipped, correction = struct.unpack_from("<ifffiid", trace, 28)
    # Python's float pack: the nearest single to libmseed's rate.
    rate_expected, = struct.unpack("<f", struct.pack("<f", event[0][2]))
    check(abs(begin - event[0][1]) < 1e-6, f"{name}: start {begin} != {event[0][1]}")
    check(rate == rate_expected, f"{name}: rate {rate} != {rate_expected}")
    check(trace[22:23] == b"2", f"{name}: data type")
    check((low, high, noise, clipped, correction) == (-2147483648.0, 2147483648.0, 0.0, 0, 0.0),
          f"{name}: fixed DescripTrace values")
    check(count == len(samples) and len(data) == 4 * count, f"{name}: {count} samples, {len(data)} bytes")
    written = list(struct.unpack(f"<{len(data) // 4}i", data))
    check(written == samples, f"{name}: samples differ from libmseed's")


def patched(records, record_index, offset, value):
    copy = bytearray(records)
    at = record_index * RECORD + offset
    copy[at:at + len(value)] = value
    return copy


def btime(ticks):
    """SEED BTIME of a time in ticks of 0.0001 s since 1970, packed with struct."""
    seconds, fraction = divmod(ticks, 10000)
    t = time.gmtime(seconds)
    return struct.pack(">HHBBBBH", t.tm_year, t.tm_yday, t.tm_hour, t.tm_min, t.tm_sec, 0,
                       fraction)


def check_sample_times(path, event, name):
    """Every record's first sample must lie where the event file puts it:
    begin + index / rate, within half a sample (a BTIME tick at least)."""
    trace = read_suds(path)[2][1]
    begin, = struct.unpack_from("<d", trace, 12)
    rate, = struct.unpack_from("<f", trace, 32)
    index = 0
    for sequence, start, _, samples in event:
        stamped = begin + index / rate
        check(abs(stamped - start) <= max(0.5 / rate, 1e-4) + 1e-6,
              f"{name}: record {sequence} starts at {start:.4f}, stamped {stamped:.4f}")
        index += len(samples)


def fresh_case(root, name, content, input_name="in.mseed"):
    """A case directory with the input and an empty out directory."""
    case = os.path.join(root, name)
    os.makedirs(os.path.join(case, "out"))
    path = os.path.join(case, input_name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(content)
    return case


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--fixture", required=True)
    args = parser.parse_args()
    morivan = os.path.join(args.bin, "morivan")
    root = tempfile.mkdtemp(prefix="morivan-", dir=os.getcwd())

    packed = os.path.join(root, "packed.mseed")
    subprocess.run([args.fixture, "pack", packed], check=True)
    with open(packed, "rb") as f:
        records = f.read()
    events = events_of(libmseed_records(args.fixture, packed))
    check([r[0] for e in events for r in e] == [1, 2, 3, 1, 2], "fixture sequence")

    # Two events, named by day, base-36 sequence and station; a second run
    # into the same directory continues the sequence. A trailing partial
    # record is not used.
    case = fresh_case(root, "main", records + b"\0" * 100)
    rc, out = run([morivan, "in.mseed", "out"], case)
    check(rc == 0, f"main: exit {rc}\n{out}")
    check(sorted(os.listdir(os.path.join(case, "out"))) == ["03061500.ABC", "03061501.ABC"],
          f"main: files {os.listdir(os.path.join(case, 'out'))}")
    for name, event in zip(("03061500.ABC", "03061501.ABC"), events):
        check_event_file(os.path.join(case, "out", name), event, name)
    with open(os.path.join(case, "in.LOG")) as f:
        log = f.read()
    check(log.startswith("Mini-SEED to SUDS conversion, version Win32 1.20\n\nInput file:  in.mseed\n"),
          "main: log head")
    check("Processing" not in log and "\nRec: 5, Seq: 000002, Type: D, Stn: ABC  , Loc: 00, Chn: HHZ\n" in log,
          "main: log records")
    check(out.startswith('"Mini-SEED" to SUDS conversion, Version Win32 1.20\n\n'), "main: banner")
    rc, out = run([morivan, "in.mseed", "out"], case)
    check(rc == 0 and sorted(os.listdir(os.path.join(case, "out")))[2:] == ["03061502.ABC", "03061503.ABC"],
          f"main: second run {os.listdir(os.path.join(case, 'out'))}")

    # Sequence errors, rates: exit 1; an event file already open is finished.
    error_cases = [
        ("first-seq-2", patched(records, 0, 0, b"000002"),
         "\nERROR: bad sequence number on record: 1, expected: 1, actual: 2\n", None),
        ("seq-1-2-4", patched(records, 2, 0, b"000004"),
         "\nERROR: bad sequence number on record: 3, expected: 3, actual: 4\n", 2),
        ("multiplier-0", patched(records, 0, 34, b"\0\0"), "\nERROR: invalid sample rate", 0),
        ("factor-0", patched(records, 0, 32, b"\0\0"), None, 0),
    ]
    for name, content, message, records_in_file in error_cases:
        case = fresh_case(root, name, content)
        rc, out = run([morivan, "in.mseed", "out"], case)
        check(rc == 1, f"{name}: exit {rc}")
        if message:
            check(message in out, f"{name}: message missing\n{out}")
        else:
            check("ERROR" not in out, f"{name}: unexpected message\n{out}")
        files = os.listdir(os.path.join(case, "out"))
        if records_in_file is None:
            check(files == [], f"{name}: files {files}")
            continue
        structures = read_suds(os.path.join(case, "out", "03061500.ABC"))
        if records_in_file == 0:
            check([s[0] for s in structures] == [20, 5], f"{name}: {[s[0] for s in structures]}")
        else:
            check_event_file(os.path.join(case, "out", "03061500.ABC"),
                             events[0][:records_in_file], name)

    # Decoding warnings do not stop the conversion; only decoded samples go in.
    hostile = patched(patched(records, 1, 44, b"\x0f\xfa"), 2, 30, b"\xff\xff")
    case = fresh_case(root, "hostile", hostile)
    rc, out = run([morivan, "in.mseed", "out"], case)
    check(rc == 0, f"hostile: exit {rc}")
    check("WARNING: partial decompression of sample data, n_samp = 350\n" in out, "hostile: partial")
    check("WARNING: number of samples 65535 exceeds 3780, clamped\n" in out, "hostile: clamp")
    trace = read_suds(os.path.join(case, "out", "03061500.ABC"))[2]
    count, = struct.unpack_from("<i", trace[1], 28)
    check(len(trace[2]) == 4 * count and trace[2][:2400] == struct.pack("<600i", *events[0][0][3]),
          f"hostile: {count} samples")

    # The time correction goes into the DescripTrace, not into the start time.
    case = fresh_case(root, "time-correction", patched(records, 0, 40, struct.pack(">i", -1234)))
    rc, out = run([morivan, "in.mseed", "out"], case)
    trace = read_suds(os.path.join(case, "out", "03061500.ABC"))[2][1]
    begin, = struct.unpack_from("<d", trace, 12)
    correction, = struct.unpack_from("<d", trace, 52)
    check(rc == 0 and "Cor: -1234," in out and abs(correction + 0.1234) < 1e-12
          and abs(begin - events[0][0][1]) < 1e-6, f"time correction: {correction} {begin}")

    # A record that does not follow on in time or rate ends the event and
    # starts a new file, so that no sample is mistimed; one that follows on
    # within half a sample (or a tick, all a BTIME can tell) is joined. The
    # first event's records 1 2 3 (600, 350, 10 samples at 40 Hz) get new
    # start times and rates by struct; libmseed reads back what they hold.
    t0 = calendar.timegm((2003, 6, 15, 14, 30, 12)) * 10000 + 5000
    after_1, after_2 = t0 + 600 * 250, t0 + 950 * 250
    gap_cases = [
        # name, {record index: (start in ticks, rate factor, multiplier)},
        # record indices of each event file, message
        ("gap-60s", {1: (after_1 + 600000, 40, 1), 2: (after_2 + 600000, 40, 1)},
         [[0], [1, 2], [3, 4]], "\nWARNING: time gap on record: 2, gap: 60.0000 s, new event\n"),
        ("overlap-1s", {1: (after_1 - 10000, 40, 1), 2: (after_2 - 10000, 40, 1)},
         [[0], [1, 2], [3, 4]], "\nWARNING: time gap on record: 2, gap: -1.0000 s, new event\n"),
        ("late-0.6-sample", {1: (after_1 + 150, 40, 1), 2: (after_2 + 150, 40, 1)},
         [[0], [1, 2], [3, 4]], "\nWARNING: time gap on record: 2, gap: 0.0150 s, new event\n"),
        ("gap-at-record-3", {2: (after_2 + 600000, 40, 1)},
         [[0, 1], [2], [3, 4]], "\nWARNING: time gap on record: 3, gap: 60.0000 s, new event\n"),
        ("late-0.4-sample", {1: (after_1 + 100, 40, 1)}, [[0, 1, 2], [3, 4]], None),
        ("early-0.4-sample", {1: (after_1 - 100, 40, 1)}, [[0, 1, 2], [3, 4]], None),
        ("rate-20", {1: (after_1, 20, 1), 2: (after_1 + 350 * 500, 20, 1)},
         [[0], [1, 2], [3, 4]],
         "\nWARNING: sample rate change on record: 2, rate: 20, was: 40, new event\n"),
        ("rate-40-spelt-otherwise", {1: (after_1, 4, 10), 2: (after_2, 80, -2)},
         [[0, 1, 2], [3, 4]], None),
        ("rate-32000-rounded-starts", {0: (t0, 32000, 1), 1: (t0 + 188, 32000, 1),
                                       2: (t0 + 297, 32000, 1)}, [[0, 1, 2], [3, 4]], None),
    ]
    for name, changes, groups, message in gap_cases:
        content = records
        for index, (start, factor, multiplier) in changes.items():
            content = patched(content, index, 20, btime(start))
            content = patched(content, index, 32, struct.pack(">hh", factor, multiplier))
        case = fresh_case(root, name, bytes(content))
        read = libmseed_records(args.fixture, os.path.join(case, "in.mseed"))
        rc, out = run([morivan, "in.mseed", "out"], case)
        check(rc == 0, f"{name}: exit {rc}\n{out}")
        if message:
            check(message in out, f"{name}: message missing\n{out}")
        else:
            check("WARNING" not in out, f"{name}: unexpected warning\n{out}")
        with open(os.path.join(case, "in.LOG")) as f:
            check(message is None or message in f.read(), f"{name}: message not in the log")
        files = sorted(os.listdir(os.path.join(case, "out")))
        check(len(files) == len(groups) and "Processing: 5 records, %d events" % len(groups) in out,
              f"{name}: files {files}")
        if len(files) != len(groups):
            continue
        for file_name, group in zip(files, groups):
            event = [read[i] for i in group]
            check_event_file(os.path.join(case, "out", file_name), event, f"{name} {file_name}")
            check_sample_times(os.path.join(case, "out", file_name), event, f"{name} {file_name}")

    # An invalid rate inside an event ends it like any rate change; the new
    # event then fails as a first record with that rate does.
    case = fresh_case(root, "rate-invalid", patched(records, 1, 34, b"\0\0"))
    rc, out = run([morivan, "in.mseed", "out"], case)
    check(rc == 1 and "rate: 0, was: 40, new event\n" in out and "\nERROR: invalid sample rate" in out,
          f"rate-invalid: exit {rc}\n{out}")
    check(sorted(os.listdir(os.path.join(case, "out"))) == ["03061500.ABC", "03061501.ABC"],
          f"rate-invalid: files {os.listdir(os.path.join(case, 'out'))}")
    check_event_file(os.path.join(case, "out", "03061500.ABC"), events[0][:1], "rate-invalid")

    # Empty input; usage; missing input or output directory.
    case = fresh_case(root, "empty", b"")
    rc, out = run([morivan, "in.mseed", "out"], case)
    check(rc == 0 and os.listdir(os.path.join(case, "out")) == [], f"empty: exit {rc}")
    for name, argv, message in (
            ("usage", [], "Usage: MORIVAN SeedFileName [OutputPath]\n"),
            ("no-input", ["nope.mseed"], "\nERROR: file does not exist: nope.mseed\n"),
            ("no-out", ["in.mseed", "nodir"], "\nERROR: output dir (nodir) does not exist\n")):
        rc, out = run([morivan] + argv, os.path.join(root, "empty"))
        check(rc == 1 and message in out, f"{name}: exit {rc}\n{out}")

    # Names: sequences of either case count; past ZZ is an error, never a
    # reused name; station characters that could leave the directory are
    # replaced; the log takes the extension of the last path component and is
    # never the input itself.
    case = fresh_case(root, "names-0a", records[:RECORD])
    open(os.path.join(case, "out", "0306150a.abc"), "w").close()
    rc, out = run([morivan, "in.mseed", "out"], case)
    check(rc == 0 and os.path.exists(os.path.join(case, "out", "0306150B.ABC")), "names: after 0a comes 0B")
    case = fresh_case(root, "names-zz", records[:RECORD])
    open(os.path.join(case, "out", "030615zz.ABC"), "w").close()
    rc, out = run([morivan, "in.mseed", "out"], case)
    check(rc == 1 and "ERROR" in out and os.listdir(os.path.join(case, "out")) == ["030615zz.ABC"],
          f"names: past ZZ exit {rc}\n{out}")
    case = fresh_case(root, "names-station", patched(records[:RECORD], 0, 8, b"A/B. "))
    rc, out = run([morivan, "in.mseed", "out"], case)
    check(rc == 0 and os.listdir(os.path.join(case, "out")) == ["03061500.A_B"],
          f"names: station {os.listdir(os.path.join(case, 'out'))}")
    # The short station name: the first four characters of the station
    # field, without trailing blanks (which the ASCII form cannot give back).
    for field, short in ((b"AB   ", b"AB\0\0\0"), (b"ABCD ", b"ABCD\0"), (b"ABCDE", b"ABCD\0"),
                         (b"A B  ", b"A B\0\0"), (b"ABC  ", b"ABC\0\0")):
        case = fresh_case(root, "short-name-" + field.decode().replace(" ", "_"),
                          patched(records[:RECORD], 0, 8, field))
        rc, out = run([morivan, "in.mseed", "out"], case)
        names = os.listdir(os.path.join(case, "out"))
        structures = read_suds(os.path.join(case, "out", names[0])) if len(names) == 1 else []
        stored = [body[4:9] for struct_type, body, _ in structures if struct_type in (5, 7)]
        check(rc == 0 and stored == [short, short], f"short name of {field!r}: {stored}")
    case = fresh_case(root, "log-dir", records[:RECORD], "d.x/data")
    rc, out = run([morivan, "d.x/data", "out"], case)
    check(rc == 0 and os.path.exists(os.path.join(case, "d.x", "data.LOG")), "log: no extension")
    case = fresh_case(root, "log-self", records[:RECORD], "run.LOG")
    rc, out = run([morivan, "run.LOG", "out"], case)
    with open(os.path.join(case, "run.LOG"), "rb") as f:
        check(rc == 0 and f.read() == records[:RECORD], "log: the input was overwritten")
    case = fresh_case(root, "log-full", records[:RECORD])
    os.symlink("/dev/full", os.path.join(case, "in.LOG"))
    rc, out = run([morivan, "in.mseed", "out"], case)
    check(rc == 0 and "WARNING: Unable to write log file: " in out and len(os.listdir(os.path.join(case, "out"))) == 1,
          f"log: a log that cannot be written warns, the event file stays ({rc}, {out!r})")

    return finish(root, "MORIVAN")


if __name__ == "__main__":
    sys.exit(main())
