"""One fixture set drawn through all four drivers: each output is rendered
by its own independent reader (ghostscript, the PCL decoder, hp2xx, libwmf)
and the inked cells of a 0.1-unit grid over the plot match the fixture's
segments in every rendering."""
import os
import subprocess

import drivertest as t
from drivertest import vxg

BIN = t.parse_bin()
WORK = t.workdir()
SOURCE = vxg.write(os.path.join(WORK, 'common.vxg'), vxg.common_fixture())
CELL = 0.1
LOW, HIGH = (0.5, 0.5), (9.5, 7.5)   # corners of the fixture's frame


def cells_of_segments(segments):
    cells = set()
    for (x0, y0), (x1, y1) in segments:
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) / CELL * 4) + 1
        for i in range(steps + 1):
            f = i / steps
            cells.add((int((x0 + f * (x1 - x0)) / CELL), int((y0 + f * (y1 - y0)) / CELL)))
    return cells


def cells_of_points(points):
    """Plot cells of rendered points given in the renderer's own units, with
    the frame's corners as the two extremes of the points."""
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    x_span, y_span = max(xs) - min(xs), max(ys) - min(ys)
    cells = set()
    for x, y in points:
        px = LOW[0] + (x - min(xs)) / x_span * (HIGH[0] - LOW[0])
        py = LOW[1] + (y - min(ys)) / y_span * (HIGH[1] - LOW[1])
        cells.add((int(px / CELL), int(py / CELL)))
    return cells


def near(cell, cells):
    return any((cell[0] + dx, cell[1] + dy) in cells for dx in (-1, 0, 1) for dy in (-1, 0, 1))


def compare(name, rendered):
    expected = cells_of_segments(vxg.COMMON_SEGMENTS)
    missing = [c for c in expected if not near(c, rendered)]
    extra = [c for c in rendered if not near(c, expected)]
    t.check(not missing and not extra, '%s: %d cells missing %s, %d extra %s' %
            (name, len(missing), missing[:5], len(extra), extra[:5]))


def driver(name, *args):
    result = t.run(os.path.join(BIN, name), [SOURCE] + list(args), WORK)
    t.check(result.returncode == 0, '%s exit code' % name)


# NIVARO through ghostscript: plot x runs down the page, plot y to the right.
driver('nivaro', '/Pcommon.ps', '/T0')
code, text = t.gs_render_pbm(os.path.join(WORK, 'common.ps'), os.path.join(WORK, 'ps.pbm'), 100)
t.check(code == 0, 'ghostscript renders: %s' % text[-200:])
_, _, rows = t.read_pbm(os.path.join(WORK, 'ps.pbm'))
compare('nivaro', cells_of_points([(r, c) for r, c in t.dots(rows)]))

# ZANTEL through the PCL decoder: rows along plot x, dots along plot y.
driver('zantel', '/Pcommon.pcl', '/T0')
rows, _ = t.decode_pcl_rows(open(os.path.join(WORK, 'common.pcl'), 'rb').read(), 300)
compare('zantel', cells_of_points([(r, c) for r, c in t.dots(rows)]))

# MIRTANO through hp2xx: plotter x along plot x, plotter y upwards.
driver('mirtano', '/Pcommon.hpgl', '/T0')
result = subprocess.run(['hp2xx', '-q', '-m', 'pbm', '-d', '150', '-f',
                         os.path.join(WORK, 'hpgl.pbm'), os.path.join(WORK, 'common.hpgl')],
                        capture_output=True, timeout=120)
t.check(result.returncode == 0, 'hp2xx renders')
_, _, rows = t.read_pbm(os.path.join(WORK, 'hpgl.pbm'))
compare('mirtano', cells_of_points([(c, -r) for r, c in t.dots(rows)]))

# WENDRO through wmf2svg: logical x along plot x, logical y downwards.
subprocess.run([os.path.join(BIN, 'wendro'), SOURCE, os.path.join(WORK, 'common.wmf')],
               capture_output=True, timeout=120)
code, _, lines = t.wmf_polylines(os.path.join(WORK, 'common.wmf'), os.path.join(WORK, 'wmf.svg'))
t.check(code == 0 and len(lines) == 4, 'wmf2svg finds the four polylines')
points = []
for line in lines:
    for (x0, y0), (x1, y1) in zip(line, line[1:]):
        for i in range(201):
            points.append((x0 + (x1 - x0) * i / 200, -(y0 + (y1 - y0) * i / 200)))
compare('wendro', cells_of_points(points))

t.finish()
