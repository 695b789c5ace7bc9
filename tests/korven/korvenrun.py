"""Running KORVEN in a scratch directory and reading its plot back.

Each run gets its own SUDS_ETC with a quorvel.ini whose [2.X_VEXIL] section
sends plots to a queue directory, so a plot-mode-3 run leaves plot0000.vxg
there. The metafile is read with `struct` and cut into sections at colour
records; a section's polylines are its moves and draws.
"""
import math
import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
import bin_unittest  # noqa: E402

BIN = None


def main():
    """Takes --bin from the command line, then runs the unittest cases."""
    bin_unittest.main(sys.modules[__name__])

# KORVEN's built-in tables: 94 natural periods (seconds) and 6 dampings.
DEFAULT_PERIODS = ([0.04, 0.0425, 0.045, 0.0475] + [0.05 + 0.005 * k for k in range(11)] +
                   [0.11 + 0.01 * k for k in range(10)] + [0.22 + 0.02 * k for k in range(15)] +
                   [0.55 + 0.05 * k for k in range(10)] + [1.1 + 0.1 * k for k in range(10)] +
                   [2.2 + 0.2 * k for k in range(15)] + [5.5 + 0.5 * k for k in range(10)] +
                   [11.0, 12.0, 13.0, 14.0, 15.0, 17.5, 20.0, 25.0, 30.0])
DEFAULT_PERIODS = [round(period, 4) for period in DEFAULT_PERIODS]
DEFAULT_DAMPINGS = [0.0, 0.025, 0.05, 0.10, 0.25, 0.50]

# Layout of the diagram, in plot units.
FRAME_X, FRAME_WIDTH, FRAME_Y, FRAME_HEIGHT = 1.32, 8.25, 0.5, 6.4


def f32(value):
    return struct.unpack('<f', struct.pack('<f', value))[0]


class Scratch:
    """A temporary directory with etc/, queue/ and tmp/ below it."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix='korven_')
        self.etc = os.path.join(self.root, 'etc')
        self.queue = os.path.join(self.root, 'queue')
        self.tmp = os.path.join(self.root, 'tmp')
        for path in (self.etc, self.queue, self.tmp):
            os.mkdir(path)

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.root, name)

    def write_ini(self, korven_lines='', vexil_lines=None, hardcopy='D'):
        """quorvel.ini with the given [KORVEN] lines (HARDCOPY first) and a
        [2.X_VEXIL] section for the queue and the temporary file."""
        if vexil_lines is None:
            vexil_lines = 'PLOTQUEUE=%s\nTEMPDIR=%s/\n' % (self.queue, self.tmp)
        with open(os.path.join(self.etc, 'quorvel.ini'), 'w') as out:
            out.write('[KORVEN]\nHARDCOPY=%s\n%s[2.X_VEXIL]\n%s' %
                      (hardcopy, korven_lines, vexil_lines))

    def environment(self, env=None):
        """The environment of a run: this SUDS_ETC, no DISPLAY or TMP unless
        env gives them."""
        environment = dict(os.environ)
        environment.pop('DISPLAY', None)
        environment['SUDS_ETC'] = self.etc
        environment.pop('TMP', None)
        if env:
            environment.update(env)
        return environment

    def run(self, *args, stdin=b'', env=None):
        """Runs korven with args; returns (exit code, stdout, stderr). The keys
        in stdin are waiting before korven starts (a file, not a pipe fed
        after the start), so a busy machine cannot make them come late."""
        with tempfile.TemporaryFile() as keys:
            keys.write(stdin)
            keys.seek(0)
            done = subprocess.run([os.path.join(BIN, 'korven')] + list(args),
                                  stdin=keys, capture_output=True, cwd=self.root,
                                  env=self.environment(env), timeout=60)
        out, err = done.stdout.decode('latin-1'), done.stderr.decode('latin-1')
        bin_unittest.refuse_sanitizer_report('korven', args, err)
        return done.returncode, out, err

    def start(self, *args, env=None):
        """Starts korven with args, its three streams piped; the caller
        ends it."""
        return subprocess.Popen([os.path.join(BIN, 'korven')] + list(args),
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, cwd=self.root,
                                env=self.environment(env))

    def remove_queued(self, name):
        os.remove(os.path.join(self.queue, name))

    def queued(self):
        return sorted(os.listdir(self.queue))

    def plot(self, name='plot0000.vxg'):
        with open(os.path.join(self.queue, name), 'rb') as plot_file:
            return read_vxg(plot_file.read())


def read_until(program, marker, timeout):
    """What a started program writes to standard output until marker has
    come or timeout seconds have passed."""
    seen = b''
    deadline = time.time() + timeout
    while marker not in seen and time.time() < deadline:
        ready, _, _ = select.select([program.stdout], [], [], 0.2)
        if ready:
            seen += os.read(program.stdout.fileno(), 4096)
    return seen


def read_vxg(data):
    """The records of a plot metafile as tuples: ('pen', tag, x, y),
    ('window', xmin, ymin, xmax, ymax), ('colour', n), ('line', n), ('end',)."""
    records, offset = [], 0
    while offset < len(data):
        (tag,) = struct.unpack_from('<h', data, offset)
        offset += 2
        if tag == 32000:
            records.append(('window',) + struct.unpack_from('<4f', data, offset))
            offset += 16
        elif tag in (32001, 32002):
            (value,) = struct.unpack_from('<h', data, offset)
            records.append(('colour' if tag == 32001 else 'line', value))
            offset += 2
        elif tag == -32767:
            records.append(('end',))
        elif abs(tag) in (2, 3, 12, 13):
            x, y = struct.unpack_from('<2f', data, offset)
            records.append(('pen', tag, x, y))
            offset += 8
        else:
            raise ValueError('unknown metafile tag %d at %d' % (tag, offset - 2))
    return records


def sections(records):
    """Splits the plot at colour records: a list of dicts with 'colour',
    'line' (line type in force at the end) and 'polylines' (lists of points;
    a move starts one, a draw extends it)."""
    result = [{'colour': None, 'line': 0, 'polylines': []}]
    x = y = 0.0
    for record in records:
        if record[0] == 'colour':
            result.append({'colour': record[1], 'line': result[-1]['line'], 'polylines': []})
        elif record[0] == 'line':
            result[-1]['line'] = record[1]
        elif record[0] == 'pen':
            tag, px, py = record[1], record[2], record[3]
            if abs(tag) in (12, 13):
                px, py = x + px, y + py
            x, y = px, py
            if abs(tag) in (3, 13) or not result[-1]['polylines']:
                result[-1]['polylines'].append([(x, y)])
            else:
                result[-1]['polylines'][-1].append((x, y))
    return result


class Diagram:
    """The parts of a KORVEN plot: the axes (everything before the marker),
    the marker, one section per damping and the header texts."""

    def __init__(self, records, damping_count):
        parts = sections(records)
        marker_index = next(i for i, s in enumerate(parts) if s['colour'] == 8)
        self.axes = [line for s in parts[:marker_index] for line in s['polylines']]
        self.marker = parts[marker_index]['polylines'][0]
        self.curves = parts[marker_index + 1:marker_index + 1 + damping_count]
        self.header = parts[marker_index + 1 + damping_count:]

    def curve(self, i):
        """The points of damping i's curve: what follows the move that ends
        its legend text (none when nothing could be drawn)."""
        lines = self.curves[i]['polylines']
        last_lone = max(j for j, line in enumerate(lines) if len(line) == 1)
        after = [line for line in lines[last_lone + 1:] if len(line) > 1]
        return after[-1] if after else []

    def legend_origin(self, i):
        """Where damping i's legend text was drawn: vexil_text ends with a
        move to its origin, the last lone point before the curve."""
        lone = [line[0] for line in self.curves[i]['polylines'] if len(line) == 1]
        return lone[-1]

    def vertical_lines(self, y_from, y_to):
        """x of every two-point axis line from (x, y_from) to (x, y_to)."""
        return sorted(a[0] for a, b in self._pairs()
                      if close(a[0], b[0]) and close(a[1], y_from) and close(b[1], y_to))

    def horizontal_lines(self, x_from, x_to):
        """y of every two-point axis line from (x_from, y) to (x_to, y)."""
        return sorted(a[1] for a, b in self._pairs()
                      if close(a[1], b[1]) and close(a[0], x_from) and close(b[0], x_to))

    def _pairs(self):
        return [(line[0], line[1]) for line in self.axes if len(line) == 2]


def close(a, b, tolerance=1e-5):
    return abs(a - b) <= tolerance


def decade(value):
    """Decade exponent of a positive value."""
    return math.floor(math.log10(value) + 1e-12)


def value_axis(values):
    """(low, high) of the value axis for a table of positive values."""
    return 10.0 ** decade(min(values)), 10.0 ** (decade(max(values)) + 1)


def period_axis(periods):
    return 10.0 ** decade(periods[0]), 10.0 ** (decade(periods[-1]) + 1)


def period_x(period, periods):
    low, high = period_axis(periods)
    return (math.log10(period) - math.log10(low)) * FRAME_WIDTH / math.log10(high / low) + FRAME_X


def y_to_value(y, low, high):
    """The spectral value that a curve point at height y stands for."""
    return 10.0 ** ((y - FRAME_Y) * math.log10(high / low) / FRAME_HEIGHT + math.log10(low))
