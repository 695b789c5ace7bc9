"""Full-day drum sheet benchmark, run by hand (not part of the test suite):

    /usr/bin/python3 tests/rotavel/bench_full_day.py --bin <build>/bin

One trace of 24 hours at 100 samples per second (8,640,000 samples, the
default sheet of 96 rows of 15 minutes) is drawn into a plot file, rendered
by ZANTEL, sent through the HARDCOPY command, and shown in a window under a
private Xvfb (drawing, one replay of the display list, then a key). Prints
wall time and peak memory of each step.
"""
import argparse
import glob
import math
import os
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
import suds_writer as sw  # noqa: E402
import xwindow  # noqa: E402

DAY_START = 1055721600.0
RATE = 100.0
SAMPLES = 8640000


def write_day(path):
    sid = sw.station_id('CI', 'ABCD', 'Z')
    body = sw.descrip_trace(sid, DAY_START, 'i', SAMPLES, RATE, -30000.0, 30000.0,
                            long_id=sw.long_station_id('CI', 'ABCD', 'HHZ'))
    with open(path, 'wb') as f:
        f.write(sw.tag(7, 96, 2 * SAMPLES) + bytes(body))
        block = 86400
        for start in range(0, SAMPLES, block):
            values = [int(3000 * math.sin(k / 9.0) + 500 * math.sin(k / 1234.5))
                      for k in range(start, start + block)]
            f.write(struct.pack('<%dh' % block, *values))


def measured(args, env, cwd, stdin=subprocess.DEVNULL, after_start=None):
    """Runs args under /usr/bin/time, whose fresh child does not inherit
    this script's memory; returns (seconds, peak resident kB, exit code)."""
    peak_file = os.path.join(cwd, 'peak.txt')
    begin = time.monotonic()
    process = subprocess.Popen(['/usr/bin/time', '-q', '-o', peak_file, '-f', '%M'] + args, env=env,
                               cwd=cwd, stdin=stdin, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    if after_start is not None:
        after_start(process)
    err = process.stderr.read().decode('latin-1')
    process.wait()
    seconds = time.monotonic() - begin
    if err.strip():
        print('   stderr:', err.strip()[:300])
    with open(peak_file) as f:
        peak = int(f.read().split()[-1])
    return seconds, peak, process.returncode


def press_key_when_shown(display):
    """Sends a key on the program's standard input once its window exists."""
    def action(process):
        deadline = time.monotonic() + 300
        while time.monotonic() < deadline:
            found = subprocess.run(['xwininfo', '-display', display, '-name', 'Rotavel'],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if found.returncode == 0:
                break
            time.sleep(0.05)
        process.stdin.write(b'q')
        process.stdin.close()
    return action


def report(what, result):
    seconds, kilobytes, code = result
    print('%-44s %7.2f s %8d kB  exit %d' % (what, seconds, kilobytes, code))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bin', required=True)
    bin_dir = os.path.abspath(parser.parse_args().bin)
    rotavel = os.path.join(bin_dir, 'rotavel')
    with tempfile.TemporaryDirectory() as work:
        etc = os.path.join(work, 'etc')
        plots = os.path.join(work, 'plots')
        for sub in (etc, plots):
            os.mkdir(sub)
        sud = os.path.join(work, 'day.sud')
        write_day(sud)
        print('input: %d samples, %d bytes' % (SAMPLES, os.path.getsize(sud)))
        env = dict(os.environ, SUDS_ETC=etc)
        env.pop('DISPLAY', None)
        ini = os.path.join(etc, 'quorvel.ini')

        with open(ini, 'w') as f:
            f.write('[2.X_VEXIL]\nTEMPDIR=%s\nHARDCOPY=cp -t %s\n' % (work, plots))
        report('plot file (mode 3)', measured([rotavel, sud, 'ABCD', '/P3'], env, work))
        # The copy keeps the temporary file's name, TEMP$ and the process id.
        vxg, = glob.glob(os.path.join(glob.escape(plots), 'TEMP$*.VXG'))
        size = os.path.getsize(vxg)
        print('   metafile: %d bytes, about %d pen records' % (size, size // 10))
        report('ZANTEL rendering of the metafile',
               measured([os.path.join(bin_dir, 'zantel'), vxg, '/T0',
                         '/P' + os.path.join(work, 'day.pcl')], env, work))
        print('   PCL: %d bytes' % os.path.getsize(os.path.join(work, 'day.pcl')))

        with open(ini, 'w') as f:
            f.write('[2.X_VEXIL]\nTEMPDIR=%s\nHARDCOPY=zantel /T0 /P%s\n'
                    % (work, os.path.join(work, 'hardcopy.pcl')))
        report('plot file through HARDCOPY zantel (mode 3)',
               measured([rotavel, sud, 'ABCD', '/P3'], env, work))

        report('every sample, /X (mode 3)', measured([rotavel, sud, 'ABCD', '/P3', '/X'], env, work))

        server, display = xwindow.start_xvfb()
        try:
            shown = dict(env, DISPLAY=display)
            report('window and replay under Xvfb (mode 1)',
                   measured([rotavel, sud, 'ABCD', '/P1'], shown, work, stdin=subprocess.PIPE,
                            after_start=press_key_when_shown(display)))
            report('window, replay and HARDCOPY (mode 2)',
                   measured([rotavel, sud, 'ABCD', '/P2'], shown, work, stdin=subprocess.PIPE,
                            after_start=press_key_when_shown(display)))
        finally:
            server.terminate()
            server.wait()


if __name__ == '__main__':
    main()
