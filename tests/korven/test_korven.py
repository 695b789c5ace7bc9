"""KORVEN as a program: usage text, switches and their warnings, the
[KORVEN] settings under the switches, trace selection and conversion, the
refused traces, the progress line and ESC. Fixtures come from sudsfix.py,
plots are read back from the queued metafile (plot mode 3)."""
import math
import os
import struct
import unittest

import korvenrun as kr
import sudsfix as sf

USAGE = (
    "Usage: KORVEN [switches] sudsfilespec stationname [switches]\n\n"
    "Switches:\n"
    "   /Pn    - Plot mode: 1=screen, 2=both, 3=hardcopy. (2)\n"
    "   /D     - Differentiate waveform before computing response (NO)\n"
    "   /Bn    - Remove baseline (DC offset) of n samples. (200)\n"
    "   /Rn    - Response spectra type:\n"
    "      /R0    - Relative displacement response.\n"
    "      /R1    - Relative velocity response.\n"
    "     (/R2)   - Pseudo-velocity response.\n"
    "      /R3    - Pseudo-acceleration response.\n\n"
    "   sudsfilespec - SUDS 1.4x data file\n"
    "   stationname  - Station/component identifier for waveform to process.\n\n"
    "[] = optional, () = default value.\n"
    "Returns exit code 1 if an error occurred, otherwise 0.\n"
    "Switches & args are not case-sensitive. Switches may appear in any order.\n")
BANNER = 'KORVEN - Version 2.90\n\n'
FEW_PERIODS = 'PERIOD_VALUES=0.1,0.5,1.0\nDAMPING_VALUES=0.05\n'
TYPE_LINES = ['Relative displacement response.', 'Relative velocity response.',
              'Pseudo-velocity response.', 'Pseudo-acceleration response.']


def impulse(count=1000, at=400, size=10000):
    samples = [0] * count
    samples[at] = size
    return samples


class KorvenCase(unittest.TestCase):
    def setUp(self):
        self.scratch = kr.Scratch()
        self.scratch.write_ini(FEW_PERIODS)
        self.sud = self.scratch.path('ev.sud')
        sf.write(self.sud, sf.descrip_trace(impulse(), station='ABC'))

    def tearDown(self):
        self.scratch.close()

    def run_korven(self, *args, **kw):
        return self.scratch.run(*args, **kw)

    def marker_period(self, periods=(0.1, 0.5, 1.0)):
        """The period where the grey marker stands in the queued plot."""
        diagram = kr.Diagram(self.scratch.plot(), 1)
        x = diagram.marker[0][0]
        low, high = kr.period_axis(list(periods))
        return 10 ** ((x - kr.FRAME_X) * math.log10(high / low) / kr.FRAME_WIDTH) * low


class TestCommandLine(KorvenCase):
    def test_usage_ends_with_exit_code_0(self):
        for args in ([], [self.sud], ['/P3', self.sud], [self.sud, 'ABC:Z', '/?'], ['-?']):
            with self.subTest(args=args):
                code, out, err = self.run_korven(*args)
                self.assertEqual(code, 0)
                self.assertEqual(out, BANNER + USAGE)
                self.assertEqual(self.scratch.queued(), [])

    def test_switch_values_out_of_range(self):
        rows = [
            ('/B0', 'WARNING: /B switch: value out of range: 1-32767\n', None),
            ('/B', 'WARNING: /B switch: value out of range: 1-32767\n', None),
            ('/B40000', 'WARNING: /B switch: value out of range: 1-32767\n', None),
            ('/P0', 'WARNING: /P switch: value out of range: 1-3\n', None),
            ('/P4', 'WARNING: /P switch: value out of range: 1-3\n', None),
            ('/P65539', '', None),   # taken as a 16-bit number: 3
            ('/P99999999999', 'WARNING: /P switch: value out of range: 1-3\n', None),
            ('/R-1', 'WARNING: /R switch: value out of range: 0-3\n', 2),
            ('/R4', 'WARNING: /R switch: value out of range: 0-3\n', 2),
            ('/R65536', '', 0),      # taken as a 16-bit number: 0
            ('/R65537x', '', 1),
            ('/R-65535', '', 1),
            ('/R99999999999', 'WARNING: /R switch: value out of range: 0-3\n', 2),
            ('/r0', '', 0),
            ('-R 1', '', 1),
            ('/R3x', '', 3),
            ('/X7', '', 2),
        ]
        for switch, warning, spectrum_type in rows:
            with self.subTest(switch=switch):
                code, out, err = self.run_korven(self.sud, 'ABC:Z', switch, '/P3')
                self.assertEqual(code, 0)
                self.assertEqual(err, warning)
                if spectrum_type is not None:
                    self.assertIn('\n' + TYPE_LINES[spectrum_type] + '\n', out)

    def test_switches_override_the_ini_file(self):
        self.scratch.write_ini(FEW_PERIODS + 'SPECTRA=0\n')
        code, out, _ = self.run_korven('/P3', self.sud, 'ABC:Z')
        self.assertIn(TYPE_LINES[0], out)
        code, out, _ = self.run_korven('/P3', self.sud, 'ABC:Z', '/R3')
        self.assertIn(TYPE_LINES[3], out)

    def test_start_lines_and_the_last_plain_argument_is_the_station(self):
        code, out, err = self.run_korven('ev.sud', 'XYZ', '/P3', 'abc:z')
        self.assertEqual(code, 0, err)
        self.assertTrue(out.startswith(
            BANNER + 'Input file: %s\nStation:    abc:z\n\n' % self.sud), out)
        self.assertIn('\n1 damping values range from 0.050000 to 0.050000.\n'
                      '3 period values range from 0.100000 to 1.000000 seconds.\n\n', out)

    def test_long_station_text_is_cut_to_31_characters(self):
        code, out, err = self.run_korven(self.sud, 'N' * 40, '/P3')
        self.assertIn('Station:    %s\n' % ('N' * 31), out)
        self.assertIn('ERROR: station %s not found in %s\n' % ('N' * 31, self.sud), err)

    def test_missing_ini_file_leaves_the_defaults_silently(self):
        os.remove(os.path.join(self.scratch.etc, 'quorvel.ini'))
        code, out, err = self.run_korven(self.sud, 'ABC:Z', '/P3')
        # The default hardcopy tries the printer; where that fails (no
        # printer here) the plot is lost and the run fails with it.
        self.assertEqual(code, 1 if 'ERROR: Executing DOS command' in err else 0, err)
        self.assertIn('6 damping values range from 0.000000 to 0.500000.\n'
                      '94 period values range from 0.040000 to 30.000000 seconds.\n', out)
        # The plotting library reports the missing file; KORVEN says nothing.
        self.assertTrue(err.startswith('\nWARNING: Unable to open initialization file: %s\n'
                                       % os.path.join(self.scratch.etc, 'quorvel.ini')), err)
        self.assertEqual(err.count('WARNING'), 1, err)

    def test_refused_period_list_warns_and_keeps_the_defaults(self):
        self.scratch.write_ini('PERIOD_VALUES=0.5,0.1\n')
        code, out, err = self.run_korven(self.sud, 'ABC:Z', '/P3')
        self.assertEqual(code, 0)
        self.assertIn('WARNING: PERIOD_VALUES must be positive and ascending', err)
        self.assertIn('94 period values range from 0.040000 to 30.000000 seconds.', out)


class TestTraceInput(KorvenCase):
    def test_station_selection(self):
        """The marker stands at ten sampling intervals, so each trace gets
        its own sample rate and the marker tells which one was taken."""
        traces = [
            sf.comment('first'),
            sf.descrip_trace(impulse(), rate=100.0, station='AAA', component='N'),
            sf.descrip_trace(impulse(), rate=50.0, station='BBB', component='Z'),
            sf.descrip_trace(impulse(), rate=20.0, station='CCC', component='Z', network='YY',
                             long_id=sf.long_station_id('NET', 'LONGNAME', 'ZN')),
            sf.descrip_trace(impulse(), rate=40.0, station='DDD', component='E',
                             rate_correction=-20.0),
        ]
        sf.write(self.sud, *traces)
        rows = [
            ('Z', 0.2),              # a component alone: the first Z, any station
            ('z', 0.2),
            ('AAA:N', 0.1),
            ('aa:n', 0.1),           # prefix and case
            ('CCC:Z', None),         # a long identifier hides the short one
            ('LONG:Z', 0.5),         # Z matches the component ZN
            ('NET:LONGNAME:ZN', 0.5),
            ('XX:LONGNAME:Z', None),
            ('XX:BBB:Z', 0.2),
            ('DDD:E', 0.5),          # rate plus its correction: 20 per second
            ('E', 0.5),
            ('Q', None),
        ]
        for station, period in rows:
            with self.subTest(station=station):
                for name in self.scratch.queued():
                    os.remove(os.path.join(self.scratch.queue, name))
                code, out, err = self.run_korven(self.sud, station, '/P3')
                if period is None:
                    self.assertEqual(code, 1)
                    self.assertEqual(err, '\nERROR: station %s not found in %s\n'
                                     % (station, self.sud))
                    self.assertEqual(self.scratch.queued(), [])
                else:
                    self.assertEqual(code, 0, err)
                    self.assertAlmostEqual(self.marker_period(), period, places=4)

    def test_refused_inputs(self):
        good = impulse()
        rows = [
            ('missing file', None, 'ERROR: Unable to open'),
            ('one sample', sf.descrip_trace([5]),
             '\nERROR: station Z in %s has fewer than 2 samples\n'),
            ('no samples', sf.descrip_trace([]),
             '\nERROR: station Z in %s has fewer than 2 samples\n'),
            ('negative count', sf.descrip_trace(good, sample_count=-5),
             '\nERROR: station Z in %s has fewer than 2 samples\n'),
            ('zero rate', sf.descrip_trace(good, rate=0.0),
             '\nERROR: station Z in %s has no valid sample rate\n'),
            ('negative rate', sf.descrip_trace(good, rate=-100.0),
             '\nERROR: station Z in %s has no valid sample rate\n'),
            ('NaN rate', sf.descrip_trace(good, rate=float('nan')),
             '\nERROR: station Z in %s has no valid sample rate\n'),
            ('infinite rate', sf.descrip_trace(good, rate=float('inf')),
             '\nERROR: station Z in %s has no valid sample rate\n'),
            ('rate too small for its interval', sf.descrip_trace(good, rate=1e-39),
             '\nERROR: station Z in %s has no valid sample rate\n'),
            # Ten sampling intervals, the grey line's period, beyond the float range.
            ('rate too small for its grey line', sf.descrip_trace(good, rate=1e-38),
             '\nERROR: station Z in %s has no valid sample rate\n'),
            ('rate of 2.9e-38', sf.descrip_trace(good, rate=2.9e-38),
             '\nERROR: station Z in %s has no valid sample rate\n'),
            ('correction cancels the rate', sf.descrip_trace(good, rate_correction=-100.0),
             '\nERROR: station Z in %s has no valid sample rate\n'),
            ('float samples', sf.descrip_trace([1.0, 2.0], letter='f'),
             '\nERROR: unsupported data type!\n'),
            ('out of sync', b'X6' + b'\0' * 20,
             'ERROR: File out of sync'),
        ]
        for name, fixture, message in rows:
            with self.subTest(name=name):
                path = self.scratch.path('bad.sud')
                if os.path.exists(path):
                    os.remove(path)
                if fixture is not None:
                    sf.write(path, sf.comment('c'), fixture)
                code, out, err = self.run_korven(path, 'Z', '/P3')
                self.assertEqual(code, 1)
                self.assertIn(message.replace('%s', path) if '%s' in message else message, err)
                self.assertNotIn('Computing', out)
                self.assertEqual(self.scratch.queued(), [])
                self.assertEqual(os.listdir(self.scratch.tmp), [])

    def test_rate_that_leaves_no_finite_cell(self):
        """A rate of 3e38 with /D makes every response infinite or NaN: the
        trace is refused as one without a valid rate, and no plot is made."""
        sf.write(self.sud, sf.descrip_trace(impulse(), rate=3e38))
        code, out, err = self.run_korven(self.sud, 'Z', '/P3', '/D')
        self.assertEqual(code, 1)
        self.assertEqual(err, '\nERROR: station Z in %s has no valid sample rate\n' % self.sud)
        self.assertIn('Computing response curves: 100%', out)
        self.assertEqual(self.scratch.queued(), [])
        self.assertEqual(os.listdir(self.scratch.tmp), [])
        # The smallest rate whose grey line is finite still makes its plot.
        sf.write(self.sud, sf.descrip_trace(impulse(), rate=3e-38))
        code, out, err = self.run_korven(self.sud, 'Z', '/P3')
        self.assertEqual(code, 0, err)
        self.assertEqual(len(self.scratch.queued()), 1)

    def test_data_block_shorter_than_its_count_shortens_the_trace(self):
        """5000 samples announced, 1000 present in the block, a file after it."""
        data = sf.pack_samples('i', impulse(1000))
        sf.write(self.sud, sf.descrip_trace([], sample_count=5000, data=data),
                 sf.comment('after'))
        code, out, err = self.run_korven(self.sud, 'Z', '/P3')
        self.assertEqual(code, 0, err)
        self.assertEqual(err, '\nWARNING: data block of station Z holds 1000 of 5000 samples\n')
        # Cut by the end of the file, the block is shortened the same way.
        sf.write(self.sud, sf.descrip_trace([], sample_count=900, data=data[:1200],
                                            data_length=1800))
        code, out, err = self.run_korven(self.sud, 'Z', '/P3')
        self.assertEqual(code, 0, err)
        self.assertEqual(err, '\nWARNING: data block of station Z holds 600 of 900 samples\n')


class TestHeaderTexts(KorvenCase):
    def station_line_strokes(self, rate):
        """The strokes of the upright "STATION: ..., SAMPLING PERIOD: ..."
        text (the only header text left of x 0.2 above the date line)."""
        sf.write(self.sud, sf.descrip_trace(impulse(), rate=rate))
        for name in self.scratch.queued():
            self.scratch.remove_queued(name)
        code, out, err = self.run_korven(self.sud, 'Z', '/P3')
        self.assertEqual(code, 0, err)
        header = kr.Diagram(self.scratch.plot(), 1).header
        return [line for part in header for line in part['polylines']
                if all(x < 0.2 and y > 0.2 for x, y in line)]

    def test_sampling_period_is_the_single_precision_reciprocal(self):
        # 1/20000 is 4.99999987e-05 as a single, so "%.4f" shows 0.0000 (in
        # double precision it would round up to 0.0001).
        strokes = self.station_line_strokes(20000.0)
        self.assertTrue(strokes)
        self.assertEqual(strokes, self.station_line_strokes(1.0e6))
        self.assertNotEqual(strokes, self.station_line_strokes(10000.0))


class TestProgress(KorvenCase):
    def test_percentages_rise_to_99_then_100(self):
        self.scratch.write_ini('')
        code, out, err = self.run_korven(self.sud, 'Z', '/P3')
        self.assertEqual(code, 0, err)
        steps = out.split('\rComputing response curves: ')[1:]
        percents = [int(step.split('%')[0]) for step in steps]
        self.assertEqual(len(percents), 565)
        self.assertEqual(percents[0], 0)
        self.assertEqual(percents[-2], 99)
        self.assertEqual(sorted(percents[:-1]), percents[:-1])
        self.assertTrue(steps[-1].startswith('100%\n'))

    def test_escape_stops_the_computation(self):
        code, out, err = self.run_korven(self.sud, 'Z', '/P3', stdin=b'\x1b')
        self.assertEqual(code, 1)
        self.assertTrue(out.endswith('\rComputing response curves: 0%'), out[-60:])
        self.assertEqual(err, '')
        self.assertEqual(self.scratch.queued(), [])

    def test_escape_while_the_oscillators_run(self):
        """ESC typed once the second group of oscillators is under way stops
        the run before the table is complete, as at the first oscillator."""
        count = 2000000  # a few seconds of work with the default tables
        pattern = struct.pack('<1000h', *[(k * 7919) % 2001 - 1000 for k in range(1000)])
        sf.write(self.sud, sf.descrip_trace([], station='ABC', sample_count=count,
                                            data=pattern * (count // 1000)))
        self.scratch.write_ini('')
        program = self.scratch.start(self.sud, 'Z', '/P3')
        try:
            seen = kr.read_until(program, b'curves: 2%', 60)
            self.assertIn(b'curves: 2%', seen)
            out, err = program.communicate(b'\x1b', timeout=120)
        finally:
            if program.poll() is None:
                program.kill()
                program.wait()
        out = (seen + out).decode('latin-1')
        self.assertEqual(program.returncode, 1, err)
        self.assertEqual(err, b'')
        self.assertNotIn('100%', out)
        self.assertRegex(out, r'\rComputing response curves: \d+%$')
        self.assertEqual(self.scratch.queued(), [])

    def test_other_keys_are_dropped(self):
        code, out, err = self.run_korven(self.sud, 'Z', '/P3', stdin=b'ax\r')
        self.assertEqual(code, 0, err)
        self.assertIn('Computing response curves: 100%\n', out)
        self.assertEqual(self.scratch.queued(), ['plot0000.vxg'])


if __name__ == '__main__':
    kr.main()
