#!/usr/bin/python3
"""A day of TALMIR's display loop, simulated in about twelve seconds, keeps
memory flat. The driver talmir_fast_clock runs the display run on a private
Xvfb with its monotonic clock sped up 7200 times, so a whole day of clock
redraws, purges (every 20 minutes) and hourly rebuilds comes and goes, while
a printout with one new event is dropped by rename every simulated hour. The
resident size of the process, sampled throughout, must not climb from the
first quarter of the run to the last (the medians of the two, as a single
sample can catch a redraw's passing buffers); the printouts must all be taken and
the database hold just the events the purge keeps (three hours' worth).
"""
import os
import pty
import signal
import subprocess
import sys
import time
from statistics import median_low as median

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import talmir_batch_test as batch  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
from checks import check  # noqa: E402
from xwindow import start_xvfb  # noqa: E402

FACTOR = 7200                     # simulated seconds per real second
RUN_SECONDS = 25 * 3600           # simulated: a day and an hour for the start-up
SAMPLE_SECONDS = 0.1              # real time between two samples
# Growth allowed from the first quarter's median to the last quarter's. A
# flat run grows by a few kB, though single samples swing by some 300 kB
# either way while a redraw's buffers come and go; a display list never
# emptied at the rebuilds grows by about 50 kB each simulated hour, some
# 900 kB between the two quarters' middles.
MARGIN_KB = 256
STARTUP_SECONDS = 3600            # simulated: the first hour is start-up


def resident_kb(pid):
    """VmRSS of the process in kB, or None once it is gone."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def event_of_hour(hour):
    """(printout row, talmir.evn line) of the event at 2024-06-15 00:00 plus
    hour hours, at 45 N 120 W."""
    day, hour_of_day = divmod(hour, 24)
    row = (2024, 6, 15 + day, hour_of_day, 0, 0.0, 45, 0.0, 120, 0.0, 10.0, 3.0)
    line = batch.evn_line(10, 2024, 6, 15 + day, hour_of_day, 0, 0.0, 45.0, -120.0, 10.0, 3.0)
    return row, line


def driver_environment(bindir, display):
    env = dict(os.environ, DISPLAY=display)
    env.pop("SUDS_ETC", None)
    return batch.without_asan_quarantine(env, os.path.join(bindir, "talmir_fast_clock"))


def test_day_keeps_memory_flat(bindir, display):
    run = batch.Run(bindir, {"OLDEST_EVENT": "3", "PURGE_INTERVAL": "20"})
    out_path = os.path.join(run.dir, "out.txt")
    out = open(out_path, "w")
    keys, console = pty.openpty()   # the console the keys come from
    process = subprocess.Popen([os.path.join(bindir, "talmir_fast_clock"), str(FACTOR)],
                               cwd=run.dir, env=driver_environment(bindir, display),
                               stdin=console, stdout=out, stderr=subprocess.STDOUT)
    os.close(console)
    out.close()

    began = time.monotonic()
    samples = []   # (simulated seconds, kB)
    dropped = 0
    while process.poll() is None:
        simulated = (time.monotonic() - began) * FACTOR
        if simulated >= RUN_SECONDS:
            break
        if simulated >= (dropped + 0.5) * 3600:   # on the half hour
            staging = os.path.join(run.dir, "next.part")
            with open(staging, "w") as f:
                f.write(batch.prt_printout([event_of_hour(dropped)[0]], west=True))
            os.rename(staging, os.path.join(run.events, "hour%02d.prt" % dropped))
            dropped += 1
        kb = resident_kb(process.pid)
        if kb is not None:
            samples.append((simulated, kb))
        time.sleep(SAMPLE_SECONDS)
    real_seconds = time.monotonic() - began
    check(process.poll() is None, "fast day: ended before the day was over")

    # The newest event and the three hours before it stay, newest first.
    kept = [event_of_hour(hour)[1] for hour in range(dropped - 1, max(dropped - 5, -1), -1)]
    saved = batch.wait_for(lambda: os.listdir(run.events) == [] and run.database() is not None
                     and run.database()[1:] == kept, 5.0)
    check(saved, "fast day: %d printouts, database %s, left %s"
          % (dropped, run.database(), os.listdir(run.events)))

    os.write(keys, b"\x1b")
    try:
        code = process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        code = process.wait()
    os.close(keys)
    output = open(out_path).read()
    check(code == 0, "fast day: exit code %s: %s" % (code, output))
    for mark in ("ERROR", "WARNING", "Sanitizer", "runtime error:"):
        check(mark not in output, "fast day: %s in the output: %s" % (mark, output))

    quarter = RUN_SECONDS / 4
    first = [kb for t, kb in samples if STARTUP_SECONDS <= t < quarter]
    last = [kb for t, kb in samples if t >= 3 * quarter]
    check(len(first) >= 5 and len(last) >= 5,
          "fast day: too few samples (%d, %d)" % (len(first), len(last)))
    if first and last:
        check(median(last) <= median(first) + MARGIN_KB,
              "fast day: resident size grew from %d kB to %d kB; samples %s"
              % (median(first), median(last), [(int(t), kb) for t, kb in samples]))
        print("resident median %d kB in the first quarter, %d kB in the last; %.1f s"
              % (median(first), median(last), real_seconds))
    run.done()


def test_day_on_private_display(bindir):
    server, display = start_xvfb()
    try:
        test_day_keeps_memory_flat(bindir, display)
    finally:
        server.send_signal(signal.SIGTERM)
        server.wait()


def main():
    batch.run_tests((test_day_on_private_display,))


if __name__ == "__main__":
    main()
