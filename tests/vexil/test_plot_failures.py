"""The exit code of a drawing program whose plot could not be shown, printed
or queued: KORVEN, ROTAVEL and NESKAR /D end with exit code 1 when the
HARDCOPY command fails or cannot start (the plot is kept in the temporary
file and named), when the plot queue copy fails, when no temporary file can
be made or written (a full disk: one ERROR per plot, the cut file removed)
and when the plot window cannot be opened, and with 0 when every plot they
ended was printed or queued (or, in plot mode 1, shown). The SUDS fixture
comes from the independent struct writer (common/suds_writer.py); the
printed and kept plots are read back with struct.
Usage: test_plot_failures.py --bin DIR --program korven|rotavel|neskar"""
import argparse
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
from bin_unittest import refuse_sanitizer_report  # noqa: E402
from checks import FAILURES, check, limited_file_size  # noqa: E402
from suds_writer import (descrip_trace, long_station_id, samples, station_comp,  # noqa: E402
                         station_id, structure)

BEGIN = 1.0e9
RATE = 100.0
STATIONS = ('ABCD', 'EFGH')

# Per program: the arguments for a plot mode and how many plots a run ends.
PROGRAMS = {
    'korven': (lambda sud, mode: [sud, 'ABCD:Z', '/P%d' % mode], 1),
    'rotavel': (lambda sud, mode: [sud, 'ABCD', '/P%d' % mode], 1),
    'neskar': (lambda sud, mode: ['/D', '/P%d' % mode, sud], len(STATIONS)),
}

END_RECORD = struct.pack('<h', -32767)


def burst(n=3000, start=1000, length=600, amplitude=400, period=20):
    """Alternating +-10 background with a cosine burst: something to pick."""
    values = []
    for i in range(n):
        value = 10 if i % 2 == 0 else -10
        if start <= i < start + length:
            value += amplitude * math.cos(2 * math.pi * (i - start) / period)
        values.append(int(round(value)))
    return values


def fixture():
    """Two vertical traces, each with its StationComp."""
    data = b''
    for name in STATIONS:
        sid = station_id('XX', name, 'Z')
        lid = long_station_id('XX', name, 'Z')
        values = burst()
        data += structure(5, station_comp(sid, 45.0, 7.0, 100.0, lid))
        data += structure(7, descrip_trace(sid, BEGIN, 'i', len(values), RATE, -500.0, 500.0,
                                           long_id=lid), samples('i', values))
    return data


def script(path, text):
    with open(path, 'w') as f:
        f.write('#!/bin/sh\n' + text)
    os.chmod(path, 0o755)
    return path


def make_case_dir(root, name):
    """A directory with etc/, temp/, queue/, kept/ and the hardcopy scripts."""
    home = os.path.join(root, name.replace(' ', '_'))
    for sub in ('etc', 'temp', 'queue', 'kept'):
        os.makedirs(os.path.join(home, sub))
    kept = os.path.join(home, 'kept')
    calls = os.path.join(home, 'calls')
    # keep: copies each plot under the number of its call.
    keep = 'n=$(ls %s | wc -l)\ncp "$1" %s/plot$n.vxg\n' % (kept, kept)
    script(os.path.join(home, 'keep.sh'), keep)
    script(os.path.join(home, 'fail.sh'), 'exit 3\n')
    # The first call fails, the later ones keep their plot.
    script(os.path.join(home, 'first_fails.sh'),
           'if [ ! -e %s ]; then : > %s; exit 3; fi\n%s' % (calls, calls, keep))
    # The first call keeps its plot, the later ones fail.
    script(os.path.join(home, 'later_fail.sh'),
           'if [ -e %s ]; then exit 3; fi\n: > %s\n%s' % (calls, calls, keep))
    return home


# (case, plot mode, [2.X_VEXIL] HARDCOPY (a script name, a path, or None
# for the queue copy), TEMPDIR (None: temp/), PLOTQUEUE (None: queue/),
# environment, exit code by number of plots per run (1, 2), text that
# standard error holds).
CASES = [
    ('command succeeds', 3, 'keep.sh', None, None, {}, (0, 0), None),
    ('command fails', 3, 'fail.sh', None, None, {}, (1, 1),
     '\nERROR: Executing DOS command:\n\n   {home}/fail.sh \'{home}/temp/TEMP$'),
    ('command not found', 3, '/nonexistent/print', None, None, {}, (1, 1),
     '\nERROR: Executing DOS command:\n\n   /nonexistent/print '),
    ('interpreter missing', 3, 'keep.sh', None, None, {'COMSPEC': '/nonexistent/sh'}, (1, 1),
     '       Cannot locate /nonexistent/sh!\n'),
    ('no temporary file', 3, 'keep.sh', '/nonexistent/dir', None, {}, (1, 1),
     '\nERROR: Cannot open temporary file: /nonexistent/dir/TEMP$'),
    ('first plot fails', 3, 'first_fails.sh', None, None, {}, (1, 1), None),
    ('a later plot fails', 3, 'later_fail.sh', None, None, {}, (0, 1), None),
    ('screen and file, no display', 2, 'fail.sh', None, None, {}, (1, 1), 'Executing DOS command'),
    # Plot mode 1 writes no file: the command is never run; without a
    # display no window opens, and that fails the run.
    ('screen only', 1, 'fail.sh', None, None, {}, (1, 1), None),
]

# Plots that a run leaves in temp/ by number of plots per run: each one
# whose command ran and failed or did not start, or whose copy failed.
KEPT_PLOTS = {
    'command fails': lambda plots: plots,
    'command not found': lambda plots: plots,
    'interpreter missing': lambda plots: plots,
    'first plot fails': lambda plots: 1,
    'a later plot fails': lambda plots: plots - 1,
    'screen and file, no display': lambda plots: plots,
    'queue copy fails': lambda plots: plots,
}

# KORVEN alone can queue its plot instead ([KORVEN] HARDCOPY=D).
QUEUE_CASES = [
    ('queue copy succeeds', 3, None, None, None, {}, (0, 0), None),
    ('queue copy fails', 3, None, None, '{home}/no such queue', {}, (1, 1),
     '\nERROR: Executing DOS command:\n\n   COPY {home}/temp/TEMP$'),
]


def run_case(bin_dir, program, root, case):
    name, mode, hardcopy, temp_dir, queue, env_extra, codes, message = case
    arguments, plots = PROGRAMS[program]
    home = make_case_dir(root, name)
    sud = os.path.join(home, 'input.sud')
    original = fixture()
    with open(sud, 'wb') as f:
        f.write(original)
    vexil = ['TEMPDIR=%s' % (temp_dir or os.path.join(home, 'temp')),
             'PLOTQUEUE=%s' % (queue or os.path.join(home, 'queue')).format(home=home)]
    korven = 'HARDCOPY=D' if hardcopy is None else 'HARDCOPY=I'
    if hardcopy is not None:
        command = hardcopy if hardcopy.startswith('/') else os.path.join(home, hardcopy)
        vexil.append('HARDCOPY=%s' % command)
    with open(os.path.join(home, 'etc', 'quorvel.ini'), 'w') as f:
        f.write('[KORVEN]\n%s\n[2.X_VEXIL]\n%s\n' % (korven, '\n'.join(vexil)))
    env = {k: v for k, v in os.environ.items() if k not in ('DISPLAY', 'TMP', 'TMPDIR', 'COMSPEC')}
    env['SUDS_ETC'] = os.path.join(home, 'etc')
    env.update(env_extra)
    args = arguments(sud, mode)
    done = subprocess.run([os.path.join(bin_dir, program)] + args, cwd=home, env=env,
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    out, err = done.stdout.decode('latin-1'), done.stderr.decode('latin-1')
    refuse_sanitizer_report(program, args, err)
    label = '%s, %s' % (program, name)
    expected = codes[0] if plots == 1 else codes[1]
    check(done.returncode == expected,
          '%s: exit code %d, expected %d\n%s\n%s' % (label, done.returncode, expected, out[-400:], err))
    if message is not None:
        check(message.format(home=home) in err, '%s: message %r in %r' % (label, message, err))

    # Mode 1 and 2 want a window; none can open here.
    if mode in (1, 2):
        check(out.count('ERROR: CreateWindow() failed: cannot open display\n') == plots,
              '%s: window message %r' % (label, out))
    # A plot whose command ran and failed is kept whole and named.
    left = sorted(os.listdir(os.path.join(home, 'temp')))
    expected_left = KEPT_PLOTS.get(name, lambda plots: 0)(plots)
    check(len(left) == expected_left, '%s: %d plots kept in temp/: %s' % (label, expected_left, left))
    for plot in left:
        path = os.path.join(home, 'temp', plot)
        with open(path, 'rb') as f:
            check(f.read().endswith(END_RECORD), '%s: kept plot %s complete' % (label, plot))
        if hardcopy is not None and not env_extra:
            check('\n       the plot is kept in: %s\n' % path in err,
                  '%s: kept plot %s named in %r' % (label, plot, err))

    kept = sorted(os.listdir(os.path.join(home, 'kept')))
    for plot in kept:
        with open(os.path.join(home, 'kept', plot), 'rb') as f:
            check(f.read().endswith(END_RECORD), '%s: printed plot %s complete' % (label, plot))
    if hardcopy == 'keep.sh' and mode == 3 and not env_extra and temp_dir is None:
        check(len(kept) == plots, '%s: %d plots printed: %s' % (label, plots, kept))
    if program == 'neskar':
        # Picks are saved whatever became of the plots.
        with open(sud, 'rb') as f:
            check(f.read() != original and 'Saving phase data...\n' in out,
                  '%s: picks saved' % label)


def run_full_disk(bin_dir, program, root):
    """Every plot of a run (plot mode 3) meets a full disk, first part-way
    through its records (16384 bytes fit, less than any plot), then only at
    its end (all but its last byte fit). Each plot gets one ERROR naming its
    temporary file and the reason, its cut file is removed, no command runs,
    and the run ends with exit code 1; NESKAR saves its picks all the same
    (its SUDS file stays below either limit). The runs share one directory,
    since the plots show the input's path."""
    arguments, plots = PROGRAMS[program]
    home = make_case_dir(root, 'full disk')
    sud = os.path.join(home, 'input.sud')
    original = fixture()
    env = {k: v for k, v in os.environ.items() if k not in ('DISPLAY', 'TMP', 'TMPDIR', 'COMSPEC')}
    env['SUDS_ETC'] = os.path.join(home, 'etc')
    args = arguments(sud, 3)

    def run(hardcopy, limit):
        with open(sud, 'wb') as f:
            f.write(original)
        with open(os.path.join(home, 'etc', 'quorvel.ini'), 'w') as f:
            f.write('[KORVEN]\nHARDCOPY=I\n[2.X_VEXIL]\nTEMPDIR=%s\nHARDCOPY=%s\n'
                    % (os.path.join(home, 'temp'), os.path.join(home, hardcopy)))
        done = subprocess.run([os.path.join(bin_dir, program)] + args, cwd=home, env=env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=120,
                              preexec_fn=None if limit is None else limited_file_size(limit))
        return done.returncode, done.stdout.decode('latin-1'), done.stderr.decode('latin-1')

    # The plots show the time to the minute, and the strokes of its digits
    # change a plot's size: the runs that size the plots and those that fail
    # at one byte less than that size must fall within one minute.
    seconds_into_minute = time.time() % 60
    if seconds_into_minute > 40:
        time.sleep(60.5 - seconds_into_minute)
    run('keep.sh', None)
    sizes = [os.path.getsize(os.path.join(home, 'kept', name))
             for name in os.listdir(os.path.join(home, 'kept'))]
    check(len(sizes) == plots, '%s, full disk: %d plots printed to size them' % (program, plots))
    if len(sizes) != plots:
        return
    for limit in (16384, min(sizes) - 1):
        code, out, err = run('fail.sh', limit)
        refuse_sanitizer_report(program, args, err)
        label = '%s, full disk at %d bytes' % (program, limit)
        message = re.escape('\nERROR: Unable to write temporary file: %s/TEMP$'
                            % os.path.join(home, 'temp')) + r'\d+(_\d+)?\.VXG: File too large\n'
        check(code == 1, '%s: exit code %d' % (label, code))
        check(len(re.findall(message, err)) == plots and err.count('ERROR') == plots,
              '%s: one message per plot: %r' % (label, err))
        check(os.listdir(os.path.join(home, 'temp')) == [], '%s: cut files removed' % label)
        if program == 'neskar':
            with open(sud, 'rb') as f:
                check(f.read() != original and 'Saving phase data...\n' in out,
                      '%s: picks saved' % label)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bin', required=True)
    parser.add_argument('--program', required=True, choices=sorted(PROGRAMS))
    options = parser.parse_args()
    root = tempfile.mkdtemp(prefix='plot-failures-')
    try:
        cases = CASES + (QUEUE_CASES if options.program == 'korven' else [])
        for case in cases:
            run_case(options.bin, options.program, root, case)
        run_full_disk(options.bin, options.program, root)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print('%d failure(s)' % len(FAILURES))
    return 1 if FAILURES else 0


if __name__ == '__main__':
    sys.exit(main())
