"""ROTAVEL program tests: the sheet read back from the plot metafile of plot
mode 3 (rows, ticks, guide lines, time axes and labels, scale bar, trace
placement, envelope and every-sample drawing, the 16384-sample piece
boundary, clamping), the station test, the switches and the refusals, the
warning for a sheet without samples, on fixtures from the independent struct
writer."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
import suds_writer as sw  # noqa: E402
from drumtest import DrumCase, f32, main, strokes  # noqa: E402

SHEET_START = 1055721600.0          # 2003-06-16 00:00:00, day 167
START_DOY = '/S03,167'
START_MONTH_DAY = '06,16,03'
TOP = 7.77
NEAR = 1e-4


def centre(pitch, row):
    return TOP - pitch * row - pitch / 2


def trace(values, begin=SHEET_START, rate=100.0, letter='i', network='CI', station='ABCD',
          component='HHZ', samples=None, data=None):
    """One DescripTrace with its samples."""
    body = sw.descrip_trace(sw.station_id(network[:4], station[:5], component[0]), begin, letter,
                            len(values) if samples is None else samples, rate, 0.0, 0.0,
                            long_id=sw.long_station_id(network, station, component))
    return sw.structure(7, body, sw.samples(letter, values) if data is None else data)


def trace_ops(ops):
    """The pen operations of the traces: everything right of the row start
    after the scale bar (whose first move is to x 0.225); none when no piece
    came to be drawn, so no scale bar either."""
    bar = [('move', 0.225), ('draw', 0.175), ('move', 0.175), ('draw', 0.225)]
    first = next((i for i in range(len(ops) - 3)
                  if all(ops[i + k][0] == kind and abs(ops[i + k][1] - x) < 1e-6
                         for k, (kind, x) in enumerate(bar))), None)
    if first is None:
        return []
    return [op for op in ops[first:] if op[1] > 0.2999]


def clusters(points, gap):
    """Groups x values that lie closer than gap; returns (min, max) of each."""
    groups = []
    for x in sorted(points):
        if groups and x - groups[-1][1] < gap:
            groups[-1][1] = x
        else:
            groups.append([x, x])
    return groups


class SheetGeometry(DrumCase):
    def sheet(self, *switches, values=(0,) * 100, rate=100.0):
        sud = self.write('a.sud', trace(list(values), rate=rate))
        result = self.run_drum(sud, 'ABCD', '/P3', *switches)
        self.assertEqual(result.code, 0, result.out)
        ops, ended = result.sheet
        self.assertTrue(ended)
        return result, ops

    def test_default_sheet_rows_axes_and_labels(self):
        result, ops = self.sheet()
        self.assertIn('Indexing input file...\nGenerating plot file...\n', result.out)
        pitch = 7.55 / 96
        centres = [centre(pitch, r) for r in range(96)]
        segments = strokes(ops)

        guides = sorted((s for s in segments if s[4] == 8 and s[5] == 7), key=lambda s: -s[1])
        self.assertEqual(len(guides), 96)
        for guide, y in zip(guides, centres):
            self.assertAlmostEqual(guide[0], 0.3, delta=NEAR)
            self.assertAlmostEqual(guide[2], 9.9, delta=NEAR)
            self.assertAlmostEqual(guide[1], y, delta=NEAR)
            self.assertAlmostEqual(guide[3], y, delta=NEAR)
        for start, end in ((0.28, 0.26), (9.92, 9.94)):
            ticks = sorted(s[1] for s in segments if abs(s[0] - start) < 1e-6 and abs(s[2] - end) < 1e-6)
            self.assertEqual(len(ticks), 96)
            for y, expected in zip(ticks, sorted(centres)):
                self.assertAlmostEqual(y, expected, delta=NEAR)

        # Minutes: a major tick each minute (labels 1 to 14), a minor one each 10 s.
        x_of = lambda seconds: 0.3 + seconds * 9.6 / 900
        minors = [x_of(t) for t in range(10, 901, 10) if t % 60]
        majors = [x_of(t) for t in range(60, 901, 60)] + [9.9]
        for axis, major_y, minor_y in ((0.16, 0.22, 0.19), (7.83, 7.77, 7.80)):
            up = lambda y: sorted(s[2] for s in segments
                                  if abs(s[1] - axis) < 1e-6 and abs(s[3] - y) < 1e-6)
            self.assertEqual(len(up(minor_y)), len(minors))
            for got, want in zip(up(minor_y), minors):
                self.assertAlmostEqual(got, want, delta=NEAR)
            self.assertEqual(len(up(major_y)), len(majors))
            for got, want in zip(up(major_y), majors):
                self.assertAlmostEqual(got, want, delta=NEAR)

        # Labels "0", "1" to "14" at their ticks, "15" ending at x 9.9.
        label_points = [p for s in segments if max(s[1], s[3]) < 0.13 and min(s[0], s[2]) > 0.25
                        for p in (s[0], s[2])]
        groups = clusters(label_points, 0.2)
        want = [0.3] + [x_of(60 * k) for k in range(1, 15)] + [9.8]
        self.assertEqual(len(groups), len(want), groups)
        for (low, high), x in zip(groups, want):
            self.assertAlmostEqual((low + high) / 2, x, delta=0.06)
        self.assertGreater(groups[-1][1], 9.8)
        self.assertLessEqual(groups[-1][1], 9.9 + 1e-6)
        self.assertGreater(groups[-1][1] - groups[-1][0], 2 * (groups[1][1] - groups[1][0]))

    def unit_height(self, ops):
        """Height of the rotated unit text drawn up from (0.11, 0.01)."""
        ys = [p for s in strokes(ops) if max(s[0], s[2]) < 0.13 and max(s[1], s[3]) < 0.8
              for p in (s[1], s[3])]
        return max(ys) - 0.01

    def test_units_and_ticks_follow_the_line_length(self):
        # line length, letters of the unit, major and minor tick in seconds
        table = [(86400, 5, 36000, 3600),     # HOURS
                 (259200, 4, 86400, 3600),    # DAYS
                 (3600, 7, 600, 60),          # MINUTES
                 (60, 7, 10, 1),              # SECONDS
                 (20, 7, 1, 0.1)]             # SECONDS
        for length, letters, major, minor in table:
            with self.subTest(length=length):
                _, ops = self.sheet('/T1', '/L%d' % length)
                segments = strokes(ops)
                height = self.unit_height(ops)
                self.assertTrue((letters - 1) * 0.075 < height <= letters * 0.075 + 1e-6, height)
                ticks = round(length / minor)
                majors = ticks // round(major / minor)
                to = lambda y: [s for s in segments if abs(s[1] - 0.16) < 1e-6 and abs(s[3] - y) < 1e-6]
                self.assertEqual(len(to(0.19)), ticks - majors)
                self.assertEqual(len(to(0.22)), majors + 1)

    def test_scale_bar_and_row_numbers(self):
        # Two rows: the bar lies at row 0 and row 1 has no number.
        _, ops = self.sheet('/T2')
        pitch = 7.55 / 2
        segments = strokes(ops)
        for bar in ((0.225, TOP, 0.175, TOP), (0.175, TOP - pitch, 0.225, TOP - pitch),
                    (0.2, TOP, 0.2, TOP - pitch)):
            self.assertTrue(any(all(abs(a - b) < NEAR for a, b in zip(s[:4], bar)) for s in segments),
                            bar)
        row_1 = centre(pitch, 1)
        self.assertFalse([s for s in segments if 0.1 < s[0] < 0.255 and abs(s[1] - row_1) < 0.05])

        # Ninety-six rows: numbers on rows 0 and 2 to 95, the bar at row 1.
        _, ops = self.sheet()
        pitch = 7.55 / 96
        segments = strokes(ops)
        for row in [0] + list(range(2, 96)):
            y = centre(pitch, row)
            self.assertTrue([s for s in segments if 0.15 < s[0] < 0.25 and abs(s[1] - y) < 0.03], row)
        self.assertTrue(any(abs(s[0] - 0.2) < 1e-6 and abs(s[1] - (TOP - pitch)) < NEAR
                            and abs(s[3] - (TOP - 2 * pitch)) < NEAR for s in segments))

    def test_samples_beyond_full_scale_are_clamped(self):
        _, ops = self.sheet('/T4', '/L100', '/M1000', values=[32767, -32767] * 20, rate=1.0)
        ys = [op[2] for op in trace_ops(ops)]
        self.assertTrue(all(0.0 <= y <= 8.0 for y in ys))
        self.assertIn(8.0, ys)
        self.assertIn(0.0, ys)


class TracePlacement(DrumCase):
    def draw(self, sud_bytes, *switches, station='ABCD'):
        result = self.run_drum(self.write('a.sud', sud_bytes), station, '/P3', START_DOY, *switches)
        self.assertEqual(result.code, 0, result.out)
        ops, ended = result.sheet
        self.assertTrue(ended)
        for op in ops:
            self.assertTrue(math.isfinite(op[1]) and math.isfinite(op[2]), op)
        return trace_ops(ops)

    def test_trace_inside_the_sheet_wraps_to_the_next_row(self):
        # 1 sample a second on 100-second rows: every sample is drawn; the
        # trace starts 55.5 s into row 1 and sample 45 crosses into row 2.
        pitch = 7.55 / 4
        scale = pitch / 32767
        values = [100 * k for k in range(60)]
        ops = self.draw(trace(values, begin=SHEET_START + 155.5, rate=1.0), '/T4', '/L100', '/N')
        x = lambda k: 0.3 + (55.5 + k) * 0.096
        level = lambda row, k: centre(pitch, row) + values[k] * scale
        self.assertEqual(ops[0][0], 'move')
        self.assertAlmostEqual(ops[0][1], x(0), delta=NEAR)
        self.assertAlmostEqual(ops[0][2], level(1, 0), delta=NEAR)
        for k in range(1, 46):
            self.assertEqual(ops[k][0], 'draw')
            self.assertAlmostEqual(ops[k][1], x(k), delta=1e-3)
            self.assertAlmostEqual(ops[k][2], level(1, k), delta=NEAR)
        self.assertEqual(ops[46][:2], ('move', f32(0.3)))
        self.assertAlmostEqual(ops[46][2], level(2, 45), delta=NEAR)
        self.assertAlmostEqual(ops[47][1], 0.3 + 0.096, delta=1e-3)
        self.assertAlmostEqual(ops[47][2], level(2, 46), delta=NEAR)
        self.assertEqual(len(ops), 61)

    def test_extreme_rates_keep_the_strokes_finite(self):
        # A column step beyond the single range (rate 1e-44 on 1-second rows)
        # and samples per column beyond it (rate 3e38 on long rows).
        for rate, length in ((1e-44, '/L1'), (3e38, '/L20000000')):
            with self.subTest(rate=rate):
                ops = self.draw(trace([0, 100, -100, 50] * 10, rate=rate), '/T4', length)
                self.assertTrue(ops)
                self.assertTrue(all(abs(op[1]) <= 1e6 for op in ops), ops[:4])

    def test_trace_before_the_sheet_starts_with_sample_1000_as_envelope(self):
        # 100 samples a second, 10 s early, on 900-second rows: 31.25
        # samples a column; the first column spans samples 1000 to 1029,
        # the next begins with sample 1029. The baseline is the piece's mean.
        pitch = 7.55 / 4
        scale = pitch / 32767
        values = [k - 1000 for k in range(2000)]
        sud = trace(values, begin=SHEET_START - 10.0)
        for switches, baseline in ((('/N',), 0.0), ((), -0.5)):
            with self.subTest(switches=switches):
                ops = self.draw(sud, '/T4', *switches)
                level = lambda k: centre(pitch, 0) + (values[k] - baseline) * scale
                expected = [('move', 0.3, level(1000)), ('draw', 0.3, level(1000)),
                            ('draw', 0.3, level(1029)), ('draw', 0.3 + 1 / 300, level(1029)),
                            ('draw', 0.3 + 1 / 300, level(1060))]
                for op, want in zip(ops, expected):
                    self.assertEqual(op[0], want[0])
                    self.assertAlmostEqual(op[1], want[1], delta=1e-5)
                    self.assertAlmostEqual(op[2], want[2], delta=1e-5)

    def test_envelope_against_every_sample(self):
        values = [int(20000 * math.sin(k / 7.0)) for k in range(3000)]
        sud = trace(values)
        envelope = self.draw(sud, '/T4', '/N')
        every = self.draw(sud, '/T4', '/N', '/X')
        # Columns advance by 31.25 samples; the column after the one that
        # reaches sample 2968 (3000 - 31 - 1) is the incomplete last one.
        draws = [op for op in envelope if op[0] == 'draw']
        self.assertEqual(len(draws), 2 * 96)
        for k, op in enumerate(draws):
            self.assertAlmostEqual(op[1], 0.3 + (k // 2) / 300, delta=1e-5)
        self.assertEqual(len([op for op in every if op[0] == 'draw']), 2999)
        self.assertAlmostEqual(every[1][1] - every[0][1], 9.6 / 90000, delta=1e-7)
        covered = [op[2] for op in every if op[1] <= draws[-1][1] + 1e-4]
        self.assertAlmostEqual(max(op[2] for op in draws), max(covered), delta=1e-5)
        self.assertAlmostEqual(min(op[2] for op in draws), min(covered), delta=1e-5)

    def test_sample_formats_and_their_offsets(self):
        # Stored words less the format's zero offset; 'u' words are unsigned,
        # so 65535 is +32768 (not -32768 - 32767).
        pitch = 7.55 / 4
        table = [('u', [65535, 32767, 0], [32768, 0, -32767], 32767.0),
                 ('s', [4095, 2048, 0], [2047, 0, -2048], 2048.0),
                 ('i', [-32767, 0, 32767], [-32767, 0, 32767], 32767.0),
                 ('l', [-2 ** 31, 0, 2 ** 31 - 1], [-2 ** 31, 0, 2 ** 31 - 1], 2147483648.0)]
        for letter, stored, signal, full_scale in table:
            with self.subTest(letter=letter):
                ops = self.draw(trace(stored, begin=SHEET_START + 200, rate=1.0, letter=letter),
                                '/T4', '/L100', '/N')
                self.assertEqual(len(ops), 3)
                for op, value in zip(ops, signal):
                    self.assertAlmostEqual(op[2], centre(pitch, 2) + value * pitch / full_scale, delta=NEAR)

    def test_piece_boundary_at_16384_samples(self):
        pitch = 7.55 / 4
        scale = pitch / 32767
        values = [(k % 50) * 100 for k in range(16385)]
        # 16385 samples: a piece of 16384 and one of 1 sample at 163.84 s.
        ops = self.draw(trace(values), '/T4', '/N', '/X')
        moves = [op for op in ops if op[0] == 'move']
        self.assertEqual(len(moves), 2)
        self.assertEqual(len(ops), 16385)
        self.assertEqual(ops[16384][0], 'move')
        self.assertAlmostEqual(ops[16384][1], 0.3 + 163.84 * 9.6 / 900, delta=1e-5)
        self.assertAlmostEqual(ops[16384][2], centre(pitch, 0) + values[16384] * scale, delta=1e-5)
        self.assertAlmostEqual(ops[16383][1], 0.3 + 16383 * 9.6 / 90000, delta=5e-3)
        # 16384 samples: one full piece, then an empty one that draws nothing.
        ops = self.draw(trace(values[:16384]), '/T4', '/N', '/X')
        self.assertEqual(len(ops), 16384)
        self.assertEqual(len([op for op in ops if op[0] == 'move']), 1)

    def test_trace_after_the_sheet_is_never_read(self):
        # The second trace's data block is cut short: reading it would fail.
        first = trace([0] * 100)
        cut = lambda begin: trace([0] * 1000, begin=begin)[:-1500]
        after = self.run_drum(self.write('a.sud', first + cut(SHEET_START + 4 * 900 + 1)),
                              'ABCD', '/P3', '/T4', START_DOY)
        self.assertEqual(after.code, 0, after.out)
        self.assertTrue(after.sheet[1])
        inside = self.run_drum(self.write('b.sud', first + cut(SHEET_START + 900)),
                               'ABCD', '/P3', '/T4', START_DOY)
        self.assertEqual(inside.code, 1)
        self.assertIn('ERROR: Read error', inside.out)
        self.assertTrue(inside.sheet[1], 'the sheet so far is still finished')

    def test_start_time_follows_the_date_format_in_force(self):
        sud = trace([0] * 100)
        cases = [(('/DM', '/S' + START_MONTH_DAY), 100),   # June 16 2003: drawn
                 (('/S' + START_MONTH_DAY, '/DM'), 0)]     # year 6, day 16: long after
        for switches, drawn in cases:
            with self.subTest(switches=switches):
                result = self.run_drum(self.write('a.sud', sud), 'ABCD', '/P3', '/X', *switches)
                self.assertEqual(result.code, 0, result.out)
                self.assertEqual(len(trace_ops(result.sheet[0])), drawn)


class StationTest(DrumCase):
    def rows_drawn(self, sud_bytes, station):
        result = self.run_drum(self.write('a.sud', sud_bytes), station, '/P3', '/T4', '/L100',
                               START_DOY)
        if result.code != 0:
            return result.out
        pitch = 7.55 / 4
        return sorted({round((TOP - pitch / 2 - op[2]) / pitch) for op in trace_ops(result.sheet[0])})

    def test_component_then_the_full_identifier(self):
        sud = (trace([0] * 10, begin=SHEET_START, network='BK', station='CMB', component='ZNE')
               + trace([0] * 10, begin=SHEET_START + 100, network='BK', station='OTH', component='ZNE')
               + trace([0] * 10, begin=SHEET_START + 200, network='BK', station='CMB', component='ZNE'))
        self.assertEqual(self.rows_drawn(sud, 'Z'), [0, 2])
        self.assertEqual(self.rows_drawn(sud, 'oth:z'), [1])

    def test_short_station_name(self):
        def short_only(name):
            body = sw.descrip_trace(sw.station_id('CI', name, 'F'), SHEET_START, 'i', 10, 100.0,
                                    0.0, 0.0, long_id=sw.long_station_id('', '', ''))
            return sw.structure(7, body, sw.samples('i', [0] * 10))
        self.assertEqual(self.rows_drawn(short_only('ABCDE'), 'abcd'), [0])
        # Compared within the five characters: the component letter after a
        # full name is not part of it.
        out = self.rows_drawn(short_only('ABCDE'), 'ABCDEF')
        self.assertIn('\nStation ABCDEF not found in %s\n' % self.path('a.sud'), out)


USAGE = ("Usage: ROTAVEL [switches] InputFilespec StationID [switches]\n\n"
         "Switches:\n"
         "   /Sdatetime = Start time, \"MM,DD,YY,HH,MM,SS.SSS\" or \"YY,JJJ,HH,MM,SS.SSS\"\n"
         "       depending on /D switch, commas may be replaced with any non-digit.\n"
         "   /Ln = Length of single trace in seconds. (900, 15 min)\n"
         "   /Tn = Number of traces on each sheet. (96)\n"
         "   /Mn = Amplitude magnification multiplier. (1)\n"
         "   /C  = Force amplitude unit to counts (volts if data is avail.)\n"
         "   /X  = Perform no decimation while plotting. (DECIMATE)\n"
         "   /Pn = Plot mode: (1)=screen only, 2=screen & hardcopy, 3=hardcopy only.\n"
         "   /Df = Date format: f=('J')=Julian day or day-of-year, f='M'=month/day.\n"
         "   /N  = No baseline removal.\n"
         "\n"
         "[] = optional, () = default.\n"
         "Arguments are not case sensitive.\n")
BANNER = "ROTAVEL - Win32 Version 2.90\n\n"


class SwitchesAndRefusals(DrumCase):
    def test_usage(self):
        sud = self.write('a.sud', trace([0] * 10))
        for args in ((), (sud,), ('/P3',)):
            with self.subTest(args=args):
                result = self.run_drum(*args)
                self.assertEqual(result.code, 1)
                self.assertEqual(result.out, BANNER + USAGE)

    def test_switch_errors(self):
        sud = self.write('a.sud', trace([0] * 10))
        table = [('/L0', "ERROR: Line length seconds must be positive: 0.000000\n\n"),
                 ('/l-2', "ERROR: Line length seconds must be positive: -2.000000\n\n"),
                 ('/Lnan', "ERROR: Line length seconds must be positive: nan\n\n"),
                 ('/L1e300', "ERROR: Line length seconds out of range: 1e300\n\n"),
                 ('/T0', "ERROR: Number of traces must be positive: 0\n\n"),
                 ('/T-3', "ERROR: Number of traces must be positive: -3\n\n"),
                 ('/T40000', "ERROR: Number of traces out of range: 40000\n\n"),
                 ('/M0', "ERROR: Magnification must be positive: 0.000000\n\n"),
                 ('-m-1', "ERROR: Magnification must be positive: -1.000000\n\n"),
                 ('/Minf', "ERROR: Magnification out of range: inf\n\n"),
                 ('/S03,400', "ERROR: Invalid start time: 03,400\nERROR: Bad month value: 14\n\n"),
                 ('/S03,167,99999', "ERROR: Invalid start time: 03,167,99999\n"
                                    "ERROR: Bad hour value: 99999\n\n")]
        for switch, message in table:
            with self.subTest(switch=switch):
                result = self.run_drum(sud, 'ABCD', '/P3', switch)
                self.assertEqual(result.code, 1)
                self.assertEqual(result.out, BANNER + message + USAGE)
                self.assertIsNone(result.sheet)

    def test_plot_mode_warning_and_unknown_switch(self):
        sud = self.write('a.sud', trace([0] * 10))
        for switch in ('/P0', '/P4'):
            with self.subTest(switch=switch):
                result = self.run_drum(sud, 'ABCD', switch)
                self.assertIn("WARNING: Plot mode out of range: %s setting default...\n\n" % switch[2:],
                              result.out)
                # Plot mode 1 wants a window, and none can open here.
                self.assertIn("ERROR: CreateWindow() failed: cannot open display\n", result.out)
                self.assertEqual(result.code, 1)
                self.assertIsNone(result.sheet, 'plot mode 1 writes no file')
        result = self.run_drum(sud, '/Q', 'ABCD', '/P3')
        self.assertIn("WARNING: Unrecognized command line switch: /Q\n\n", result.out)
        self.assertEqual(result.code, 0)
        self.assertTrue(result.sheet[1])

    def test_input_and_station_refusals(self):
        sud = self.write('a.sud', trace([0] * 10))
        result = self.run_drum('missing.sud', 'ABCD', '/P3')
        self.assertEqual((result.code, result.out),
                         (1, BANNER + "\nERROR: input file does not exist: %s\n" % self.path('missing.sud')))
        result = self.run_drum(sud, 'XYZ', '/P3')
        self.assertEqual(result.code, 1)
        self.assertEqual(result.out, BANNER + "Input file: %s\nStation ID: XYZ\n\nIndexing input file...\n"
                         "\nStation XYZ not found in %s\n" % (sud, sud))
        self.assertIsNone(result.sheet)

    def test_unusable_traces_are_skipped(self):
        good = trace([0] * 10, begin=SHEET_START + 1)
        bad = [trace([0] * 10, samples=-5),
               trace([0] * 10, rate=float('nan')),
               trace([0] * 10, rate=0.0),
               trace([0.0] * 10, letter='f')]
        result = self.run_drum(self.write('a.sud', b''.join(bad) + good), 'ABCD', '/P3', '/X',
                               START_DOY)
        self.assertEqual(result.code, 0, result.out)
        for reason in ('negative number of samples', 'sample rate is not a positive number',
                       'sample rate is not a positive number', 'data type cannot be plotted'):
            self.assertIn(reason, result.out)
        self.assertEqual(result.out.count('\nWARNING: Trace at byte '), 4)
        self.assertEqual(len(trace_ops(result.sheet[0])), 10)
        # Only unusable traces: the station is not found.
        result = self.run_drum(self.write('b.sud', b''.join(bad)), 'ABCD', '/P3')
        self.assertEqual(result.code, 1)
        self.assertIn('\nStation ABCD not found in', result.out)

    def test_more_samples_than_the_data_block(self):
        # 40000 samples claimed, 100 held: only those 100 are read.
        sud = self.write('a.sud', trace([7] * 100, samples=40000) + trace([0] * 10, begin=SHEET_START + 50))
        result = self.run_drum(sud, 'ABCD', '/P3', START_DOY, '/X')
        self.assertEqual(result.code, 0, result.out)
        self.assertIn('\nWARNING: Trace at byte 0: 40000 samples do not fit its 200 bytes of data, '
                      '100 plotted\n', result.out)
        self.assertEqual(len(trace_ops(result.sheet[0])), 110)


class BlankSheet(DrumCase):
    def test_a_sheet_without_samples_is_made_with_a_warning_naming_its_span(self):
        sud = self.write('a.sud', trace([0] * 100))   # one second from day 167 00:00
        warning = "\nWARNING: No sample of ABCD lies within the sheet's time span: %s to %s\n"
        table = [
            # The month/day start typed where day of year is the default.
            (('/L10', '/T3', '/S06,16,03,14,05,20'),
             ('06*016+03:14:05.000', '06*016+03:14:35.000')),
            (('/T4', '/L100', '/S03,167,01'), ('03*167+01:00:00.000', '03*167+01:06:40.000')),
            (('/T4', '/L100', '/S03,166,23'), ('03*166+23:00:00.000', '03*166+23:06:40.000')),
            (('/T4', '/L100', '/DM', '/S06,16,03,01'),
             ('06/16/03 01:00:00.000', '06/16/03 01:06:40.000')),
            # The trace begins before the sheet and reaches into it.
            (('/T4', '/L100', '/S03,167,00,00,00.5'), None),
            (('/T4', '/L100', START_DOY), None),
        ]
        for switches, span in table:
            with self.subTest(switches=switches):
                result = self.run_drum(sud, 'ABCD', '/P3', '/X', *switches)
                self.assertEqual(result.code, 0, result.out)
                self.assertTrue(result.sheet[1])
                drawn = trace_ops(result.sheet[0])
                if span is None:
                    self.assertTrue(drawn)
                    self.assertNotIn('WARNING', result.out)
                else:
                    self.assertEqual(drawn, [])
                    self.assertTrue(result.out.endswith(warning % span), result.out)


if __name__ == '__main__':
    main()
