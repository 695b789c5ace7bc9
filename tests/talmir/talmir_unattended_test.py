#!/usr/bin/python3
"""TALMIR left to run for weeks under Xvfb, in small: with a database of
thousands of events, each new printout redraws every event, and the memory
of the process must stay where it was after the first few (the redraws
replace the events drawn before instead of piling them up); and with its
output going to a log file, each message line is in the file as soon as it
is printed, while the display still runs.
"""
import os
import signal
import subprocess
import sys
import time
from statistics import median_low as median

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import talmir_batch_test as batch  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
from checks import check  # noqa: E402

STORED_EVENTS = 3000
PRINTOUTS = 25
SETTLED_AFTER = 5          # printouts before the first measurement
# Each redraw of 3000 events piled onto the display list would add some
# 2.6 MB, over 50 MB between the two measurements.
MARGIN_KB = 8 * 1024


def resident_kb(pid):
    """Median VmRSS of the process in kB over half a second."""
    samples = []
    for _ in range(5):
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    samples.append(int(line.split()[1]))
        time.sleep(0.1)
    return median(samples)


def environment(bindir):
    env = dict(os.environ)
    env.pop("SUDS_ETC", None)
    return batch.without_asan_quarantine(env, os.path.join(bindir, "talmir"))


def start(run, bindir):
    out = open(os.path.join(run.dir, "out.txt"), "w")
    process = subprocess.Popen([run.talmir], cwd=run.dir, env=environment(bindir),
                               stdin=subprocess.DEVNULL, stdout=out,
                               stderr=open(os.path.join(run.dir, "err.txt"), "w"))
    out.close()
    return process


def stop(process):
    process.send_signal(signal.SIGTERM)
    try:
        return process.wait(timeout=20)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        return None


def event_row(index):
    """Printout row of the index-th event: 2024-06-15 from 00:00, every 20
    s, spread over the map around 45 N 120 W."""
    seconds = index * 20
    hour, rest = divmod(seconds, 3600)
    minute, sec = divmod(rest, 60)
    return (2024, 6, 15, hour, minute, float(sec), 43 + index % 5, (index * 7) % 60,
            116 + index % 8, (index * 11) % 60, 10.0, 1.0 + index % 4)


def test_redraws_keep_memory_flat(bindir):
    run = batch.Run(bindir, {"PURGE_INTERVAL": "0"})
    lines = []
    for index in range(STORED_EVENTS - 1, -1, -1):   # newest first, as saved
        (year, month, day, hour, minute, sec, latd, latm, lond, lonm, depth, mag) = event_row(index)
        lines.append(batch.evn_line(10, year, month, day, hour, minute, sec, latd + latm / 60.0,
                                    -(lond + lonm / 60.0), depth, mag))
    with open(os.path.join(run.dir, "talmir.evn"), "w") as f:
        f.write("10 = Date Format (10 = DOY, 4 = Month/Day)\n" + "\n".join(lines) + "\n")
    process = start(run, bindir)
    first_kb = None
    for printout in range(PRINTOUTS):
        staging = os.path.join(run.dir, "next.part")
        with open(staging, "w") as f:
            f.write(batch.prt_printout([event_row(STORED_EVENTS + printout)], west=True))
        os.rename(staging, os.path.join(run.events, "p%02d.prt" % printout))
        if not batch.wait_for(lambda: os.listdir(run.events) == [] or process.poll() is not None, 10):
            break
        if printout + 1 == SETTLED_AFTER:
            first_kb = resident_kb(process.pid)
    check(process.poll() is None and os.listdir(run.events) == [],
          "memory: printout %d not taken %s" % (printout, os.listdir(run.events)))
    last_kb = resident_kb(process.pid) if process.poll() is None else None
    code = stop(process)
    check(code == 0, "memory: exit code %s" % code)
    database = run.database()
    check(database is not None and len(database) == 1 + STORED_EVENTS + PRINTOUTS,
          "memory: %s events stored" % (len(database) - 1 if database else None))
    output = open(os.path.join(run.dir, "out.txt")).read()
    check("ERROR" not in output, "memory: output %s" % output)
    if first_kb is not None and last_kb is not None:
        check(last_kb <= first_kb + MARGIN_KB,
              "memory: resident size grew from %d kB after %d printouts to %d kB after %d"
              % (first_kb, SETTLED_AFTER, last_kb, PRINTOUTS))
        print("resident %d kB after %d printouts, %d kB after %d"
              % (first_kb, SETTLED_AFTER, last_kb, PRINTOUTS))
    run.done()


def test_messages_reach_log_at_once(bindir):
    # A bad printout waits in the event directory; the display starts with
    # its output going to files and keeps running.
    run = batch.Run(bindir, {})
    run.drop("bad.prt", batch.prt_printout([(2003, 6, 15, 14, 30, 12.5, 95, 0.0, 45, 0.0, 1.0, 1.0)]))
    process = start(run, bindir)
    out_path = os.path.join(run.dir, "out.txt")
    expected = ("Processing INI file: talmir.ini\n",
                "WARNING: No valid event in printout: ")
    logged = batch.wait_for(lambda: all(text in open(out_path).read() for text in expected), 3.0)
    running = process.poll() is None
    check(logged and running, "log: after three seconds (running: %s) the log holds %r"
          % (running, open(out_path).read()))
    code = stop(process)
    check(code == 0, "log: exit code %s" % code)
    run.done()


def main():
    batch.run_tests((test_messages_reach_log_at_once, test_redraws_keep_memory_flat),
                    on_display=True)


if __name__ == "__main__":
    main()
