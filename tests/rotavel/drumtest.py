"""Running ROTAVEL in plot mode 3 and reading back the sheet it draws.

Fixtures come from the independent struct writer (common/suds_writer.py). The
plot metafile is handed by the plotting library to the HARDCOPY command of
quorvel.ini, here a copy into the test's directory, and decoded below with
struct, record by record, without any of the suite's own code.
"""
import glob
import os
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
import bin_unittest  # noqa: E402

BIN = None


def main():
    """Takes --bin from the command line, then runs the unittest cases."""
    bin_unittest.main(sys.modules[__name__])


def read_vxg(data):
    """Decodes a plot metafile into its pen operations, in order.

    Returns (ops, ended): ops are ('move' or 'draw', x, y, colour, line type)
    with the colour and line type in force; ended tells that the file closes
    with the end record."""
    ops = []
    colour, line = None, None
    at, ended = 0, False
    while at < len(data):
        tag, = struct.unpack_from('<h', data, at)
        if tag == 32000:
            at += 18
        elif tag == 32001:
            colour, = struct.unpack_from('<h', data, at + 2)
            at += 4
        elif tag == 32002:
            line, = struct.unpack_from('<h', data, at + 2)
            at += 4
        elif tag == -32767:
            ended = True
            at += 2
            assert at == len(data), 'bytes after the end record'
        elif tag in (2, 3):
            x, y = struct.unpack_from('<ff', data, at + 2)
            ops.append(('draw' if tag == 2 else 'move', x, y, colour, line))
            at += 10
        else:
            raise AssertionError('unexpected record %d at byte %d' % (tag, at))
    return ops, ended


def strokes(ops):
    """The drawn segments (x1, y1, x2, y2, colour, line type) of ops."""
    segments, x, y = [], 0.0, 0.0
    for kind, nx, ny, colour, line in ops:
        if kind == 'draw':
            segments.append((x, y, nx, ny, colour, line))
        x, y = nx, ny
    return segments


def f32(value):
    """value rounded to a single, as the metafile holds it."""
    return struct.unpack('<f', struct.pack('<f', value))[0]


class Result:
    def __init__(self, completed, sheet):
        self.code = completed.returncode
        self.out = completed.stdout.decode('latin-1')
        self.err = completed.stderr.decode('latin-1')
        self.sheet = sheet


class DrumCase(unittest.TestCase):
    """A scratch directory with quorvel.ini whose HARDCOPY copies the plot."""

    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory()
        self.dir = self._tmp.name
        for sub in ('etc', 'temp', 'plots'):
            os.mkdir(os.path.join(self.dir, sub))
        with open(os.path.join(self.dir, 'etc', 'quorvel.ini'), 'w') as ini:
            ini.write('[2.X_VEXIL]\nTEMPDIR=%s\nHARDCOPY=cp -t %s\n'
                      % (self.path('temp'), self.path('plots')))

    def tearDown(self):
        self._tmp.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), 'wb') as f:
            f.write(data)
        return self.path(name)

    def run_drum(self, *args):
        """Runs rotavel without a display; returns its Result with the
        decoded sheet (None when no plot file came out)."""
        env = dict(os.environ, SUDS_ETC=self.path('etc'))
        env.pop('DISPLAY', None)
        completed = subprocess.run([os.path.join(BIN, 'rotavel')] + list(args), env=env,
                                   cwd=self.dir, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        err = completed.stderr.decode('latin-1')
        bin_unittest.refuse_sanitizer_report('rotavel', args, err)
        # The copy keeps the name of the temporary file (TEMP$ and the process id).
        plots = glob.glob(os.path.join(glob.escape(self.path('plots')), 'TEMP$*.VXG'))
        assert len(plots) <= 1, plots
        sheet = None
        for plot in plots:
            with open(plot, 'rb') as f:
                sheet = read_vxg(f.read())
            os.remove(plot)
        return Result(completed, sheet)
