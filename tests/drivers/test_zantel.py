"""ZANTEL program tests. The PCL output is read back by a test-side decoder
(itself checked against netpbm's pbmtolj) into a 3000 x 2400 bitmap whose
dots are compared with dots worked out here from the rasteriser's rules."""
import os
import subprocess

import drivertest as t
from drivertest import vxg

BIN = t.parse_bin()
ZANTEL = os.path.join(BIN, 'zantel')
WORK = t.workdir()


def render(name, body, *switches):
    source = vxg.write(os.path.join(WORK, name + '.vxg'), body)
    target = os.path.join(WORK, name + '.pcl')
    result = t.run(ZANTEL, [source, '/P' + target] + list(switches), WORK)
    if not os.path.exists(target):   # the first record was refused
        return result, None
    with open(target, 'rb') as f:
        data = f.read()
    return result, data


def bitmap(data):
    rows, methods = t.decode_pcl_rows(data, 300)
    return rows, methods


def reference_line(x0, y0, x1, y1):
    """Dots of one line by the 16.16 stepping rules, end point excluded."""
    dx, dy = x1 - x0, y1 - y0
    n = max(abs(dx), abs(dy))
    if abs(dx) > abs(dy):
        ix, iy = (65536 if dx > 0 else -65536), int(dy * 65536 / n)
    else:
        iy, ix = (65536 if dy > 0 else -65536), int(dx * 65536 / n)
    x, y = x0 * 65536, y0 * 65536
    found = []
    for _ in range(n):
        found.append((x >> 16, y >> 16))
        x += ix
        y += iy
    return found


# The decoder agrees with pbmtolj's packbits and delta encodings of a line
# drawing, so it can be trusted on ZANTEL's output. Every row holds a dot:
# pbmtolj sends a blank row as a zero-length transfer, which under delta
# compression a printer takes as a repeat of the seed row.
lines = []
for r in range(64):
    row = bytearray(300)
    row[r % 300] = 0x80
    row[40:40 + r] = b'\x11' * r
    if r % 7 == 0:
        row[295] = 3
    lines.append(bytes(row))
pbm = os.path.join(WORK, 'oracle.pbm')
t.write_pbm(pbm, 2400, lines)
for option in ('-packbits', '-delta', '-compress'):
    encoded = subprocess.run(['pbmtolj', option, '-resolution', '300', pbm],
                             capture_output=True, check=True).stdout
    decoded, _ = t.decode_pcl_rows(encoded, 300)
    t.check(decoded == lines, 'test decoder reads pbmtolj %s' % option)

# The diagonal of the default window: 2999 dots, rows 0 to 2998.
diagonal = vxg.opening() + vxg.move(0, 0) + vxg.draw(10, 8) + vxg.END
result, data = render('diagonal', diagonal, '/M1', '/T2')
t.check(result.returncode == 0, 'diagonal exit code')
rows, methods = bitmap(data)
t.check(len(rows) == 3000 and set(methods) == {0}, 'model 1: 3000 uncompressed rows')
t.write_pbm(os.path.join(WORK, 'diagonal.pbm'), 2400, rows)
_, _, pbm_rows = t.read_pbm(os.path.join(WORK, 'diagonal.pbm'))
got = t.dots(pbm_rows)
t.check(got == set(reference_line(0, 0, 2999, 2399)), 'diagonal dots as stepped')
t.check(len(got) == 2999 and max(r for r, _ in got) == 2998, 'diagonal: 2999 dots, row 2999 empty')
t.check(data.count(b'\x1b*b0m300W') == 3000, 'model 1 transfers are ESC*b0m300W')
t.check(data.startswith(b'\x1b&f0S\x1b*p0x0Y\x1b*t300R\x1b*r3f3000t2400s1A'), 'set-up escapes')
t.check(data.endswith(b'\x1b*rB\x1b&f1S\x0c'), 'closing escapes and form feed')
out = result.stdout.decode()
t.check('\n3000 raster lines sent uncompressed.\n' in out and 'PackBits' not in out and
        '900000 bytes sent, 0.0% compression, 1.0:1 ratio.' in out, 'model 1 statistics')

# Models 2 and 3 decode to the same bitmap as model 1, for the common set.
pages = {}
for model in (1, 2, 3):
    result, data = render('common%d' % model, vxg.common_fixture(), '/M%d' % model, '/T0')
    t.check(result.returncode == 0 and result.stdout == b'', 'model %d quiet run' % model)
    pages[model] = bitmap(data)
t.check(pages[2][0] == pages[1][0] and pages[3][0] == pages[1][0], 'models 2 and 3 equal model 1')
t.check(set(pages[2][1]) <= {0, 2} and 3 in pages[3][1], 'methods used by models 2 and 3')

# A point to itself sets one dot; line type 7 draws pairs of dots.
_, data = render('dot', vxg.opening() + vxg.move(5, 4) + vxg.draw(5, 4) + vxg.END, '/M3')
got = t.dots(bitmap(data)[0])
t.check(len(got) == 1, 'a draw to the same point sets one dot: %s' % sorted(got))
dashed = vxg.opening(lt=7) + vxg.move(1, 0) + vxg.draw(1, 100 * 8 / 2399.0) + vxg.END
_, data = render('dashed', dashed, '/M2')
got = sorted(t.dots(bitmap(data)[0]))
columns = [c for _, c in got]
t.check(columns[:8] == [0, 1, 4, 5, 8, 9, 12, 13], 'line type 7 dots in pairs: %s' % columns[:8])
for value, pattern in ((9, 0xC000C000), (12, 0xFFFFFFFF)):
    body = vxg.opening(lt=value) + vxg.move(2, 0) + vxg.draw(2, 64 * 8 / 2399.0) + vxg.END
    _, data = render('type%d' % value, body, '/M3')
    columns = {c for _, c in t.dots(bitmap(data)[0])}
    expected = {c for c in range(64) if pattern & (0x80000000 >> (c % 32))}
    t.check(columns == expected, 'line type %d pattern' % value)

# /A4 shrinks the plot: the frame of the default window fills rows 0 to 2856.
frame = vxg.opening() + vxg.polyline([(0, 0), (10, 0), (10, 8), (0, 8), (0, 0)]) + vxg.END
_, data = render('a4', frame, '/A4')
got = t.dots(bitmap(data)[0])
t.check(max(r for r, _ in got) == 2856 and max(c for _, c in got) == 2284, '/A4 extent')

# Points far beyond the page: no dot leaves the page, nothing fails.
wild = vxg.opening() + vxg.move(-1e9, 4) + vxg.draw(1e9, 4) + vxg.move(5, -3e38) + \
    vxg.draw(5, float('nan')) + vxg.draw(float('inf'), 3) + vxg.END
result, data = render('wild', wild, '/M3')
t.check(result.returncode == 0, 'far points exit code')
rows, _ = bitmap(data)
t.check(len(rows) == 3000 and all(len(r) == 300 for r in rows), 'far points: whole page')

# An empty page under model 3 sends no raster byte; the ratio stays finite.
result, data = render('empty', vxg.opening() + vxg.END, '/M3')
out = result.stdout.decode()
t.check('0 bytes sent, 100.0% compression, 900000.0:1 ratio.' in out, 'empty page statistics')
t.check(data.count(b'\x1b*b3m0W') == 3000, 'empty page: 3000 repeats of the seed row')

# Numbered read errors: a cut tag, and a cut payload of each kind.
cases = [
    (vxg.opening() + b'\x02', 1), (vxg.opening()[:10], 2), (vxg.opening()[:20], 3),
    (vxg.opening()[:24], 4), (vxg.opening() + vxg.move(1, 1)[:6], 5),
]
for body, number in cases:
    result, _ = render('cut%d' % number, body)
    t.check(result.returncode == 1 and
            ('\nERROR: Read error %d: ' % number).encode() in result.stderr,
            'read error %d' % number)

t.finish()
