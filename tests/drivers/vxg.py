"""Independent writer of plot metafiles for the driver tests.

Records are packed with struct, byte for byte as the metafile format lays
them out; nothing here uses the suite's own plotting library.
"""
import struct

END = struct.pack('<h', -32767)


def window(xmin, ymin, xmax, ymax, tag=32000):
    return struct.pack('<h4f', tag, xmin, ymin, xmax, ymax)


def colour(index):
    return struct.pack('<hh', 32001, index)


def line_type(value):
    return struct.pack('<hh', 32002, value)


def pen(tag, x, y):
    return struct.pack('<hff', tag, x, y)


def move(x, y):
    return pen(3, x, y)


def draw(x, y):
    return pen(2, x, y)


def opening(win=(0.0, 0.0, 10.0, 8.0), col=7, lt=0):
    """The three records every metafile of the plotting library begins with."""
    return window(*win) + colour(col) + line_type(lt)


def polyline(points):
    """A move to the first point and draws through the rest."""
    return move(*points[0]) + b''.join(draw(*p) for p in points[1:])


def write(path, *chunks):
    with open(path, 'wb') as f:
        f.write(b''.join(chunks))
    return path


# The fixture set drawn through all four drivers: a frame round the default
# window, both diagonals of its lower left quarter, a dashed horizontal line
# and a small closed triangle, in plot units of the window (0, 0, 10, 8).
COMMON_SEGMENTS = [
    ((0.5, 0.5), (9.5, 0.5)), ((9.5, 0.5), (9.5, 7.5)),
    ((9.5, 7.5), (0.5, 7.5)), ((0.5, 7.5), (0.5, 0.5)),
    ((1.0, 1.0), (5.0, 4.0)), ((1.0, 4.0), (5.0, 1.0)),
    ((6.0, 2.0), (8.0, 6.0)), ((8.0, 6.0), (6.5, 6.0)), ((6.5, 6.0), (6.0, 2.0)),
]


def common_fixture():
    body = opening()
    body += polyline([(0.5, 0.5), (9.5, 0.5), (9.5, 7.5), (0.5, 7.5), (0.5, 0.5)])
    body += move(1.0, 1.0) + draw(5.0, 4.0)
    body += colour(3) + move(1.0, 4.0) + draw(5.0, 1.0)
    body += polyline([(6.0, 2.0), (8.0, 6.0), (6.5, 6.0), (6.0, 2.0)])
    return body + END
