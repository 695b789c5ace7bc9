"""Lines that leave the 16-bit range of the device coordinates (WENDRO's
logical units, ZANTEL's dots): on the page each driver draws the part of
the line that NIVARO's PostScript of the same metafile strokes, as
ghostscript reads it, so the line keeps its slope. WENDRO is read by
libwmf's wmf2svg, ZANTEL by the PCL decoder. Points inside the range are
written exactly."""
import math
import os

import drivertest as t
from drivertest import vxg

BIN = t.parse_bin()
WORK = t.workdir()
PAGE = (0.0, 0.0, 10.0, 8.0)   # the default window, in page inches

# The page's frame, first in every fixture: its corners tie wmf2svg's
# picture to page inches.
FRAME = vxg.polyline([(0, 0), (10, 0), (10, 8), (0, 8), (0, 0)])

# In the default window WENDRO's logical range ends at x 10.92 and at y 18.92
# (at -2.92 below), ZANTEL's dots at 109.3 in both directions.
CASES = [
    ('right edge, then off the range and back', vxg.polyline([(1, 1), (12, 2), (12, 6), (3, 7)])),
    ('top edge, inside the range', vxg.polyline([(5, 4), (6, 12)])),
    ('towards a far point', vxg.polyline([(1, 1), (200, 100)])),
    ('steeply towards a far point', vxg.polyline([(1, 1), (3, 200)])),
    ('from far to far across the page', vxg.polyline([(-200, -100), (200, 110)])),
    ('out, round and back in', vxg.polyline([(2, 6), (400, 6.5), (400, -300), (3, 2), (4, 7)])),
    ('past the lower left corner', vxg.polyline([(-150, 3), (4, -150), (9, 7)])),
    ('moved window', vxg.window(-5, -4, 5, 4) + vxg.polyline([(0, 0), (300, 30), (-300, 3)])),
]


def clip_to_page(segment):
    """The part of a segment on the page, or None."""
    (x0, y0), (x1, y1) = segment
    dx, dy = x1 - x0, y1 - y0
    enter, leave = 0.0, 1.0
    for rate, room in ((-dx, x0 - PAGE[0]), (dx, PAGE[2] - x0), (-dy, y0 - PAGE[1]),
                       (dy, PAGE[3] - y0)):
        if rate == 0:
            if room < 0:
                return None
            continue
        limit = room / rate
        if rate < 0:
            enter = max(enter, limit)
        else:
            leave = min(leave, limit)
    if enter > leave or math.hypot(dx, dy) * (leave - enter) < 1e-6:
        return None
    return ((x0 + enter * dx, y0 + enter * dy), (x0 + leave * dx, y0 + leave * dy))


def on_page(segments):
    return [s for s in (clip_to_page(s) for s in segments) if s is not None]


def nivaro_segments(source, name):
    ps_path = os.path.join(WORK, name + '.ps')
    result = t.run(os.path.join(BIN, 'nivaro'), [source, '/P' + ps_path, '/T0'], WORK)
    code, segments = t.gs_segments(ps_path)
    t.check(result.returncode == 0 and code == 0, '%s: NIVARO read by ghostscript' % name)
    return on_page([s for s in segments if s is not None])


def wendro_segments(source, name):
    """wmf2svg's segments in page inches, placed by the frame's corners."""
    path = os.path.join(WORK, name + '.wmf')
    result = t.run(os.path.join(BIN, 'wendro'), [source, path], WORK)
    code, _, lines = t.wmf_polylines(path, path + '.svg')
    t.check(result.returncode == 0 and code == 0 and lines, '%s: WENDRO read by wmf2svg' % name)
    if not lines:
        return [], path
    frame = lines[0]
    low_x, high_x = min(p[0] for p in frame), max(p[0] for p in frame)
    low_y, high_y = min(p[1] for p in frame), max(p[1] for p in frame)

    def page(p):
        return ((p[0] - low_x) / (high_x - low_x) * 10, (high_y - p[1]) / (high_y - low_y) * 8)
    return on_page([(page(a), page(b)) for line in lines for a, b in zip(line, line[1:])]), path


def zantel_dots(source, name):
    path = os.path.join(WORK, name + '.pcl')
    result = t.run(os.path.join(BIN, 'zantel'), [source, '/P' + path, '/T0'], WORK)
    t.check(result.returncode == 0, '%s: ZANTEL exit code' % name)
    rows, _ = t.decode_pcl_rows(open(path, 'rb').read(), 300)
    return t.dots(rows)


# Page inches to ZANTEL's dots: rows along plot x, dots along plot y.
ROWS_PER_INCH, DOTS_PER_INCH = 2999 / 10, 2399 / 8


def distance_to_segment(point, segment):
    (x0, y0), (x1, y1) = segment
    dx, dy = x1 - x0, y1 - y0
    length = dx * dx + dy * dy
    f = 0.0 if length == 0 else max(0.0, min(1.0, ((point[0] - x0) * dx + (point[1] - y0) * dy)
                                             / length))
    return math.hypot(point[0] - x0 - f * dx, point[1] - y0 - f * dy)


def dots_follow(dots, segments, tolerance=2.0):
    """Every dot lies on a segment, and every segment is inked along its
    whole length, within two dots (each end truncated to its dot, each step
    to the dot below); returns the first dot or segment point that is not,
    or None."""
    in_dots = [((x0 * ROWS_PER_INCH, y0 * DOTS_PER_INCH), (x1 * ROWS_PER_INCH, y1 * DOTS_PER_INCH))
               for (x0, y0), (x1, y1) in segments]
    for dot in dots:
        if min(distance_to_segment(dot, s) for s in in_dots) > tolerance:
            return 'stray dot %s' % (dot,)
    near = {(r + a, c + b) for r, c in dots for a in (-2, -1, 0, 1, 2) for b in (-2, -1, 0, 1, 2)}
    for (x0, y0), (x1, y1) in in_dots:
        steps = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for i in range(steps + 1):
            x, y = x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps
            if (int(x), int(y)) not in near and i not in (0, steps):
                return 'no dot near (%.1f, %.1f)' % (x, y)
    return None


for index, (what, records) in enumerate(CASES):
    name = 'leaving%d' % index
    source = vxg.write(os.path.join(WORK, name + '.vxg'), vxg.opening() + FRAME + records + vxg.END)
    theirs = nivaro_segments(source, name)
    mine, _ = wendro_segments(source, name)
    t.check(t.same_segments(mine, theirs, 0.005),
            '%s: WENDRO %s, NIVARO %s' % (what, mine, theirs))
    fault = dots_follow(zantel_dots(source, name), theirs)
    t.check(fault is None, '%s: ZANTEL %s; NIVARO %s' % (what, fault, theirs))


# Points inside the 16-bit range are written exactly: (6, 12) lies above the
# page but inside the range, at y 24000 - trunc(12 * 23999 / 8) = -11998.
# A line leaving the range ends on its edge, on the line.
source = vxg.write(os.path.join(WORK, 'exact.vxg'), vxg.opening() + vxg.polyline([(5, 4), (6, 12)])
                   + vxg.polyline([(1, 1), (12, 2)]) + vxg.END)
_, path = wendro_segments(source, 'exact')
lines = t.wmf_polyline_points(open(path, 'rb').read())
t.check(len(lines) == 2 and lines[0] == [(14999, 12001), (17999, -11998)],
        'in-range points exact: %s' % lines)
if len(lines) == 2:
    # From (2999.9, 2999.875) to (35998.8, 5999.75) before truncation, in x
    # and in height above the bottom.
    (x0, y0), (x1, y1) = lines[1]
    height_at_edge = 2999.875 + (32767 - 2999.9) * (5999.75 - 2999.875) / (35998.8 - 2999.9)
    t.check((x0, y0) == (2999, 21001) and x1 == 32767 and
            abs((24000 - y1) - height_at_edge) <= 1,
            'leaving line ends on the range edge, on the line: %s' % lines[1])

t.finish()
