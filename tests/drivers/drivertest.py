"""Helpers of the driver program tests: running a driver, and independent
readers of what the drivers write (a PCL raster decoder, a PBM reader,
ghostscript, hp2xx and libwmf's wmf2svg)."""
import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vxg  # noqa: E402,F401  (re-exported for the tests)
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
from checks import FAILURES, check  # noqa: E402,F401  (re-exported for the tests)


def parse_bin():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bin', required=True)
    return parser.parse_args().bin


def workdir():
    return tempfile.mkdtemp(prefix='drivers-', dir=os.getcwd())


def run(program, args, cwd, **kwargs):
    env = dict(os.environ)
    env.pop('DISPLAY', None)
    return subprocess.run([program] + list(args), cwd=cwd, capture_output=True, env=env,
                          timeout=120, **kwargs)


def finish():
    if FAILURES:
        print('%d failure(s)' % len(FAILURES))
        sys.exit(1)
    print('all passed')


# PCL raster: the escapes ZANTEL writes, read back into a bitmap of rows.

def unpack_packbits(data, width):
    row = bytearray()
    at = 0
    while at < len(data):
        control = data[at] - 256 if data[at] > 127 else data[at]
        at += 1
        if control >= 0:
            row += data[at:at + control + 1]
            at += control + 1
        elif control != -128:
            row += bytes([data[at]]) * (1 - control)
            at += 1
    return bytes(row[:width]).ljust(width, b'\0')


def apply_delta(seed, data):
    row = bytearray(seed)
    position = 0
    at = 0
    while at < len(data):
        command = data[at]
        at += 1
        count = (command >> 5) + 1
        offset = command & 31
        if offset == 31:
            while True:
                more = data[at]
                at += 1
                offset += more
                if more != 255:
                    break
        position += offset
        for _ in range(count):
            if position < len(row):
                row[position] = data[at]
            position += 1
            at += 1
    return bytes(row)


def decode_pcl_rows(data, width):
    """Returns (rows, methods): every raster row in order, decoded with the
    compression method in force for its transfer (None for rows skipped
    with a Y offset). Reads the ESC * b group
    in both forms, "ESC*b2m45W" and "ESC*b2M" then "ESC*b45W"."""
    rows, methods = [], []
    method = 0
    seed = bytes(width)
    at = 0
    while True:
        at = data.find(b'\x1b*b', at)
        if at < 0:
            break
        at += 3
        while True:
            match = re.match(rb'([-+]?\d*)([a-zA-Z])', data[at:at + 16])
            if not match:
                break
            value = int(match.group(1) or b'0')
            letter = match.group(2)
            at += match.end()
            if letter in b'mM':
                method = value
            elif letter in b'yY':
                # Y offset: blank rows skipped, and the seed row cleared.
                seed = bytes(width)
                rows.extend([seed] * value)
                methods.extend([None] * value)
            elif letter in b'wW':
                payload = data[at:at + value]
                at += value
                if method == 0:
                    row = payload[:width].ljust(width, b'\0')
                elif method == 2:
                    row = unpack_packbits(payload, width)
                elif method == 3:
                    row = apply_delta(seed, payload)
                else:
                    raise ValueError('compression method %d' % method)
                seed = row
                rows.append(row)
                methods.append(method)
            if letter.isupper():
                break
    return rows, methods


def read_pbm(path):
    """Reads a raw (P4) PBM: returns (width, height, rows of packed bytes)."""
    with open(path, 'rb') as f:
        data = f.read()
    tokens = []
    at = 0
    while len(tokens) < 3:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b'#':
            at = data.index(b'\n', at) + 1
            continue
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        tokens.append(data[start:at])
    magic, width, height = tokens[0], int(tokens[1]), int(tokens[2])
    assert magic == b'P4', magic
    at += 1
    stride = (width + 7) // 8
    return width, height, [data[at + r * stride:at + (r + 1) * stride] for r in range(height)]


def write_pbm(path, width, rows):
    with open(path, 'wb') as f:
        f.write(b'P4\n%d %d\n' % (width, len(rows)))
        for row in rows:
            f.write(row)


def dots(rows):
    """Set dots of a bitmap as (row, column) pairs."""
    found = set()
    for r, row in enumerate(rows):
        for byte_index, byte in enumerate(row):
            if byte:
                for bit in range(8):
                    if byte & (0x80 >> bit):
                        found.add((r, byte_index * 8 + bit))
    return found


# Renderers of the other outputs.

def gs_bbox(ps_path):
    """Ghostscript's high-resolution bounding box (points) and its exit code."""
    result = subprocess.run(['gs', '-q', '-dSAFER', '-dBATCH', '-dNOPAUSE', '-sDEVICE=bbox',
                             ps_path], capture_output=True, timeout=120)
    text = result.stderr.decode('latin-1') + result.stdout.decode('latin-1')
    match = re.search(r'%%HiResBoundingBox: ([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+)', text)
    box = tuple(float(v) for v in match.groups()) if match else None
    return result.returncode, box, text


# Redefines stroke so that ghostscript prints every path it would stroke,
# point by point in the user space of the stroke, and strokes nothing.
GS_PRINT_PATHS = ('/point { exch 20 string cvs print ( ) print 20 string cvs print (\\n) print } '
                  'bind def /stroke { { (m ) print point } { (l ) print point } '
                  '{ 6 { pop } repeat (c\\n) print } { (h\\n) print } pathforall newpath } '
                  'bind def')


def gs_segments(ps_path):
    """Ghostscript's reading of the paths a PostScript file strokes: exit
    code and the straight segments as ((x0, y0), (x1, y1)) in the user
    space the file strokes in (curves and closed paths are reported as
    None entries)."""
    result = subprocess.run(['gs', '-q', '-dSAFER', '-dNODISPLAY', '-dBATCH', '-dNOPAUSE',
                             '-c', GS_PRINT_PATHS, '-f', ps_path], capture_output=True,
                            timeout=120)
    segments = []
    at = None
    for line in result.stdout.decode('latin-1').splitlines():
        fields = line.split()
        if fields and fields[0] in ('m', 'l') and len(fields) == 3:
            point = (float(fields[1]), float(fields[2]))
            if fields[0] == 'l':
                segments.append((at, point))
            at = point
        elif fields and fields[0] in ('c', 'h'):
            segments.append(None)
    return result.returncode, segments


def gs_render_pbm(ps_path, pbm_path, resolution):
    result = subprocess.run(['gs', '-q', '-dSAFER', '-dBATCH', '-dNOPAUSE', '-sDEVICE=pbmraw',
                             '-r%d' % resolution, '-sOutputFile=' + pbm_path, ps_path],
                            capture_output=True, timeout=120)
    return result.returncode, result.stderr.decode('latin-1') + result.stdout.decode('latin-1')


def wmf_polylines(wmf_path, svg_path):
    """wmf2svg's reading of a metafile: exit code, SVG size and the polylines
    as lists of (x, y) in SVG units."""
    result = subprocess.run(['wmf2svg', '-o', svg_path, wmf_path], capture_output=True,
                            timeout=120)
    if result.returncode != 0 or not os.path.exists(svg_path):
        return result.returncode, None, []
    with open(svg_path) as f:
        svg = f.read()
    size = re.search(r'<svg width="([\d.]+)" height="([\d.]+)"', svg)
    lines = []
    for points in re.findall(r'<polyline points="([^"]*)"', svg):
        pairs = [p.split(',') for p in points.split()]
        lines.append([(float(x), float(y)) for x, y in pairs])
    return result.returncode, (float(size.group(1)), float(size.group(2))), lines


def wmf_records(data):
    """(function, parameter words) of every record of a Windows metafile
    after its 18-byte header, read here from the bytes."""
    found = []
    at = 18
    while at < len(data):
        size, function = struct.unpack_from('<IH', data, at)
        words = struct.unpack_from('<%dH' % (size - 3), data, at + 6)
        found.append((function, words))
        at += 2 * size
    return found


def wmf_polyline_points(data):
    """The points (X, Y) of every POLYLINE record, one list per record."""
    lines = []
    for function, words in wmf_records(data):
        if function == 0x0325:
            count = words[0]
            values = struct.unpack('<%dh' % (2 * count), struct.pack('<%dH' % (2 * count),
                                                                        *words[1:]))
            lines.append(list(zip(values[0::2], values[1::2])))
    return lines


def same_segments(mine, theirs, tolerance=0.003):
    """Every segment of one list has a segment of the other with the same
    ends (either way round), and the lists are equally long."""
    def close(p, q):
        return abs(p[0] - q[0]) <= tolerance and abs(p[1] - q[1]) <= tolerance

    def found(segment, segments):
        a, b = segment
        return any((close(a, c) and close(b, d)) or (close(a, d) and close(b, c))
                   for c, d in segments)
    return (len(mine) == len(theirs) and all(found(s, theirs) for s in mine) and
            all(found(s, mine) for s in theirs))
