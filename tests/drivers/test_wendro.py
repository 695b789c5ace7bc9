"""WENDRO program tests: the metafile's header and records read back here
byte by byte, libwmf's wmf2svg reads every output and finds the polylines,
and on metafiles laid out as the plotting library writes them it finds the
segments that ghostscript finds in NIVARO's PostScript."""
import os
import signal
import struct
import subprocess
import time

import drivertest as t
from drivertest import same_segments, vxg
from drivertest import wmf_polyline_points as polylines, wmf_records as records

BIN = t.parse_bin()
WENDRO = os.path.join(BIN, 'wendro')
WORK = t.workdir()


def header(data):
    return struct.unpack_from('<HHHIHIH', data, 0)


def convert(name, body, *args):
    source = vxg.write(os.path.join(WORK, name + '.vxg'), body)
    result = t.run(WENDRO, [source] + list(args), WORK)
    target = os.path.join(WORK, name + '.wmf')
    data = open(target, 'rb').read() if os.path.exists(target) else b''
    return result, data, target


def readable(path, lines_wanted):
    code, _, lines = t.wmf_polylines(path, path + '.svg')
    return code == 0 and len(lines) == lines_wanted


# The worked example: one line corner to corner, 128 bytes.
result, data, path = convert('diagonal', vxg.opening() + vxg.move(0, 0) + vxg.draw(10, 8) + vxg.END)
t.check(result.returncode == 0 and len(data) == 128, 'diagonal: 128 bytes, exit 0')
t.check(header(data) == (1, 9, 0x0300, 64, 2, 9, 0), 'diagonal header %s' % (header(data),))
t.check(polylines(data) == [[(0, 24000), (29999, 1)]], 'diagonal polyline')
t.check([f for f, _ in records(data)] == [0x0103, 0x020C, 0x020B, 0x02FA, 0x012D, 0x0325,
                                          0x02FA, 0x012D, 0x01F0, 0x0000], 'record order')
t.check(records(data)[3][1] == (0, 20, 0, 0, 0, 0) and
        records(data)[6][1] == (0, 0, 0, 0, 0x0200, 0x0022), 'pens')
t.check(result.stdout.decode() == 'Input filespec:  %s\nOutput filespec: %s\n' %
        (os.path.join(WORK, 'diagonal.vxg'), path), 'filespec lines')
t.check(readable(path, 1), 'wmf2svg reads the diagonal')

# An empty input has no first record: the read error, and no metafile.
open(os.path.join(WORK, 'nothing.vxg'), 'wb').close()
result = t.run(WENDRO, ['nothing'], WORK)
t.check(not os.path.exists(os.path.join(WORK, 'nothing.wmf')), 'empty: no metafile')
t.check(result.returncode == 1 and
        result.stdout.endswith(b'ERROR: Read error on file: nothing.vxg\n') and result.stderr == b'',
        'empty: read error, exit 1: %r %r' % (result.stdout, result.stderr))

# 40000 draws: 32767 points, then 7235 beginning with the last of the first.
points = [(i * 10.0 / 40000, (i % 7) * 1.0) for i in range(40001)]
result, data, path = convert('long', vxg.opening() + vxg.polyline(points) + vxg.END)
lines = polylines(data)
t.check([len(line) for line in lines] == [32767, 7235] and lines[0][-1] == lines[1][0],
        'split at 32767 points')
t.check(header(data)[5] == 2 * 32767 + 4 and header(data)[3] * 2 == len(data), 'long header')
t.check(readable(path, 2), 'wmf2svg reads the split polyline')

# A colour or line-type record ends the polyline; the draw after it starts
# a new one at the point the pen stands on. Relative records are drawn from
# the last point.
body = vxg.opening() + vxg.move(1, 1) + vxg.draw(2, 1) + vxg.colour(3) + vxg.draw(3, 1) + \
    vxg.line_type(2) + vxg.draw(4, 1) + vxg.pen(12, 1, 0) + vxg.pen(13, 0, 2) + \
    vxg.pen(12, -1, 0) + vxg.END
_, data, path = convert('breaks', body)
t.check(polylines(data) == [[(2999, 21001), (5999, 21001)], [(5999, 21001), (8999, 21001)],
                            [(8999, 21001), (11999, 21001), (14999, 21001)],
                            [(14999, 15001), (11999, 15001)]],
        'polylines: %s' % polylines(data))
t.check(readable(path, 4), 'wmf2svg reads the broken polylines')


# The same segments as NIVARO draws, on metafiles laid out as the plotting
# library writes them: a colour or line type changed between a move and a
# draw is written just before the draw, and after a new origin the moved
# window is written before the next record. Each fixture holds the page's
# frame, whose corners tie wmf2svg's picture to page inches.
FRAME = vxg.polyline([(0, 0), (10, 0), (10, 8), (0, 8), (0, 0)])


def wmf_segments(path):
    """wmf2svg's segments of a metafile in page inches (x right, y up)."""
    code, _, lines = t.wmf_polylines(path, path + '.svg')
    points = [p for line in lines for p in line]
    if code != 0 or not points:
        return code, []
    low_x, high_x = min(p[0] for p in points), max(p[0] for p in points)
    low_y, high_y = min(p[1] for p in points), max(p[1] for p in points)

    def page(p):
        return ((p[0] - low_x) / (high_x - low_x) * 10, (high_y - p[1]) / (high_y - low_y) * 8)
    return code, [(page(a), page(b)) for line in lines for a, b in zip(line, line[1:])]


library_cases = [
    ('colour between move and draw', FRAME + vxg.move(1, 1) + vxg.colour(4) + vxg.draw(4, 3) +
     vxg.draw(6, 3)),
    ('line type and colour between draws', FRAME + vxg.move(2, 6) + vxg.line_type(3) +
     vxg.draw(8, 6) + vxg.colour(2) + vxg.draw(8, 2)),
    ('new origin, then the moved window', FRAME + vxg.move(1, 1) + vxg.draw(2, 2) +
     vxg.pen(-3, 5, 4) + vxg.window(-5, -4, 5, 4) + vxg.draw(1, 1) + vxg.draw(2, 3)),
    ('new origin moved by the driver alone', FRAME + vxg.pen(-3, 5, 4) + vxg.draw(1, 1) +
     vxg.draw(2, 3)),
    ('new origins of -2, -13 and -12', FRAME + vxg.move(1, 1) + vxg.pen(-2, 3, 2) +
     vxg.window(-3, -2, 7, 6) + vxg.pen(-13, 1, 1) + vxg.window(-4, -3, 6, 5) + vxg.colour(3) +
     vxg.draw(2, 2) + vxg.pen(-12, 1, -1) + vxg.window(-7, -4, 3, 4) + vxg.pen(12, 1, 0)),
    ('draw before any move', vxg.draw(3, 2) + vxg.draw(6, 6) + FRAME),
]
NIVARO = os.path.join(BIN, 'nivaro')
for index, (what, records_) in enumerate(library_cases):
    name = 'library%d' % index
    result, _, path = convert(name, vxg.opening() + records_ + vxg.END)
    ps_path = os.path.join(WORK, name + '.ps')
    ps_result = t.run(NIVARO, [os.path.join(WORK, name + '.vxg'), '/P' + ps_path, '/T0'], WORK)
    gs_code, theirs = t.gs_segments(ps_path)
    code, mine = wmf_segments(path)
    t.check(result.returncode == 0 and result.stdout.count(b'ERROR') == 0, '%s: exit 0' % what)
    t.check(ps_result.returncode == 0 and gs_code == 0 and code == 0 and len(theirs) > 4,
            '%s: both outputs read' % what)
    t.check(same_segments(mine, theirs), '%s: wmf2svg %s, ghostscript %s' % (what, mine, theirs))

# The same on a metafile that the plotting library itself writes (the test
# program of its scenes, when it is built): a colour between a move and a
# draw, then a new origin and draws from it.
SCENE = os.path.join(BIN, 'vexil_scene')
if os.path.exists(SCENE):
    queue = os.path.join(WORK, 'scene_queue')
    os.makedirs(queue, exist_ok=True)
    with open(os.path.join(queue, 'vexil.ini'), 'w') as ini:
        ini.write('[2.X_VEXIL]\nPLOTQUEUE=%s\nTEMPDIR=%s\n' % (queue, queue))
    scene = subprocess.run([SCENE, 'colour_and_origin'], cwd=queue, capture_output=True,
                           timeout=60)
    written = os.path.join(queue, 'plot0000.vxg')
    t.check(scene.returncode == 0 and os.path.exists(written), 'library wrote the scene')
    if os.path.exists(written):
        path = os.path.join(queue, 'scene.wmf')
        result = t.run(WENDRO, [written, path], WORK)
        ps_path = os.path.join(queue, 'scene.ps')
        ps_result = t.run(NIVARO, [written, '/P' + ps_path, '/T0'], WORK)
        gs_code, theirs = t.gs_segments(ps_path)
        code, mine = wmf_segments(path)
        t.check(result.returncode == 0 and ps_result.returncode == 0 and gs_code == 0 and
                code == 0 and len(theirs) == 8, 'library scene: both outputs read, %d segments'
                % len(theirs))
        t.check(same_segments(mine, theirs), 'library scene: wmf2svg %s, ghostscript %s'
                % (mine, theirs))

# A record that stops the conversion ends with exit code 1; the metafile is
# finished with what came before it. A metafile that ends before its end
# record (a plot whose writing failed part-way) is such a record too, as
# the printer drivers, here NIVARO, also fail on it.
READ_ERROR = b'ERROR: Read error on file: '
stop_cases = [
    ('tag 7', vxg.pen(7, 3, 3) + vxg.END, b'ERROR: Unrecognized Vexil tag: 7, in file: '),
    ('tag -32000', vxg.window(0, 0, 10, 8, tag=-32000) + vxg.END,
     b'ERROR: Unrecognized Vexil tag: -32000, in file: '),
    ('tag -32001', struct.pack('<hh', -32001, 3) + vxg.END,
     b'ERROR: Unrecognized Vexil tag: -32001, in file: '),
    ('cut pen payload', vxg.draw(3, 3)[:6], READ_ERROR),
    ('cut window payload', vxg.window(0, 0, 5, 5)[:9], READ_ERROR),
    ('cut colour payload', vxg.colour(3)[:3], READ_ERROR),
    ('cut tag', vxg.END[:1], READ_ERROR),
    ('no end record', b'', READ_ERROR),
]
for index, (what, tail, message) in enumerate(stop_cases):
    body = vxg.opening() + vxg.move(1, 1) + vxg.draw(2, 2) + tail
    result, data, path = convert('stop%d' % index, body)
    t.check(result.returncode == 1 and result.stdout.endswith(message + path[:-4].encode() +
                                                              b'.vxg\n') and
            result.stderr == b'', '%s: exit %d, %r %r' % (what, result.returncode,
                                                          result.stdout[-80:], result.stderr))
    t.check(polylines(data) == [[(2999, 21001), (5999, 18001)]] and
            header(data)[3] * 2 == len(data) and readable(path, 1),
            '%s: metafile finished before the record' % what)
    if message == READ_ERROR:
        nivaro = t.run(NIVARO, [path[:-4] + '.vxg', '/Pnul', '/T0'], WORK)
        t.check(nivaro.returncode == 1 and b'Read error' in nivaro.stderr,
                '%s: NIVARO fails on it too: %r' % (what, nivaro.stderr))

# Pen width, names, switches.
_, data, _ = convert('wide', vxg.opening() + vxg.END, '-W300')
t.check(records(data)[3][1][1] == 44, '-W300 gives 44')
os.makedirs(os.path.join(WORK, 'plots.d'), exist_ok=True)
vxg.write(os.path.join(WORK, 'plots.d', 'plot.vxg'), vxg.opening() + vxg.END)
cases = [(['plots.d/plot'], 'plots.d/plot.wmf'), (['plots.d/plot.vxg', 'out'], 'out.wmf'),
         (['plots.d/plot', 'plots.d/named.emf'], 'plots.d/named.emf')]
for args, made in cases:
    result = t.run(WENDRO, args, WORK)
    t.check(result.returncode == 0 and os.path.exists(os.path.join(WORK, made)),
            'names %s give %s' % (args, made))
result = t.run(WENDRO, ['-X', 'plots.d/plot', 'a.wmf', 'third'], WORK)
t.check(b'Unrecognized switch: -X\n' in result.stdout and
        b'Unrecognized argument: third\n' in result.stdout and result.returncode == 0,
        'unknown switch and third argument reported')
for args in (['?'], ['-?'], []):
    result = t.run(WENDRO, args, WORK)
    t.check(result.returncode == 1, 'exit code 1 for %s' % args)
t.check(t.run(WENDRO, ['?'], WORK).stdout.startswith(b'WENDRO - Win32 Version 2.10\n\nUsage: '),
        'usage text')
t.check(t.run(WENDRO, [], WORK).stdout == b'ERROR: No input file specified!\n', 'no input')

# Failures: missing input, output equal to the input, unwritable output,
# a read error (a directory as input: no first record, so no output).
result = t.run(WENDRO, ['missing'], WORK)
t.check(result.returncode == 1 and b'ERROR: Unable to open file: missing.vxg\n' in result.stdout
        and b'Reason: ' in result.stderr, 'missing input')
result = t.run(WENDRO, ['plots.d/plot.vxg', 'plots.d/plot.vxg'], WORK)
t.check(result.returncode == 1 and b'same as input file' in result.stdout and
        os.path.getsize(os.path.join(WORK, 'plots.d', 'plot.vxg')) == 28, 'output is input')
if os.path.exists('/dev/full'):
    os.symlink('/dev/full', os.path.join(WORK, 'full.wmf'))
    result = t.run(WENDRO, ['plots.d/plot', 'full.wmf'], WORK)
    t.check(result.returncode == 1 and b'ERROR: Write error on file: full.wmf\n' in result.stdout,
            'write error')
os.makedirs(os.path.join(WORK, 'dir.vxg'), exist_ok=True)
result = t.run(WENDRO, ['dir.vxg', 'fromdir.wmf'], WORK)
t.check(result.returncode == 1 and b'ERROR: Read error on file: dir.vxg\n' in result.stdout and
        not os.path.exists(os.path.join(WORK, 'fromdir.wmf')), 'read error, no output')

# SIGTERM while reading from a pipe: the metafile is finished, exit code 1.
fifo = os.path.join(WORK, 'pipe.vxg')
os.mkfifo(fifo)
process = subprocess.Popen([WENDRO, fifo, 'piped.wmf'], cwd=WORK, stdout=subprocess.PIPE)
with open(fifo, 'wb') as writer:
    writer.write(vxg.opening() + vxg.move(1, 1) + vxg.draw(9, 7))
    writer.flush()
    time.sleep(0.5)
    process.send_signal(signal.SIGTERM)
    time.sleep(0.2)
    writer.write(vxg.draw(9, 1))
process.communicate(timeout=30)
data = open(os.path.join(WORK, 'piped.wmf'), 'rb').read()
t.check(process.returncode == 1, 'SIGTERM ends with exit code 1')
t.check(header(data)[3] * 2 == len(data) and header(data)[4] == 2 and len(polylines(data)) == 1,
        'SIGTERM finishes the metafile')
t.check(readable(os.path.join(WORK, 'piped.wmf'), 1), 'wmf2svg reads the interrupted metafile')

t.finish()
