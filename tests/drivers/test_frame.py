"""The command line and run rules that NIVARO, ZANTEL and MIRTANO share:
usage texts, switches, name completion, the files, read errors, cleanup,
write errors, and a drum-sized metafile through each driver in seconds."""
import os
import re
import shutil
import struct
import time

import drivertest as t
from drivertest import vxg

BIN = t.parse_bin()
WORK = t.workdir()
DRIVERS = {name: os.path.join(BIN, name) for name in ('nivaro', 'zantel', 'mirtano', 'wendro')}
FRAME = ('nivaro', 'zantel', 'mirtano')
plot = vxg.opening() + vxg.move(1, 1) + vxg.draw(2, 2) + vxg.END
vxg.write(os.path.join(WORK, 'plot.vxg'), plot)


def run(name, *args):
    return t.run(DRIVERS[name], list(args), WORK)


# Usage: exit code 1, the port and cleanup as set before /?.
usage_heads = {'nivaro': b'PostScript .VXG file plotter - Win32 Version 2.11\n\nUsage: NIVARO ',
               'zantel': b'Laserjet .VXG file plotter - Win32 Version 2.10\n\nUsage: ZANTEL ',
               'mirtano': b'HPGL and HPGL/2 .VXG file plotter - Win32 Version 2.10\n\nUsage: MIRTANO '}
for name in FRAME:
    result = run(name, '/Pfile.pcl', '/c', '/T1', '/?')
    t.check(result.returncode == 1 and result.stdout.startswith(usage_heads[name]),
            '%s usage head' % name)
    t.check(b'may be a port or file. (file.pcl)\n' in result.stdout and b'(Yes)' in result.stdout,
            '%s usage shows the switches before it' % name)
    t.check(b'may be a port or file. (lpt1)\n' in run(name, '-?', '/Pfile.pcl').stdout,
            '%s usage before /P shows lpt1' % name)
    result = run(name, '/X', '/5', '/', '-')
    t.check(result.returncode == 1 and result.stdout == b'' and result.stderr == b'',
            '%s without input: exit 1, silent' % name)
# NIVARO's usage shows the line width it draws with when /L is not given.
shown = re.search(rb'\n   /Linches - Line width in inches, 0\.0=thinest possible\. \(([\d.]+)\)\n',
                  run('nivaro', '/?').stdout)
run('nivaro', 'plot', '/Pdefault_width.ps', '/T0')
with open(os.path.join(WORK, 'default_width.ps')) as f:
    drawn = re.search(r'\n([\d.]+) setlinewidth\n', f.read())
t.check(shown is not None and drawn is not None and shown.group(1) == b'0.002' and
        float(shown.group(1)) == float(drawn.group(1)),
        'nivaro usage shows the default line width: %s, drawn %s' %
        (shown and shown.group(1), drawn and drawn.group(1)))

# Warnings of /T and /M; unknown switches ignored silently.
result = run('zantel', 'plot', '/Pout.pcl', '/T7', '/M0', '/X', '/5')
t.check(result.returncode == 0 and result.stderr.startswith(
    b'\nWARNING: Value out of range: /T7\n         Assuming default, talk level 2.\n'
    b'\nWARNING: Invalid model type: /M0\n         Assuming default, III or later.\n'),
    'talk-level and model warnings: %r' % result.stderr[:200])
t.check(b'Delta compressed' in result.stdout, 'model 3 and talk level 2 after the warnings')

# Names: completion, the last plain argument wins, absolute paths are names.
vxg.write(os.path.join(WORK, 'b.vxg'), plot)
vxg.write(os.path.join(WORK, 'plot.dat'), plot)
for args, source in ((['a', 'b'], 'b.vxg'), (['plot.dat'], 'plot.dat'), (['plot'], 'plot.vxg')):
    result = run('nivaro', *(args + ['/Pout.ps']))
    t.check(result.returncode == 0 and
            ('Input from: %s\n' % os.path.join(WORK, source)).encode() in result.stdout,
            'input name for %s' % args)
temp = os.path.join(WORK, 'TEMP$.VXG')
vxg.write(temp, plot)
result = run('zantel', temp, '/P' + os.path.join(WORK, 'hard.pcl'), '/T0')
t.check(result.returncode == 0 and os.path.getsize(os.path.join(WORK, 'hard.pcl')) > 3000,
        'zantel started with an absolute TEMP$.VXG path')

# Files: missing input, bare /P, the default lpt1 never becomes a file,
# output equal to the input, unwritable output.
result = run('mirtano', 'missing', '/Pout.hpgl')
t.check(result.returncode == 1 and result.stderr.endswith(
    ('\nERROR: Unable to open %s for input!\n' % os.path.join(WORK, 'missing.vxg')).encode()),
    'missing input')
result = run('nivaro', 'plot', '/P')
t.check(result.returncode == 1 and b'\nERROR: Unable to open  for output!\n' in result.stderr,
        'bare /P')
no_printer = not any(os.path.exists(p) for p in ('/dev/usb/lp0', '/dev/lp0'))
for name in FRAME:
    result = run(name, 'plot', '/T0')
    t.check(not os.path.exists(os.path.join(WORK, 'lpt1')), '%s creates no file lpt1' % name)
    if no_printer:
        t.check(result.returncode == 1 and
                b'\nERROR: Unable to open lpt1 for output!\n' in result.stderr,
                '%s without a printer device' % name)
    result = run(name, 'plot', '/P./plot.vxg', '/C')
    t.check(result.returncode == 1 and b'same as input file' in result.stderr and
            os.path.getsize(os.path.join(WORK, 'plot.vxg')) == len(plot),
            '%s refuses the input as output' % name)
    if os.path.exists('/dev/full'):
        shutil.copy(os.path.join(WORK, 'plot.vxg'), os.path.join(WORK, 'keep.vxg'))
        result = run(name, 'keep', '/P/dev/full', '/C')
        t.check(result.returncode == 1 and b'ERROR: Write error on: /dev/full\n' in result.stderr
                and os.path.exists(os.path.join(WORK, 'keep.vxg')),
                '%s write error, input kept' % name)

# Cleanup after success only; the deletion lines at talk level 2.
for name in FRAME:
    vxg.write(os.path.join(WORK, 'gone.vxg'), plot)
    result = run(name, 'gone', '/Pgone.out', '/C')
    path = os.path.join(WORK, 'gone.vxg')
    t.check(result.returncode == 0 and not os.path.exists(path) and
            ('\nDeleting: %s\rDeleted:  %s\n' % (path, path)).encode() in result.stdout,
            '%s /C deletes after success' % name)

# Read errors and unknown tags; the output keeps what was written.
cut = vxg.opening() + vxg.move(1, 1) + vxg.draw(2, 2)
cases = [('cut', cut, b'\nERROR: Read error: ', b'\nERROR: Read error 1: '),
         ('cutpen', cut + vxg.draw(3, 3)[:5], b'\nERROR: Read error: ', b'\nERROR: Read error 5: '),
         ('tag7', cut + struct.pack('<hff', 7, 1, 1) + vxg.END,
          b'\nERROR: Unknown tag, input file out of sync: ',
          b'\nERROR: Unknown tag, input file out of sync: ')]
for stem, body, message, zantel_message in cases:
    for name in FRAME:
        source = vxg.write(os.path.join(WORK, stem + '.vxg'), body)
        result = run(name, stem, '/P%s.%s' % (stem, name), '/C', '/T0')
        want = zantel_message if name == 'zantel' else message
        t.check(result.returncode == 1 and result.stderr.startswith(want) and
                os.path.exists(source), '%s %s: %r' % (name, stem, result.stderr[:60]))
        written = os.path.getsize(os.path.join(WORK, '%s.%s' % (stem, name)))
        t.check(name == 'zantel' or written > 100, '%s %s keeps its output' % (name, stem))

# A drum-sized metafile: 500,000 short strokes through each driver in seconds.
strokes = [vxg.opening()]
for i in range(500000):
    x = (i % 5000) * 0.002
    y = 0.5 + (i // 5000) * 0.07
    strokes.append(struct.pack('<hff', 3 if i % 5000 == 0 else 2, x, y + 0.02 * ((i * 7) % 5)))
vxg.write(os.path.join(WORK, 'drum.vxg'), b''.join(strokes), vxg.END)
for name in DRIVERS:
    started = time.monotonic()
    args = ['drum', 'drum.out'] if name == 'wendro' else ['drum', '/Pdrum.out', '/T0']
    result = run(name, *args)
    seconds = time.monotonic() - started
    print('%s: drum metafile in %.2f s' % (name, seconds))
    t.check(result.returncode == 0 and seconds < 10, '%s drum speed %.2f s' % (name, seconds))

t.finish()
