#!/usr/bin/python3
"""TALMIR unattended under Xvfb: printouts dropped by rename are taken within
two seconds, H writes a hardcopy and the map comes back, P purges, ESC and
SIGTERM end the run with exit code 0 and the database saved, a SIGKILL
loses no event taken nor brings back one purged, and a misdated printout
(its year in the future) makes no other event old. Keys arrive through a
pseudo-terminal, as from the console of the wall screen.
"""
import os
import pty
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import talmir_batch_test as batch  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
from checks import check  # noqa: E402


def start(run):
    """Starts the display with a pseudo-terminal as its console; the keys go
    to process.keys, the terminal's other end."""
    env = dict(os.environ)
    env.pop("SUDS_ETC", None)
    out = open(os.path.join(run.dir, "out.txt"), "w")
    keys, console = pty.openpty()
    process = subprocess.Popen([run.talmir], cwd=run.dir, env=env, stdin=console,
                               stdout=out, stderr=subprocess.STDOUT)
    os.close(console)
    process.keys = keys
    time.sleep(1.5)
    return process


def drop_by_rename(run, name, text):
    staging = os.path.join(run.dir, name + ".part")
    with open(staging, "w") as f:
        f.write(text)
    os.rename(staging, os.path.join(run.events, name))


def wait_end(process):
    """The exit code, or None (and the process killed) after ten seconds."""
    try:
        return process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        return None
    finally:
        os.close(process.keys)


def send(process, key):
    os.write(process.keys, key)


def test_keys_and_intake(bindir):
    run = batch.Run(bindir, {"OLDEST_EVENT": "1", "PURGE_INTERVAL": "0"})
    with open(os.path.join(run.dir, "talmir.evn"), "w") as f:
        f.write("10 = Date Format (10 = DOY, 4 = Month/Day)\n")
        f.write(batch.evn_line(10, 2020, 1, 1, 0, 0, 0.0, 45.0, -120.0, 5.0, 2.0) + "\n")
    process = start(run)
    check(process.poll() is None, "display: ended at start")
    drop_by_rename(run, "new.prt", batch.prt_printout(
        [(2024, 6, 15, 14, 30, 12.5, 45, 30.0, 120, 15.0, 10.0, 3.0)], west=True))
    began = time.monotonic()
    taken = batch.wait_for(lambda: os.listdir(run.events) == [], 2.0)
    check(taken, "display: printout not taken within two seconds (%.1f s)" % (time.monotonic() - began))

    send(process, b"h")
    check(batch.wait_for(lambda: os.path.exists(run.kept), 10.0), "display: no hardcopy after H")
    time.sleep(0.5)
    check(process.poll() is None, "display: ended after H")

    send(process, b"p")   # the 2020 event is years older than the newest
    time.sleep(0.5)
    send(process, b"\x1b")
    code = wait_end(process)
    check(code == 0, "display: ESC exit code %s" % code)
    lines = run.database()
    check(lines is not None and len(lines) == 2 and lines[1].startswith("24*167+14:30:12.500"),
          "display: database after ESC %s" % lines)
    run.done()


def test_sigterm_saves(bindir):
    run = batch.Run(bindir, {})
    process = start(run)
    drop_by_rename(run, "a.prt", batch.prt_printout(
        [(2024, 6, 15, 14, 30, 12.5, 45, 30.0, 120, 15.0, 10.0, 3.0)]))
    batch.wait_for(lambda: os.listdir(run.events) == [], 2.0)
    process.send_signal(signal.SIGTERM)
    code = wait_end(process)
    check(code == 0, "SIGTERM: exit code %s" % code)
    lines = run.database()
    check(lines is not None and len(lines) == 2, "SIGTERM: database %s" % lines)
    run.done()


def test_endless_purge_interval(bindir):
    # A PURGE_INTERVAL too long to come in any run never purges.
    run = batch.Run(bindir, {"OLDEST_EVENT": "1", "PURGE_INTERVAL": "1E300"})
    lines = ["10 = Date Format (10 = DOY, 4 = Month/Day)",
             batch.evn_line(10, 2024, 1, 1, 0, 0, 0.0, 45.0, -120.0, 5.0, 2.0),
             batch.evn_line(10, 2020, 1, 1, 0, 0, 0.0, 45.0, -120.0, 5.0, 2.0)]
    with open(os.path.join(run.dir, "talmir.evn"), "w") as f:
        f.write("\n".join(lines) + "\n")
    process = start(run)
    process.send_signal(signal.SIGTERM)
    code = wait_end(process)
    check(code == 0 and run.database() == lines, "endless purge interval: %s %s" % (code, run.database()))
    run.done()


def test_sigkill_keeps_events(bindir):
    # Killed without warning: the event taken, and later the purge, are in
    # talmir.evn already.
    run = batch.Run(bindir, {"OLDEST_EVENT": "1", "PURGE_INTERVAL": "0"})
    with open(os.path.join(run.dir, "talmir.evn"), "w") as f:
        f.write("10 = Date Format (10 = DOY, 4 = Month/Day)\n")
        f.write(batch.evn_line(10, 2020, 1, 1, 0, 0, 0.0, 45.0, -120.0, 5.0, 2.0) + "\n")
    new_line = batch.evn_line(10, 2024, 6, 15, 14, 30, 12.5, 45.5, -120.25, 10.0, 3.0)
    process = start(run)
    drop_by_rename(run, "a.prt", batch.prt_printout(
        [(2024, 6, 15, 14, 30, 12.5, 45, 30.0, 120, 15.0, 10.0, 3.0)], west=True))
    check(batch.wait_for(lambda: run.database() is not None and len(run.database()) == 3, 2.0),
          "SIGKILL: event not saved when taken %s" % run.database())
    send(process, b"p")
    check(batch.wait_for(lambda: run.database() is not None and len(run.database()) == 2, 2.0),
          "SIGKILL: purge not saved %s" % run.database())
    process.kill()
    wait_end(process)
    check(run.database() is not None and run.database()[1:] == [new_line],
          "SIGKILL: database %s" % run.database())
    check(not os.path.exists(os.path.join(run.dir, "talmir.evn.tmp")), "SIGKILL: temporary file left")
    run.done()


def test_misdated_printout_purges_nothing(bindir):
    # A printout whose year reads 69 (2069) among 100 events of 2024: the
    # purge counts from the newest event not after the clock, so all 101
    # stay; the misdated one is named once.
    run = batch.Run(bindir, {"PURGE_INTERVAL": "0"})
    stored = [batch.evn_line(10, 2024, 6, 15 + i // 48, (i // 2) % 24, 30 * (i % 2), 0.0,
                             45.0, -120.0, 5.0, 2.0) for i in reversed(range(100))]
    with open(os.path.join(run.dir, "talmir.evn"), "w") as f:
        f.write("10 = Date Format (10 = DOY, 4 = Month/Day)\n" + "\n".join(stored) + "\n")
    process = start(run)
    drop_by_rename(run, "future.prt", batch.prt_printout(
        [(2069, 6, 15, 14, 30, 12.5, 45, 30.0, 120, 15.0, 10.0, 3.0)], west=True))
    check(batch.wait_for(lambda: os.listdir(run.events) == [], 2.0), "misdated: printout not taken")
    send(process, b"p")
    time.sleep(0.5)
    send(process, b"\x1b")
    code = wait_end(process)
    lines = run.database()
    check(code == 0 and lines is not None and len(lines) == 102 and
          lines[1].startswith("69*166+14:30:12.500") and lines[2:] == stored,
          "misdated: exit code %s, database %s" % (code, lines and lines[:3]))
    with open(os.path.join(run.dir, "out.txt")) as f:
        out = f.read()
    warning = ("WARNING: Event dated after the clock (69*166+14:30:12.500) in printout: %s\n"
               % os.path.join(run.events, "future.prt"))
    check(out.count(warning) == 1, "misdated: warning %r" % out[-400:])
    run.done()


def main():
    batch.run_tests((test_keys_and_intake, test_sigterm_saves, test_sigkill_keeps_events,
                     test_endless_purge_interval, test_misdated_printout_purges_nothing),
                    on_display=True)


if __name__ == "__main__":
    main()
