"""The four metafile drivers given an input that is no plot metafile (the two
names swapped, a SUDS file, an empty or cut file): the first record is read
before the output is opened, so the run ends with the input's own error,
exit code 1, and the output file is neither created nor changed and a
printer device is not opened. A plot that holds only its end record is
still converted, and what each driver makes of it is read by an independent
reader (ghostscript, hp2xx)."""
import os
import shutil
import struct
import subprocess
import sys

import drivertest as t
from drivertest import vxg

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
from suds_writer import comment, structure  # noqa: E402

BIN = t.parse_bin()
WORK = t.workdir()
DRIVERS = ('nivaro', 'zantel', 'mirtano', 'wendro')
FRAME = DRIVERS[:3]


def path(name):
    return os.path.join(WORK, name)


def run(name, *args):
    return t.run(os.path.join(BIN, name), list(args), WORK)


def convert(name, source, target):
    """Runs a driver from source to target, each driver in its own form."""
    if name == 'wendro':
        return run(name, source, target)
    return run(name, '/P' + target, source)


def read(name):
    with open(path(name), 'rb') as f:
        return f.read()


# A real plot, and what each driver makes of it: the outputs the swapped
# pair would destroy.
PLOT = vxg.common_fixture()
vxg.write(path('plot.vxg'), PLOT)
for name in DRIVERS:
    result = convert(name, 'plot.vxg', 'good.' + name)
    t.check(result.returncode == 0, '%s converts the fixture' % name)
WMF = read('good.wendro')
TEXT = b'COMMENT\n'
SUDS = structure(20, comment(TEXT), TEXT)

# Inputs that are no plot metafile, each with its message from NIVARO and
# MIRTANO, from ZANTEL, and from WENDRO (on standard output), before the name.
tag_of = {'wmf': struct.unpack_from('<h', WMF)[0], 'sud': struct.unpack_from('<h', SUDS)[0]}
UNKNOWN = b'\nERROR: Unknown tag, input file out of sync: '
bad_inputs = [
    ('good.wmf', WMF, UNKNOWN, UNKNOWN,
     b'ERROR: Unrecognized Vexil tag: %d, in file: ' % tag_of['wmf']),
    ('in.sud', SUDS, UNKNOWN, UNKNOWN,
     b'ERROR: Unrecognized Vexil tag: %d, in file: ' % tag_of['sud']),
    ('empty.vxg', b'', b'\nERROR: Read error: ', b'\nERROR: Read error 1: ',
     b'ERROR: Read error on file: '),
    ('cut.vxg', vxg.window(0, 0, 10, 8)[:9], b'\nERROR: Read error: ',
     b'\nERROR: Read error 2: ', b'ERROR: Read error on file: '),
]
for source, body, message, zantel_message, wendro_message in bad_inputs:
    for name in DRIVERS:
        vxg.write(path(source), body)
        kept = 'kept.' + name
        shutil.copy(path('good.' + name), path(kept))
        # The swapped pair, and an output that did not exist.
        for target, before in ((kept, read(kept)), ('new.' + name, None)):
            result = convert(name, source, target)
            # WENDRO names the input as given, the others by its full path.
            if name == 'wendro':
                stream, want = result.stdout, wendro_message + source.encode()
            else:
                stream = result.stderr
                want = (zantel_message if name == 'zantel' else message) + path(source).encode()
            after = read(target) if os.path.exists(path(target)) else None
            t.check(result.returncode == 1 and stream.endswith(want + b'\n'),
                    '%s %s -> %s: exit %d, %r' % (name, source, target, result.returncode,
                                                  stream[-120:]))
            t.check(after == before, '%s %s -> %s: output %s' % (
                name, source, target, 'changed' if before else 'created'))
            t.check(read(source) == body, '%s %s: input kept' % (name, source))

# The output named as a printer device: the input's error comes before the
# device is opened (no printer here: "Unable to open lpt1" came first), and
# /dev/null behind "nul" is not opened at all.
if not any(os.path.exists(p) for p in ('/dev/usb/lp0', '/dev/lp0')):
    for name in FRAME:
        result = run(name, '/Plpt1', '/T0', 'in.sud')
        t.check(result.returncode == 1 and result.stderr.startswith(UNKNOWN) and
                b'Unable to open' not in result.stderr and not os.path.exists(path('lpt1')),
                '%s in.sud to lpt1: the input refused first: %r' % (name, result.stderr))


def opened_for_writing(args):
    """Paths the command opened for writing (strace), or None without strace."""
    log = path('strace.log')
    if os.path.exists(log):
        os.remove(log)
    try:
        traced = subprocess.run(['strace', '-f', '-qq', '-e', 'trace=open,openat', '-o', log] +
                                args, cwd=WORK, capture_output=True, timeout=60)
    except (OSError, subprocess.TimeoutExpired):
        return None
    if not os.path.exists(log) or b'PTRACE' in traced.stderr:
        return None
    with open(log) as f:
        lines = [line for line in f if '"' in line]
    # Without a single open traced (not even of the input), tracing failed.
    if not lines:
        return None
    return [line.split('"')[1] for line in lines if 'O_WRONLY' in line or 'O_RDWR' in line]


for name in FRAME:
    good = opened_for_writing([os.path.join(BIN, name), '/Pnul', '/T0', 'plot.vxg'])
    bad = opened_for_writing([os.path.join(BIN, name), '/Pnul', '/T0', 'in.sud'])
    if good is None or bad is None:
        print('strace cannot run here: %s device not traced' % name)
        continue
    t.check('/dev/null' in good and '/dev/null' not in bad,
            '%s opens nul for a plot only: %s, %s' % (name, good, bad))

# A plot of its end record alone is a plot: each driver still writes its
# empty page, as the independent readers confirm.
vxg.write(path('end.vxg'), vxg.END)
for name in DRIVERS:
    result = convert(name, 'end.vxg', 'end.' + name)
    t.check(result.returncode == 0 and os.path.exists(path('end.' + name)),
            '%s converts the end record alone' % name)
code, _, _ = t.gs_bbox(path('end.nivaro'))
t.check(code == 0, 'ghostscript reads the empty page')
hp2xx = subprocess.run(['hp2xx', '-q', '-m', 'pbm', '-f', path('end.pbm'), path('end.mirtano')],
                       capture_output=True, timeout=60)
t.check(hp2xx.returncode == 0, 'hp2xx reads the empty plot: %r' % hp2xx.stderr[-200:])
# (wmf2svg refuses a metafile without a drawing: its header is read here.)
data = read('end.wendro')
t.check(len(data) == 112 and struct.unpack_from('<HHHI', data)[3] == 56,
        'the empty metafile: 112 bytes')

t.finish()
