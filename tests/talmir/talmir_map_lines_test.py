#!/usr/bin/python3
"""TALMIR's map lines in batch runs (/B, no display).

Line data files are written here, in the text form and, with struct, in the
binary form; the plot metafile that HARDCOPY keeps is read back with struct
and every line drawn is checked against the orthographic projection worked
out here with numpy: lines across the dateline go the short way, and a
walked line is drawn as one line, on the globe's curve within one dot of a
300-dot-per-unit raster, in few pieces and without zero-length strokes.
"""
import math
import os
import struct
import sys

import numpy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
from checks import check  # noqa: E402
from talmir_batch_test import Run, project, read_metafile, run_tests  # noqa: E402

DOT = 1.0 / 300
LINE_COLOUR, CROSSING_COLOUR, GRID_COLOUR = 4, 5, 8


def drawn_lines(records, colour):
    """The lines drawn in one colour: each move starts a line of points, each
    draw adds its point."""
    lines, current, pen = [], None, None
    for tag, values in records:
        if tag == 32001:
            current = values[0]
        elif tag == 3:
            pen = values
            if current == colour:
                lines.append([values])
        elif tag == 2:
            if current == colour and lines and lines[-1][-1] == pen:
                lines[-1].append(values)
            pen = values
    return lines


def pieces_of(line):
    return list(zip(line[:-1], line[1:]))


def curve(lat0, lon0, scale, lat1, lon1, lat2, lon2, samples=4000):
    """The segment projected in closed form, the short way round, sampled;
    places on the far side of the globe left out."""
    k = math.pi / 180
    delta_lon = lon2 - lon1
    if delta_lon > 180:
        delta_lon -= 360
    elif delta_lon < -180:
        delta_lon += 360
    t = numpy.linspace(0.0, 1.0, samples + 1)
    lat = (lat1 + t * (lat2 - lat1)) * k
    lon = (lon1 + t * delta_lon - lon0) * k
    visible = (math.cos(lat0 * k) * numpy.cos(lat) * numpy.cos(lon)
               + math.sin(lat0 * k) * numpy.sin(lat)) >= 0
    x = numpy.cos(lat) * numpy.sin(lon) / k / scale
    y = (math.cos(lat0 * k) * numpy.sin(lat)
         - math.sin(lat0 * k) * numpy.cos(lat) * numpy.cos(lon)) / k / scale
    return numpy.stack([x[visible], y[visible]], axis=1)


def distance(point, polyline):
    """Distance from a point to a polyline (an array of points)."""
    a, b = polyline[:-1], polyline[1:]
    d = b - a
    length2 = numpy.maximum((d * d).sum(axis=1), 1e-300)
    p = numpy.asarray(point)
    t = numpy.clip(((p - a) * d).sum(axis=1) / length2, 0.0, 1.0)
    return float(numpy.hypot(*(a + t[:, None] * d - p).T).min())


def worst_distance(pieces, polyline):
    """How far the pieces, each sampled along its length, lie off a polyline."""
    return max((distance((ax + f * (bx - ax), ay + f * (by - ay)), polyline)
                for (ax, ay), (bx, by) in pieces for f in (0.0, 0.25, 0.5, 0.75, 1.0)),
               default=0.0)


def zero_length_draws(lines):
    return sum(1 for line in lines for a, b in pieces_of(line) if a == b)


def binary_line(colour, points):
    """One record of the binary line data form: longitude first."""
    data = struct.pack("<cbhi", b"L", 0, colour, len(points))
    for lat, lon in points:
        data += struct.pack("<ff", lon, lat)
    return data


def wrapped(lon):
    return (lon + 180.0) % 360.0 - 180.0


def test_dateline_short_way(bindir):
    # A map on the dateline at 17 S: 179.9 E to 179.9 W is 0.2 degrees the
    # short way, not 359.8 round the globe; a longer line across it the other
    # way; both line data forms, each drawn in both directions.
    lat0, lon0 = -17.0, 179.95
    for extent in (0.5, 5.0):
        scale = extent / 4
        segments = [(-17.0, 179.9, -17.0, -179.9),
                    (lat0 - 0.6 * extent, wrapped(lon0 + 0.7 * extent),
                     lat0 + 0.5 * extent, wrapped(lon0 - 0.8 * extent))]
        for form in ("text", "binary"):
            run = Run(bindir, {"ORIGIN_LAT": str(lat0), "ORIGIN_LON": str(lon0),
                               "EXTENT": str(extent), "GRID_TYPE": "N",
                               "LINE_DATA_FILE": "dateline.lin"})
            path = os.path.join(run.dir, "dateline.lin")
            if form == "text":
                with open(path, "w") as f:
                    f.write("COLOR = %d\n" % LINE_COLOUR)
                    for lat1, lon1, lat2, lon2 in segments:
                        f.write("U %.6f %.6f\nD %.6f %.6f\n" % (lat1, lon1, lat2, lon2))
            else:
                segments = [(lat2, lon2, lat1, lon1) for lat1, lon1, lat2, lon2 in segments]
                with open(path, "wb") as f:
                    for lat1, lon1, lat2, lon2 in segments:
                        f.write(binary_line(LINE_COLOUR, [(lat1, lon1), (lat2, lon2)]))
            code, out, err = run.run()
            what = "dateline: extent %s, %s form" % (extent, form)
            check(code == 0 and os.path.exists(run.kept), "%s: no hardcopy %d %s %s"
                  % (what, code, out, err))
            if not os.path.exists(run.kept):
                run.done()
                continue
            lines = drawn_lines(read_metafile(run.kept), LINE_COLOUR)
            check(len(lines) == len(segments), "%s: %d lines for %d segments"
                  % (what, len(lines), len(segments)))
            for line, (lat1, lon1, lat2, lon2) in zip(lines, segments):
                ends = project(lat0, lon0, scale, lat1, lon1) + project(lat0, lon0, scale, lat2, lon2)
                check(all(abs(p - q) < 1e-4 for p, q in zip(line[0] + line[-1], ends)),
                      "%s: the line runs from %s to %s, not %s" % (what, line[0], line[-1], ends))
                off = worst_distance(pieces_of(line),
                                     curve(lat0, lon0, scale, lat1, lon1, lat2, lon2))
                check(off <= DOT, "%s: the line is %.4f units off its curve" % (what, off))
            run.done()


def ring_lines(lat0, lon0, extent, count):
    """A closed line of count segments around the map centre, inside the map."""
    points = []
    for i in range(count + 1):
        a = 2 * math.pi * i / count
        r = extent * (0.55 + 0.15 * math.sin(3 * a))
        points.append((lat0 + r * math.sin(a), lon0 + r * math.cos(a) / math.cos(math.radians(lat0))))
    return points


def grid_distance(lat0, lon0, scale, step, x, y):
    """Distance from a plot point to the nearest grid lines on the map: the
    parallel and the meridian of the grid nearest to the place under it."""
    k = math.pi / 180
    px, py = x * scale * k, y * scale * k
    rho = math.hypot(px, py)
    if rho == 0:
        lat, lon = lat0, lon0
    else:
        c = math.asin(min(rho, 1.0))
        lat = math.degrees(math.asin(math.cos(c) * math.sin(lat0 * k)
                                     + py * math.sin(c) * math.cos(lat0 * k) / rho))
        lon = lon0 + math.degrees(math.atan2(px * math.sin(c), rho * math.cos(lat0 * k) * math.cos(c)
                                             - py * math.sin(lat0 * k) * math.sin(c)))
    parallel, meridian = round(lat / step) * step, round(lon / step) * step
    lines = [curve(lat0, lon0, scale, parallel, lon - step, parallel, lon + step, 2000),
             curve(lat0, lon0, scale, max(lat - step, -90), meridian, min(lat + step, 90), meridian,
                   2000)]
    return min(distance((x, y), line) for line in lines if len(line) > 1)


def test_walked_lines(bindir):
    # At every zoom: a ring of 40 walked segments inside the map is drawn as
    # 40 lines, one per segment, each on its segment's curve within a dot; a
    # parallel across the whole map is one line from edge to edge; no line
    # has a zero-length stroke; the grid lies on the globe's parallels and
    # meridians within a dot and never outside the window.
    lat0, lon0 = 45.0, -120.0
    for extent, grid_minutes in ((0.01, 1), (0.5, 6), (5, 60), (20, 60), (90, 600)):
        scale = extent / 4 if extent <= 60 else 22.5
        ring = ring_lines(lat0, lon0, min(extent, 40), 40)
        crossing_lat = lat0 - 0.3 * min(extent, 40)
        half_width = min(2 * extent, 60)
        crossing = (crossing_lat, lon0 - half_width, crossing_lat, lon0 + half_width)
        run = Run(bindir, {"EXTENT": str(extent), "GRID_TICKS": str(grid_minutes),
                           "GRID_TYPE": "G", "LINE_DATA_FILE": "lines.lin"})
        with open(os.path.join(run.dir, "lines.lin"), "w") as f:
            f.write("COLOR = %d\n" % LINE_COLOUR)
            f.write("".join("%s %.7f %.7f\n" % ("D" if i else "U", lat, lon)
                            for i, (lat, lon) in enumerate(ring)))
            f.write("COLOR = %d\nU %.7f %.7f\nD %.7f %.7f\n" % ((CROSSING_COLOUR,) + crossing))
        code, out, err = run.run()
        what = "walk: extent %s" % extent
        check(code == 0 and os.path.exists(run.kept), "%s: no hardcopy %d %s %s"
              % (what, code, out, err))
        if not os.path.exists(run.kept):
            run.done()
            continue
        records = read_metafile(run.kept)

        lines = drawn_lines(records, LINE_COLOUR)
        check(len(lines) == len(ring) - 1, "%s: %d lines for %d ring segments"
              % (what, len(lines), len(ring) - 1))
        check(zero_length_draws(lines) == 0, "%s: %d zero-length strokes in the ring"
              % (what, zero_length_draws(lines)))
        worst = 0.0
        for line, (lat1, lon1), (lat2, lon2) in zip(lines, ring[:-1], ring[1:]):
            worst = max(worst, worst_distance(pieces_of(line),
                                              curve(lat0, lon0, scale, lat1, lon1, lat2, lon2, 400)))
        check(worst <= DOT, "%s: the ring is %.5f units off its curve" % (what, worst))

        lines = drawn_lines(records, CROSSING_COLOUR)
        check(len(lines) == 1, "%s: the crossing parallel is %d lines" % (what, len(lines)))
        if lines:
            line = lines[0]
            check(zero_length_draws(lines) == 0, "%s: %d zero-length strokes in the crossing"
                  % (what, zero_length_draws(lines)))
            if extent <= 60:
                check(abs(line[0][0] + 4) < 1e-5 and abs(line[-1][0] - 4) < 1e-5,
                      "%s: the crossing runs from %s to %s" % (what, line[0], line[-1]))
            off = worst_distance(pieces_of(line), curve(lat0, lon0, scale, *crossing, samples=20000))
            check(off <= DOT, "%s: the crossing is %.5f units off its curve" % (what, off))

        grid = [piece for line in drawn_lines(records, GRID_COLOUR) for piece in pieces_of(line)]
        check(grid, "%s: no grid" % what)
        step = grid_minutes / 60.0
        outside = [p for piece in grid for p in piece if max(abs(p[0]), abs(p[1])) > 4 + 1e-5]
        check(not outside, "%s: grid drawn outside the window at %s" % (what, outside[:3]))
        off = max(grid_distance(lat0, lon0, scale, step, (ax + bx) / 2, (ay + by) / 2)
                  for (ax, ay), (bx, by) in grid)
        check(off <= DOT, "%s: a grid piece is %.5f units off the grid's lines" % (what, off))
        run.done()


def main():
    run_tests((test_dateline_short_way, test_walked_lines))


if __name__ == "__main__":
    main()
