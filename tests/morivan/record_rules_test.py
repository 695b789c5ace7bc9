#!/usr/bin/python3
"""MORIVAN on records written by the test's own Mini-SEED writer
(mseed_writer.py, struct and a Steim-1 encoder in Python): record lengths
from Blockette 1000, bytes at the end that make no record, records that are
not big-endian Steim-1, channels recorded side by side, a change of the time
correction, and impossible start times. Where libmseed is installed
(--fixture), it reads every good fixture too and must agree with the writer,
so the fixtures are real Mini-SEED, not only what MORIVAN expects.
"""
import argparse
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'common'))
from checks import FAILURES, check, finish  # noqa: E402
from event_files import libmseed_records, read_suds, text  # noqa: E402
import mseed_writer as writer  # noqa: E402

START = writer.ticks_of(2003, 6, 15, 14, 30, 12, 5000)
WALK = writer.random_walk(4103, 40000)


class Case:
    """One input in its own directory, converted into out/."""

    def __init__(self, root, name, content):
        self.name = name
        self.dir = os.path.join(root, name)
        os.makedirs(os.path.join(self.dir, "out"))
        self.input = os.path.join(self.dir, "in.mseed")
        with open(self.input, "wb") as f:
            f.write(content)

    def run(self, morivan):
        done = subprocess.run([morivan, "in.mseed", "out"], cwd=self.dir, capture_output=True,
                              text=True, timeout=60)
        self.rc, self.out = done.returncode, done.stdout
        self.files = sorted(os.listdir(os.path.join(self.dir, "out")))
        return self

    def traces(self):
        """One dict per event file, in name order."""
        result = []
        for name in self.files:
            structures = read_suds(os.path.join(self.dir, "out", name))
            kinds = [s[0] for s in structures]
            check(kinds == [20, 5, 7], f"{self.name} {name}: structures {kinds}")
            if kinds != [20, 5, 7]:
                result.append(None)
                continue
            body, data = structures[2][1], structures[2][2]
            result.append({
                "name": name,
                "begin": struct.unpack_from("<d", body, 12)[0],
                "rate": struct.unpack_from("<f", body, 32)[0],
                "correction": struct.unpack_from("<d", body, 52)[0],
                "channel": (text(body[64:72]), text(body[72:88]), text(body[88:96])),
                "samples": list(struct.unpack(f"<{len(data) // 4}i", data)),
            })
        return result


def pending_correction(data):
    """The record's time correction in seconds that its start time does not
    hold yet: none when the activity flag 0x02 says it is applied."""
    applied = data[36] & 0x02
    return 0.0 if applied else struct.unpack_from(">i", data, 40)[0] / 10000


def check_events(case, events):
    """events: per expected event file the written records [(bytes, start
    ticks, samples)] it must hold, with their channel and correction. Every
    record's first sample must lie where the event file puts it, the
    correction included: begin + correction + index / rate, its true time the
    start time plus the correction not yet applied."""
    check(len(case.files) == len(events), f"{case.name}: files {case.files}\n{case.out}")
    for trace, records in zip(case.traces(), events):
        if trace is None:
            continue
        first = records[0][0]
        network, station, channel = (first[18:20].decode().strip(), first[8:13].decode().strip(),
                                     first[15:18].decode().strip())
        correction = struct.unpack_from(">i", first, 40)[0] / 10000
        where = f"{case.name} {trace['name']}"
        check(trace["channel"] == (network, station, channel),
              f"{where}: channel {trace['channel']} != {(network, station, channel)}")
        check(trace["samples"] == [v for r in records for v in r[2]], f"{where}: samples differ")
        check(abs(trace["correction"] - correction) < 1e-9, f"{where}: correction {trace['correction']}")
        index = 0
        for data, start, samples in records:
            stamped = trace["begin"] + trace["correction"] + index / trace["rate"]
            true = start / 10000 + pending_correction(data)
            check(abs(stamped - true) < 1e-6, f"{where}: record at {true:.4f} stamped {stamped:.4f}")
            index += len(samples)


def check_libmseed(fixture, case, records):
    """libmseed must read the writer's records as written: starts (libmseed
    adds the correction unless the record says it is applied) and samples."""
    if fixture is None:
        return
    read = libmseed_records(fixture, case.input)
    check(len(read) == len(records), f"{case.name}: libmseed reads {len(read)} records")
    for (sequence, start, _, samples), (data, ticks, written) in zip(read, records):
        check(samples == written and abs(start - (ticks / 10000 + pending_correction(data))) < 1e-6,
              f"{case.name}: libmseed reads record {sequence} otherwise")


def joined(records):
    return b"".join(r[0] for r in records)


def test_record_lengths(root, morivan, fixture):
    """Blockette 1000 gives the record length; without it records are 4096
    bytes. Bytes at the end that do not make a whole record get a WARNING
    with their count and are not used."""
    rows = [
        # name, record length, records, Blockette 1000, bytes after them
        ("len-512", 512, 10, True, b""),
        ("len-256", 256, 12, True, b""),
        ("len-2048", 2048, 5, True, b""),
        ("len-1024", 1024, 4, True, b""),
        ("len-4096-no-blockette", 4096, 3, False, b""),
        ("len-512-tail-300", 512, 10, True, b"\0" * 300),
        ("len-4096-tail-100", 4096, 2, True, b"\0" * 100),
        ("len-256-tail-cut-record", 256, 3, True, None),
    ]
    for name, length, count, blockette, tail in rows:
        records = writer.channel_records(WALK, range(1, count + 1), start_ticks=START,
                                         length=length, blockette_1000=blockette)
        if tail is None:  # the last record cut after 200 bytes
            tail, records = records[-1][0][:200], records[:-1]
        case = Case(root, name, joined(records) + tail).run(morivan)
        if not tail:
            check_libmseed(fixture, case, records)
        check(case.rc == 0 and "ERROR" not in case.out, f"{name}: exit {case.rc}\n{case.out}")
        check_events(case, [records])
        warning = (f"\nWARNING: {len(tail)} bytes at the end of in.mseed do not make a whole "
                   "record, not used\n")
        check((warning in case.out) == bool(tail) and case.out.count("WARNING") == bool(tail),
              f"{name}: warnings\n{case.out}")
        with open(os.path.join(case.dir, "in.LOG")) as f:
            check(not tail or warning in f.read(), f"{name}: warning not in the log")


def test_format_refusals(root, morivan, fixture):
    """A record whose Blockette 1000 announces what MORIVAN cannot read is
    refused by number; the events before it are complete."""
    rows = [
        # name, record length, index of the bad record, its fields, message
        ("steim2", 4096, 2, {"encoding": 11},
         "\nERROR: unsupported encoding on record: 3, encoding: 11, only Steim-1 (10) is read\n"),
        ("int32", 512, 2, {"encoding": 3},
         "\nERROR: unsupported encoding on record: 3, encoding: 3, only Steim-1 (10) is read\n"),
        ("word-order-0", 4096, 2, {"word_order": 0},
         "\nERROR: unsupported word order on record: 3, word order: little-endian, "
         "only big-endian records are read\n"),
        ("little-endian-record", 4096, 2, {"word_order": 0, "little_endian": True},
         "\nERROR: unsupported word order on record: 3, word order: little-endian, "
         "only big-endian records are read\n"),
        ("word-order-7", 512, 1, {"word_order": 7},
         "\nERROR: unsupported word order on record: 2, word order: unknown, "
         "only big-endian records are read\n"),
        ("length-8192", 4096, 1, {"length_exponent": 13},
         "\nERROR: unsupported record length on record: 2, length: 2^13, only 256 to 4096 bytes are read\n"),
        ("length-128", 512, 2, {"length_exponent": 7},
         "\nERROR: unsupported record length on record: 3, length: 2^7, only 256 to 4096 bytes are read\n"),
        ("first-record-steim2", 4096, 0, {"encoding": 11},
         "\nERROR: unsupported encoding on record: 1, encoding: 11, only Steim-1 (10) is read\n"),
    ]
    for name, length, bad, fields, message in rows:
        records = writer.channel_records(WALK, range(1, 5), start_ticks=START, length=length)
        data, start, samples = records[bad]
        rewritten, _ = writer.record(samples, 0, sequence=bad + 1, start_ticks=start, length=length,
                                     **fields)
        content = joined(records[:bad]) + rewritten + joined(records[bad + 1:])
        case = Case(root, name, content).run(morivan)
        check(case.rc == 1 and message in case.out, f"{name}: exit {case.rc}\n{case.out}")
        check_events(case, [records[:bad]] if bad else [])


def test_channels_apart(root, morivan, fixture):
    """Records of another network, station, location or channel start a new
    event, so each file holds one channel's samples: channels recorded side
    by side and interleaved, and one identifier changed in mid-run. The
    channels' steps all fit 8 bits, so every record holds as many samples
    and each channel's next record starts where the record before it, of
    another channel, ends."""
    channels = ("BHZ", "BHN", "BHE")
    per_channel = [writer.channel_records(writer.random_walk(i, 20000, (100,)),
                                          range(1 + i, 13, 3),
                                          start_ticks=START, channel=c)
                   for i, c in enumerate(channels)]
    interleaved = [per_channel[i % 3][i // 3] for i in range(12)]
    check(len({len(r[2]) for r in interleaved}) == 1, "interleaved: records of unequal length")
    case = Case(root, "interleaved", joined(interleaved)).run(morivan)
    check_libmseed(fixture, case, interleaved)
    check(case.rc == 0, f"interleaved: exit {case.rc}\n{case.out}")
    check("\nWARNING: channel change on record: 2, channel: XX.ABC.00.BHN, was: XX.ABC.00.BHZ, "
          "new event\n" in case.out, f"interleaved: warning\n{case.out}")
    check_events(case, [[r] for r in interleaved])

    for name, fields in (("network", {"network": "YY"}), ("station", {"station": "ABD"}),
                         ("location", {"location": "10"}), ("channel", {"channel": "BHN"})):
        records = writer.channel_records(WALK, range(1, 4), start_ticks=START)
        data, start, samples = records[1]
        other, _ = writer.record(samples, records[0][2][-1], sequence=2, start_ticks=start,
                                 **fields)
        records[1] = (other, start, samples)
        case = Case(root, "changed-" + name, joined(records)).run(morivan)
        check(case.rc == 0 and case.out.count("WARNING: channel change on record: ") == 2,
              f"changed-{name}: exit {case.rc}\n{case.out}")
        check_events(case, [[r] for r in records])


def test_time_correction_change(root, morivan, fixture):
    """A record whose time correction differs from the open event's starts a
    new event, so every sample keeps its own record's correction: with the
    start times running on (the corrected times jump by 0.5 s), with the
    start times making up for the correction, and with records whose start
    times already hold their correction (activity flag 0x02: their true
    times run on). Records that all hold the same applied correction are one
    event, stamped at their start times."""
    change = ("\nWARNING: time correction change on record: 4, correction: 0.5000 s, "
              "was: 0.0000 s, new event\n",
              "\nWARNING: time correction change on record: 7, correction: 0.0000 s, "
              "was: 0.5000 s, new event\n")
    rows = [
        # name, start shift in ticks, activity flags, records rewritten,
        # warnings, slices of the records per event file
        ("correction-jump", 0, 0, (3, 4, 5), change, ((0, 3), (3, 6), (6, 9))),
        ("correction-made-up", -5000, 0, (3, 4, 5), change, ((0, 3), (3, 6), (6, 9))),
        ("correction-applied", 0, 0x02, (3, 4, 5), change, ((0, 3), (3, 6), (6, 9))),
        ("correction-applied-throughout", 0, 0x02, range(9), (), ((0, 9),)),
    ]
    for name, shift, flags, rewritten_records, warnings, events in rows:
        records = writer.channel_records(WALK, range(1, 10), start_ticks=START)
        for index in rewritten_records:
            data, start, samples = records[index]
            previous = records[index - 1][2][-1] if index else 0
            rewritten, _ = writer.record(samples, previous, sequence=index + 1,
                                         start_ticks=start + shift, time_correction=5000,
                                         activity_flags=flags)
            records[index] = (rewritten, start + shift, samples)
        case = Case(root, name, joined(records)).run(morivan)
        check_libmseed(fixture, case, records)
        check(case.rc == 0, f"{name}: exit {case.rc}\n{case.out}")
        check(all(w in case.out for w in warnings) and
              case.out.count("WARNING") == len(warnings), f"{name}: warnings\n{case.out}")
        check_events(case, [records[a:b] for a, b in events])


def test_impossible_start_times(root, morivan, fixture):
    """A start time that names no moment is refused by record and time
    fields; the events before it are complete. A leap second and the last
    day of a leap year are real times."""
    rows = [
        # name, BTIME of record 2, message (None: converted)
        ("day-0", (2003, 0, 14, 30, 12, 0), "year: 2003, day: 0, time: 14:30:12.0000"),
        ("day-366-of-2003", (2003, 366, 0, 0, 0, 0), "year: 2003, day: 366, time: 00:00:00.0000"),
        ("day-367-of-2004", (2004, 367, 0, 0, 0, 0), "year: 2004, day: 367, time: 00:00:00.0000"),
        ("hour-24", (2003, 166, 24, 0, 0, 0), "year: 2003, day: 166, time: 24:00:00.0000"),
        ("minute-60", (2003, 166, 14, 60, 0, 0), "year: 2003, day: 166, time: 14:60:00.0000"),
        ("second-61", (2003, 166, 14, 30, 61, 0), "year: 2003, day: 166, time: 14:30:61.0000"),
        ("ticks-10000", (2003, 166, 14, 30, 12, 10000), "year: 2003, day: 166, time: 14:30:12.10000"),
        ("year-0", (0, 166, 14, 30, 12, 0), "year: 0, day: 166, time: 14:30:12.0000"),
        ("leap-second", (2016, 366, 23, 59, 60, 5000), None),
        ("day-366-of-2004", (2004, 366, 12, 0, 0, 0), None),
    ]
    for name, btime, message in rows:
        records = writer.channel_records(WALK, range(1, 4), start_ticks=START)
        data, start, samples = records[1]
        rewritten, _ = writer.record(samples, records[0][2][-1], sequence=2, btime=btime)
        content = records[0][0] + rewritten + records[2][0]
        case = Case(root, name, content).run(morivan)
        if message is None:
            # A new event at record 2 (the time gap) and at record 3; record
            # 2's file is the one of another day.
            check(case.rc == 0 and len(case.files) == 3, f"{name}: exit {case.rc}\n{case.out}")
            other_day = [t for t in case.traces() if not t["name"].startswith("030615")]
            begin = other_day[0]["begin"] if len(other_day) == 1 else None
            year, day, hour, minute, second, ticks = btime
            expected = (writer.ticks_of(year, 1, 1) + (day - 1) * 864000000 + hour * 36000000 +
                        minute * 600000 + second * 10000 + ticks) / 10000
            check(begin is not None and abs(begin - expected) < 1e-6, f"{name}: begin {begin}")
            continue
        full = f"\nERROR: impossible start time on record: 2, {message}\n"
        check(case.rc == 1 and full in case.out, f"{name}: exit {case.rc}\n{case.out}")
        check_events(case, [records[:1]])


def one_event_input(directory, name, seed):
    """A one-record input of station ABC on 2003-06-15 with a random walk of
    its own; returns its samples."""
    records = writer.channel_records(writer.random_walk(seed, 3000), [1], start_ticks=START)
    with open(os.path.join(directory, name), "wb") as f:
        f.write(records[0][0])
    return records[0][2]


def event_samples(path):
    structures = read_suds(path)
    data = structures[-1][2] if structures and structures[-1][0] == 7 else b""
    return list(struct.unpack(f"<{len(data) // 4}i", data))


def test_event_file_names_taken(root, morivan, fixture):
    """An event file is created only under a name no file holds: a name
    taken by what the search of the directory does not count (a directory, a
    link to nowhere) moves the run on to the next, and names used up give
    the ERROR without touching a file."""
    case = os.path.join(root, "names-taken")
    out = os.path.join(case, "out")
    os.makedirs(os.path.join(out, "03061500.ABC"))
    os.symlink(os.path.join(case, "elsewhere"), os.path.join(out, "03061501.ABC"))
    samples = one_event_input(case, "in.mseed", 11)
    done = subprocess.run([morivan, "in.mseed", "out"], cwd=case, capture_output=True, text=True,
                          timeout=60)
    check(done.returncode == 0 and "-> out/03061502.ABC\n" in done.stdout,
          f"names taken: exit {done.returncode}\n{done.stdout}")
    check(not os.path.exists(os.path.join(case, "elsewhere")), "names taken: written through a link")
    made = os.path.join(out, "03061502.ABC")
    check(os.path.isfile(made) and event_samples(made) == samples, "names taken: event file")

    case = os.path.join(root, "names-used-up")
    out = os.path.join(case, "out")
    os.makedirs(os.path.join(out, "030615ZZ.ABC"))
    open(os.path.join(out, "030615ZY.ABC"), "w").close()
    one_event_input(case, "in.mseed", 12)
    done = subprocess.run([morivan, "in.mseed", "out"], cwd=case, capture_output=True, text=True,
                          timeout=60)
    check(done.returncode == 1 and
          "\nERROR: no event file name left for: out/030615??.ABC\n" in done.stdout and
          sorted(os.listdir(out)) == ["030615ZY.ABC", "030615ZZ.ABC"] and
          os.path.getsize(os.path.join(out, "030615ZY.ABC")) == 0,
          f"names used up: exit {done.returncode}\n{done.stdout}")


def test_runs_side_by_side(root, morivan, fixture):
    """Three runs at a time over 40 one-event inputs of one station and day,
    into one directory: every input gets an event file of its own that holds
    its samples, and no two logs name the same file."""
    case = os.path.join(root, "side-by-side")
    out = os.path.join(case, "out")
    os.makedirs(out)
    inputs = {f"in{i:03d}.mseed": one_event_input(case, f"in{i:03d}.mseed", 100 + i)
              for i in range(40)}
    names = sorted(inputs)
    running, codes = [], []
    for name in names:
        if len(running) == 3:
            codes.append(running.pop(0).wait(timeout=60))
        running.append(subprocess.Popen([morivan, name, "out"], cwd=case,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    codes += [run.wait(timeout=60) for run in running]
    check(codes == [0] * len(names), f"side by side: exit codes {codes}")
    named = {}
    for name in names:
        with open(os.path.join(case, name[:-len(".mseed")] + ".LOG")) as f:
            targets = [line.split(" -> ", 1)[1].strip() for line in f if " -> " in line]
        if len(targets) == 1:
            named[name] = targets[0]
    check(len(named) == len(names) and len(set(named.values())) == len(names),
          f"side by side: logs name {len(set(named.values()))} files for {len(names)} inputs")
    check(len(os.listdir(out)) == len(names), f"side by side: {len(os.listdir(out))} files")
    wrong = [name for name, target in named.items()
             if event_samples(os.path.join(case, target)) != inputs[name]]
    check(not wrong, f"side by side: event files without their input's samples: {wrong}")


def test_log_not_created(root, morivan, fixture):
    """A log that cannot be created beside the input (its name taken by a
    directory) gets a WARNING naming it; the conversion goes on."""
    case = os.path.join(root, "no-log")
    os.makedirs(os.path.join(case, "out"))
    os.makedirs(os.path.join(case, "in.LOG"))
    samples = one_event_input(case, "in.mseed", 13)
    done = subprocess.run([morivan, "in.mseed", "out"], cwd=case, capture_output=True, text=True,
                          timeout=60)
    warning = "WARNING: Unable to create log file: in.LOG\n       Is a directory\n\n"
    check(done.returncode == 0 and warning in done.stdout and done.stdout.count("WARNING") == 1,
          f"no log: exit {done.returncode}\n{done.stdout}")
    made = os.path.join(case, "out", "03061500.ABC")
    check(os.path.isfile(made) and event_samples(made) == samples, "no log: event file")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--fixture")
    args = parser.parse_args()
    morivan = os.path.join(args.bin, "morivan")
    root = tempfile.mkdtemp(prefix="morivan-records-", dir=os.getcwd())
    for test in (test_record_lengths, test_format_refusals, test_channels_apart,
                 test_time_correction_change, test_impossible_start_times,
                 test_event_file_names_taken, test_runs_side_by_side, test_log_not_created):
        before = len(FAILURES)
        test(root, morivan, args.fixture)
        print(f"{test.__name__}: {'ok' if len(FAILURES) == before else 'FAILED'}")
    return finish(root, "MORIVAN record")


if __name__ == "__main__":
    sys.exit(main())
