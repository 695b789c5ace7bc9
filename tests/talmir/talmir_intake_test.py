#!/usr/bin/python3
"""TALMIR's event intake loses no event.

A printout still being written (no complete event line yet) is left to its
writer and taken once its event line has come, in a batch run and on the
display, where a printout written in place, header first and the event line
1.5 s later, must arrive; one left for a minute without an event line is
removed with a warning, and one whose event line has no line end by then is
taken as it stands. An event directory that is not there is reported; the
display goes on and takes the printouts once it comes back, a batch run ends
with exit code 1. A PRT date printed without zero padding ("   105", blank year
columns) is the year 2000. A backlog of 50,000 printouts is taken in one
run, each once, within an address-space limit of 150 MB (a plain build:
the address sanitizer cannot run under such a limit). The display cases run
under Xvfb.
"""
import datetime
import os
import resource
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import talmir_batch_test as batch  # noqa: E402
import talmir_display_test as display  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
from checks import check  # noqa: E402

HEADER = "10 = Date Format (10 = DOY, 4 = Month/Day)"
SETTLE_SECONDS = 60


def prt_parts(hour):
    """(text up to and including the header line, event line without its line
    end) of a PRT printout with one event at 2024-06-15 hour:00, 45.5 N 120.25 W."""
    text = batch.prt_printout([(2024, 6, 15, hour, 0, 0.0, 45, 30.0, 120, 15.0, 10.0, 3.0)], west=True)
    lines = text.split("\n")
    return "\n".join(lines[:2]) + "\n", lines[2]


def stored(hour):
    return batch.evn_line(10, 2024, 6, 15, hour, 0, 0.0, 45.5, -120.25, 10.0, 3.0)


def summary_parts(hour):
    text = batch.summary_printout(2024, 6, 15, hour, 0, 0.0, 45.5, -120.25, 10.0, 3.0)
    lines = text.split("\n")
    return "\n".join(lines[:2]) + "\n", lines[2]


def age(path, seconds):
    when = time.time() - seconds
    os.utime(path, (when, when))


def test_incomplete_printouts_batch(bindir):
    # Each printout: name, text, seconds since its last change. Those without
    # a complete event line are left until they have not changed for a
    # minute; then an event line without its line end is taken as it stands
    # (its writer ended the file there), and a printout without an event line
    # is removed with a warning naming it.
    head, event = prt_parts(1)
    unended_head, unended_event = prt_parts(7)
    summary_head, summary_event = summary_parts(2)
    complete_head, complete_event = prt_parts(3)
    settled_head, settled_event = prt_parts(8)
    settled_summary_head, settled_summary_event = summary_parts(9)
    cases = [("header.prt", head, 0, "left"),
             ("title.prt", head.split("\n")[0] + "\n", 0, "left"),
             ("empty.prt", "", 0, "left"),
             ("no-line-end.prt", unended_head + unended_event, 0, "left"),
             ("cr-only.prt", head + event + "\r", 0, "left"),
             ("summary.evt", summary_head, 0, "left"),
             ("recent.prt", head, SETTLE_SECONDS - 10, "left"),
             ("settled.prt", head, SETTLE_SECONDS + 10, "removed"),
             ("settled-no-line-end.prt", settled_head + settled_event, SETTLE_SECONDS + 10, "taken"),
             ("settled-no-line-end.evt", settled_summary_head + settled_summary_event,
              SETTLE_SECONDS + 10, "taken"),
             ("complete.prt", complete_head + complete_event + "\r\n", 0, "taken")]
    run = batch.Run(bindir, {"EVENT_FILE_MASK": "*.*"})
    for name, text, seconds, _ in cases:
        run.drop(name, text)
        age(os.path.join(run.events, name), seconds)
    code, out, err = run.run()
    check(code == 0, "incomplete: exit %d %s %s" % (code, out, err))
    left = sorted(name for name, _, _, fate in cases if fate == "left")
    check(sorted(os.listdir(run.events)) == left, "incomplete: left %s" % sorted(os.listdir(run.events)))
    for name, _, _, fate in cases:
        warning = "WARNING: Incomplete printout removed: %s\n" % os.path.join(run.events, name)
        check((warning in out) == (fate == "removed"), "incomplete: %s warning\n%s" % (name, out))
    check(run.database() == [HEADER, stored(9), stored(8), stored(3)],
          "incomplete: database %s" % run.database())

    # The writers finish: the line ends and event lines come, and those
    # printouts are taken at the next run.
    with open(os.path.join(run.events, "header.prt"), "a") as f:
        f.write(event + "\n")
    with open(os.path.join(run.events, "no-line-end.prt"), "a") as f:
        f.write("\n")
    with open(os.path.join(run.events, "summary.evt"), "a") as f:
        f.write(summary_event + "\n")
    code, out, _ = run.run()
    check(code == 0 and sorted(os.listdir(run.events)) ==
          ["cr-only.prt", "empty.prt", "recent.prt", "title.prt"],
          "finished: exit %d, left %s" % (code, sorted(os.listdir(run.events))))
    check(run.database() == [HEADER, stored(9), stored(8), stored(7), stored(3), stored(2), stored(1)],
          "finished: database %s" % run.database())
    run.done()


def test_written_in_place_on_display(bindir):
    # The writer creates the printout in the event directory itself, writes
    # the header, and the event line 1.5 s later: the event arrives.
    run = batch.Run(bindir, {})
    process = display.start(run)
    head, event = prt_parts(4)
    with open(os.path.join(run.events, "live.prt"), "w") as f:
        f.write(head)
        f.flush()
        time.sleep(1.5)
        check(os.listdir(run.events) == ["live.prt"], "in place: taken before its event line")
        f.write(event + "\n")
    check(batch.wait_for(lambda: os.listdir(run.events) == [], 2.0),
          "in place: not taken %s" % os.listdir(run.events))
    display.send(process, b"\x1b")
    code = display.wait_end(process)
    check(code == 0 and run.database() == [HEADER, stored(4)],
          "in place: exit %s, database %s" % (code, run.database()))
    run.done()


def test_missing_event_directory_batch(bindir):
    # A directory that is not there, and a file where the directory should
    # be: named in a warning, the hardcopy made all the same, exit code 1.
    for name, make in (("missing", None), ("a file", lambda path: open(path, "w").close())):
        run = batch.Run(bindir, {})
        directory = os.path.join(run.dir, "nothere")
        if make:
            make(directory)
        with open(os.path.join(run.dir, "talmir.ini")) as f:
            ini = f.read()
        with open(os.path.join(run.dir, "talmir.ini"), "w") as f:
            f.write(ini.replace("EVENT_DIR = " + run.events, "EVENT_DIR = " + directory))
        code, out, err = run.run()
        warning = "WARNING: Unable to read event directory: %s\n" % directory
        check(code == 1 and out.count(warning) == 1,
              "directory %s: exit %d\n%s%s" % (name, code, out, err))
        check(os.path.exists(run.kept), "directory %s: no hardcopy" % name)
        check(run.database() == [HEADER], "directory %s: database %s" % (name, run.database()))
        run.done()


def test_missing_event_directory_display(bindir):
    # Reported once at start, not at every poll; the display goes on and
    # takes printouts from the directory once it is there.
    run = batch.Run(bindir, {})
    os.rmdir(run.events)
    process = display.start(run)
    time.sleep(1.5)
    check(process.poll() is None, "directory on display: ended %s" % process.poll())
    os.mkdir(run.events)
    display.drop_by_rename(run, "a.prt", batch.prt_printout(
        [(2024, 6, 15, 5, 0, 0.0, 45, 30.0, 120, 15.0, 10.0, 3.0)], west=True))
    check(batch.wait_for(lambda: os.listdir(run.events) == [], 2.0),
          "directory back: printout not taken")
    display.send(process, b"\x1b")
    code = display.wait_end(process)
    check(code == 0 and run.database() == [HEADER, stored(5)],
          "directory back: exit %s, database %s" % (code, run.database()))
    # Some thirty polls while it was missing gave one warning.
    text = open(os.path.join(run.dir, "out.txt")).read()
    warning = "WARNING: Unable to read event directory: %s\n" % run.events
    check(text.count(warning) == 1, "directory on display: output\n%s" % text)
    run.done()


def test_blank_year_columns(bindir):
    # The date columns as the location program prints them, one integer
    # without zero padding: leading blanks are zeros. A blank between the
    # date's digits is no date: the printout gives no event.
    head, event = prt_parts(6)
    cases = [("%6d" % 91130, (2009, 11, 30)), ("%6d" % 105, (2000, 1, 5)),
             ("%6d" % 991231, (1999, 12, 31)), ("   1 5", None)]
    run = batch.Run(bindir, {})
    for i, (date, _) in enumerate(cases):
        run.drop("d%d.prt" % i, head + event[:1] + date + event[7:] + "\n")
    code, out, _ = run.run()
    check(code == 0 and os.listdir(run.events) == [] and
          out.count("WARNING: No valid event in printout") == 1, "blank years: %d\n%s" % (code, out))
    newest_first = [batch.evn_line(10, *when, 6, 0, 0.0, 45.5, -120.25, 10.0, 3.0)
                    for _, when in cases if when]
    check(run.database() == [HEADER] + newest_first, "blank years: database %s" % run.database())
    run.done()


BACKLOG = 50000
ADDRESS_LIMIT = 150 * 1024 * 1024


def sanitized(binary):
    """True for a build with the address sanitizer, which cannot run under
    a limit of the address space."""
    with open(binary, "rb") as program:
        return b"__asan_init" in program.read()


def test_backlog_within_address_limit(bindir):
    # Each printout taken used to hold two whole paths (8 kB) until the
    # save: 50,000 took over 400 MB, and under this limit the run ended
    # with "Out of memory". One event a minute from 2024-05-01 on.
    run = batch.Run(bindir, {}, ["HARDCOPY = /bin/true"])
    if sanitized(run.talmir):
        print("skipped: the address sanitizer cannot run under an address-space limit")
        run.done()
        return
    first = datetime.datetime(2024, 5, 1)
    expected = []
    for number in range(BACKLOG):
        when = first + datetime.timedelta(minutes=number)
        run.drop("b%05d.prt" % number, batch.prt_printout(
            [(when.year, when.month, when.day, when.hour, when.minute, 0.0, 45, 30.0, 120, 15.0,
              10.0, 3.0)], west=True))
        expected.append(batch.evn_line(10, when.year, when.month, when.day, when.hour,
                                       when.minute, 0.0, 45.5, -120.25, 10.0, 3.0))

    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (ADDRESS_LIMIT, ADDRESS_LIMIT))
    result = subprocess.run([run.talmir, "/B"], cwd=run.dir, env=run.environment(),
                            capture_output=True, text=True, timeout=300, preexec_fn=limit)
    check(result.returncode == 0 and "ERROR" not in result.stdout,
          "backlog: exit %d\n%s%s" % (result.returncode, result.stdout[-2000:], result.stderr))
    check(os.listdir(run.events) == [], "backlog: %d printouts left" % len(os.listdir(run.events)))
    check(run.database() == [HEADER] + expected[::-1],
          "backlog: database of %d lines" % len(run.database() or []))
    run.done()


def main():
    batch.run_tests((test_incomplete_printouts_batch, test_written_in_place_on_display,
                     test_missing_event_directory_batch, test_missing_event_directory_display,
                     test_blank_year_columns, test_backlog_within_address_limit), on_display=True)


if __name__ == "__main__":
    main()
