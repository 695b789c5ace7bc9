"""KORVEN's spectra and diagram read back from the plot metafile (plot mode
3, queued): curve values against closed forms (impulse: I*dt*sinc^2(pi*dt/T)
for the undamped pseudo-velocity; harmonic base motion at resonance: A/(2h))
and against scipy's exact solution for linearly interpolated input
(scipy.signal.lsim), and the layout: frame, ticks, labels, marker, legend."""
import math
import unittest

import numpy
from scipy import linalg, signal

import korvenrun as kr
import sudsfix as sf

DEFAULT_X_DECADES = [kr.FRAME_X + k * 2.0625 for k in range(5)]  # 0.01 to 100 s


def impulse(count=2000, at=500, size=10000):
    samples = [0] * count
    samples[at] = size
    return samples


def oracle_maxima(trace, dt, period, damping):
    """Peak |relative displacement| and |relative velocity| at the samples,
    exact for base accelerations linear between samples."""
    omega = 2.0 * math.pi / period
    system = signal.StateSpace([[0.0, 1.0], [-omega * omega, -2.0 * damping * omega]],
                               [[0.0], [-1.0]], numpy.eye(2), [[0.0], [0.0]])
    times = numpy.arange(len(trace)) * dt
    _, states, _ = signal.lsim(system, numpy.asarray(trace, dtype=float), times)
    return numpy.max(numpy.abs(states[:, 0])), numpy.max(numpy.abs(states[:, 1]))


def oracle_value(spectrum_type, trace, dt, period, damping):
    sd, sv = oracle_maxima(trace, dt, period, damping)
    omega = 2.0 * math.pi / period
    return [sd, sv, sd * omega, omega * omega * sd][spectrum_type]


class SpectraCase(unittest.TestCase):
    def setUp(self):
        self.scratch = kr.Scratch()
        self.sud = self.scratch.path('ev.sud')

    def tearDown(self):
        self.scratch.close()

    def plot(self, samples, ini, *switches, letter='i', rate=100.0, dampings=1):
        """Runs KORVEN in plot mode 3 on one trace; returns the Diagram."""
        sf.write(self.sud, sf.descrip_trace(samples, rate=rate, letter=letter))
        self.scratch.write_ini(ini)
        for name in self.scratch.queued():
            self.scratch.remove_queued(name)
        code, out, err = self.scratch.run(self.sud, 'Z', '/P3', *switches)
        self.assertEqual(code, 0, err)
        self.assertEqual(self.scratch.queued(), ['plot0000.vxg'])
        return kr.Diagram(self.scratch.plot(), dampings)

    def curve_values(self, diagram, i, periods, low, high):
        """The values of damping i's curve, its x checked against the periods."""
        points = diagram.curve(i)
        self.assertEqual(len(points), len(periods))
        for (x, _), period in zip(points, periods):
            self.assertAlmostEqual(x, kr.period_x(period, periods), places=4)
        return [kr.y_to_value(y, low, high) for _, y in points]


class TestClosedForms(SpectraCase):
    def test_impulse_undamped_pseudo_velocity(self):
        periods = [0.04, 0.08, 0.2, 0.4, 1.0, 2.0]  # multiples of four intervals
        dt, size = 0.01, 10000
        expected = [size * dt * (math.sin(math.pi * dt / t) / (math.pi * dt / t)) ** 2
                    for t in periods]
        self.assertAlmostEqual(expected[0], 81.057, places=3)
        self.assertAlmostEqual(expected[4], 99.967, places=3)
        diagram = self.plot(impulse(size=size), 'PERIOD_VALUES=%s\nDAMPING_VALUES=0\n'
                            % ','.join(map(str, periods)))
        values = self.curve_values(diagram, 0, periods, 10.0, 100.0)
        for period, value, wanted in zip(periods, values, expected):
            self.assertAlmostEqual(value / wanted, 1.0, delta=3e-4, msg='T = %g' % period)

    def test_impulse_in_every_sample_format(self):
        """Stored baseline and peak per data type; the impulse is their
        difference after the zero offset ('u' words unsigned)."""
        rows = [('i', 0, 20000), ('q', -1000, 1000), ('s', 2048, 4095), ('u', 0, 65535),
                ('u', 32767, 65535), ('l', -5, 2000000), ('2', 100, 8388607)]
        for letter, base, peak in rows:
            with self.subTest(letter=letter, base=base):
                samples = [base] * 2000
                samples[500] = peak
                diagram = self.plot(samples, 'PERIOD_VALUES=0.5,1.0\nDAMPING_VALUES=0\n',
                                    letter=letter)
                size = peak - base
                wanted = size * 0.01 * (math.sin(math.pi * 0.01) / (math.pi * 0.01)) ** 2
                low, high = kr.value_axis([wanted * 0.99, wanted])
                value = self.curve_values(diagram, 0, [0.5, 1.0], low, high)[1]
                self.assertAlmostEqual(value / wanted, 1.0, delta=3e-4)

    def test_harmonic_base_motion_at_resonance(self):
        """Base acceleration 1e6*sin(wt), T = 1 s, h = 0.05, 60 s: the base
        displacement amplitude is A = 1e6/w^2; SD reaches A/(2h), the
        pseudo-acceleration w^2*SD reaches 1e6/(2h)."""
        omega = 2.0 * math.pi
        samples = [round(1.0e6 * math.sin(omega * i * 0.01)) for i in range(6000)]
        ini = 'PERIOD_VALUES=0.5,1.0,2.0\nDAMPING_VALUES=0.05\n'
        for switch, wanted in (('/R0', 1.0e6 / omega ** 2 / 0.1), ('/R3', 1.0e6 / 0.1)):
            with self.subTest(switch=switch):
                diagram = self.plot(samples, ini, switch, letter='l')
                table = [oracle_value(int(switch[2]), samples, 0.01, t, 0.05)
                         for t in (0.5, 1.0, 2.0)]
                low, high = kr.value_axis(table)
                value = self.curve_values(diagram, 0, [0.5, 1.0, 2.0], low, high)[1]
                self.assertAlmostEqual(value / wanted, 1.0, delta=0.005)


class TestAgainstScipy(SpectraCase):
    PERIODS = [0.05, 0.13, 0.5, 1.7, 6.0]
    DAMPINGS = [0.0, 0.05, 0.3]

    def trace(self, offset=0):
        rng = numpy.random.default_rng(7)
        t = numpy.arange(1500) * 0.01
        wave = 8000 * numpy.sin(2 * math.pi * 1.3 * t) * numpy.exp(-0.3 * t)
        wave += 3000 * numpy.sin(2 * math.pi * 7.0 * t) + rng.normal(0, 1500, t.size)
        return [int(v) + offset for v in numpy.round(wave)]

    def check(self, samples, prepared, spectrum_type, *switches, ini_extra='', tolerance=5e-4):
        ini = 'PERIOD_VALUES=%s\nDAMPING_VALUES=%s\n%s' % (
            ','.join(map(str, self.PERIODS)), ','.join(map(str, self.DAMPINGS)), ini_extra)
        diagram = self.plot(samples, ini, '/R%d' % spectrum_type, *switches,
                            dampings=len(self.DAMPINGS))
        table = [[oracle_value(spectrum_type, prepared, 0.01, t, h) for t in self.PERIODS]
                 for h in self.DAMPINGS]
        low, high = kr.value_axis([v for row in table for v in row])
        for i, row in enumerate(table):
            got = self.curve_values(diagram, i, self.PERIODS, low, high)
            for period, value, wanted in zip(self.PERIODS, got, row):
                self.assertAlmostEqual(value / wanted, 1.0, delta=tolerance,
                                       msg='h = %g, T = %g' % (self.DAMPINGS[i], period))

    def test_four_spectrum_types_with_the_baseline_removed(self):
        samples = self.trace(offset=2500)
        mean = sum(samples[:200]) / 200.0
        prepared = [s - mean for s in samples]
        for spectrum_type in range(4):
            with self.subTest(spectrum_type=spectrum_type):
                self.check(samples, prepared, spectrum_type)

    def test_baseline_length_from_switch_and_ini(self):
        samples = self.trace(offset=-4000)
        for switches, ini, count in (((), 'BASELINE=50\n', 50), (('/B700',), '', 700),
                                     (('/B1400',), 'BASELINE=9\n', 1400),
                                     ((), 'BASELINE=0\n', 0),
                                     (('/B32767',), '', len(samples))):
            with self.subTest(count=count):
                mean = sum(samples[:count]) / count if count else 0.0
                prepared = [s - mean for s in samples]
                self.check(samples, prepared, 2, *switches, ini_extra=ini)

    def test_first_difference(self):
        samples = self.trace(offset=900)
        prepared = [(samples[i + 1] - samples[i]) / 0.01 for i in range(len(samples) - 1)]
        self.check(samples, prepared, 1, '/d')
        self.check(samples, prepared, 1, ini_extra='DIFFERENTIATE=Y\n')


def exact_steps(pairs, dt):
    """The exact one-sample step of each (period, damping) oscillator for an
    input linear between samples: x_i = Ad x_(i-1) + B0 a_(i-1) + B1 a_i, from
    the matrix exponential of the system augmented with the input and its
    slope (the discretisation scipy.signal.lsim uses)."""
    ad, b0, b1 = [], [], []
    for period, damping in pairs:
        omega = 2.0 * math.pi / period
        augmented = numpy.zeros((4, 4))
        augmented[:2, :2] = numpy.array([[0.0, 1.0], [-omega * omega, -2.0 * damping * omega]]) * dt
        augmented[:2, 2] = numpy.array([0.0, -1.0]) * dt
        augmented[2, 3] = 1.0
        step = linalg.expm(augmented)
        ad.append(step[:2, :2])
        b0.append(step[:2, 2] - step[:2, 3])
        b1.append(step[:2, 3])
    return numpy.array(ad), numpy.array(b0), numpy.array(b1)


def exact_maxima(trace, dt, pairs):
    """Peak |relative displacement| and |relative velocity| at the samples of
    every oscillator at once, stepped in double precision."""
    ad, b0, b1 = exact_steps(pairs, dt)
    state = numpy.zeros((len(pairs), 2))
    peak = numpy.zeros((len(pairs), 2))
    for i in range(1, len(trace)):
        state = numpy.einsum('kij,kj->ki', ad, state) + b0 * trace[i - 1] + b1 * trace[i]
        numpy.maximum(peak, numpy.abs(state), out=peak)
    return peak[:, 0], peak[:, 1]


class TestExactResponse(SpectraCase):
    """The default tables (0.04 to 30 s, six dampings) against the exact
    response of the trace KORVEN computes from (its float samples), on a
    band-limited and a broadband record, with the baseline removed and with
    the first difference."""
    COUNT = 8000  # 80 s at 100 per second, well past the longest period

    def records(self):
        rng = numpy.random.default_rng(11)
        spectrum = numpy.fft.rfft(rng.normal(0.0, 1.0, self.COUNT))
        frequencies = numpy.fft.rfftfreq(self.COUNT, 0.01)
        spectrum[(frequencies < 0.5) | (frequencies > 8.0)] = 0.0
        band = numpy.fft.irfft(spectrum, self.COUNT)
        band = numpy.round(band / numpy.abs(band).max() * 3.0e6) + 40000
        broad = numpy.round(rng.normal(0.0, 1.0e6, self.COUNT)) - 25000
        broad[3000:3010] += 4.0e6  # a burst with a step's worth of content
        return {'band-limited': band.astype(int), 'broadband': broad.astype(int)}

    def prepared(self, samples, differentiate):
        """The float trace KORVEN works on: baseline mean of 200 samples in
        double, or the float first difference over the float interval."""
        values = numpy.asarray(samples, dtype=numpy.float64)
        if not differentiate:
            return (values - values[:200].mean()).astype(numpy.float32).astype(float)
        singles = values.astype(numpy.float32)
        dt = numpy.float32(1.0) / numpy.float32(100.0)
        return ((singles[1:] - singles[:-1]) / dt).astype(float)

    def test_every_default_period_and_damping(self):
        periods, dampings = kr.DEFAULT_PERIODS, kr.DEFAULT_DAMPINGS
        pairs = [(kr.f32(t), kr.f32(h)) for h in dampings for t in periods]
        for name, samples in self.records().items():
            for differentiate in (False, True):
                trace = self.prepared(samples, differentiate)
                sd, sv = exact_maxima(trace, 0.01, pairs)
                omega = numpy.array([2.0 * math.pi / t for t, _ in pairs])
                for spectrum_type, values in ((2, sd * omega), (1, sv)):
                    with self.subTest(record=name, differentiate=differentiate,
                                      spectrum_type=spectrum_type):
                        switches = ['/R%d' % spectrum_type] + (['/D'] if differentiate else [])
                        diagram = self.plot(samples, '', *switches, letter='l',
                                            dampings=len(dampings))
                        low, high = kr.value_axis(list(values))
                        for i, h in enumerate(dampings):
                            got = self.curve_values(diagram, i, periods, low, high)
                            wanted = values[i * len(periods):(i + 1) * len(periods)]
                            for period, value, exact in zip(periods, got, wanted):
                                self.assertAlmostEqual(value / exact, 1.0, delta=1e-4,
                                                       msg='h = %g, T = %g' % (h, period))

    def test_exact_steps_agree_with_lsim(self):
        """The vectorised stepping is lsim's solution, at the table's ends."""
        trace = self.prepared(self.records()['broadband'][:1500], False)
        pairs = [(30.0, 0.0), (0.04, 0.5), (1.0, 0.05)]
        sd, sv = exact_maxima(trace, 0.01, pairs)
        for k, (period, damping) in enumerate(pairs):
            want_sd, want_sv = oracle_maxima(trace, 0.01, period, damping)
            self.assertAlmostEqual(sd[k] / want_sd, 1.0, delta=1e-9)
            self.assertAlmostEqual(sv[k] / want_sv, 1.0, delta=1e-9)


class TestLayout(SpectraCase):
    def test_default_tables_frame_ticks_labels_marker_legend(self):
        diagram = self.plot(impulse(), '', dampings=6)
        self.assertEqual(self.scratch.plot()[:3],
                         [('window', 0.0, 0.0, 10.0, 8.0), ('colour', 7), ('line', 0)])
        f = kr.f32
        frame = [[(f(1.32), f(0.3)), (f(9.57), f(0.3))], [(f(1.32), f(7.1)), (f(9.57), f(7.1))],
                 [(f(1.12), f(0.5)), (f(1.12), f(6.9))], [(f(9.77), f(0.5)), (f(9.77), f(6.9))]]
        for line in frame:
            self.assertIn(line, diagram.axes)
        # Period axis 0.01 to 100 s: five decades ticks, eight between each.
        for low, high in ((0.3, 0.43), (7.1, 6.97)):
            xs = diagram.vertical_lines(low, high)
            self.assertEqual(len(xs), 5)
            for x, wanted in zip(xs, DEFAULT_X_DECADES):
                self.assertAlmostEqual(x, wanted, places=4)
        periods = [m * 10.0 ** k for k in range(-2, 2) for m in range(2, 10)]
        for low, high in ((0.3, 0.38), (7.1, 7.02)):
            xs = diagram.vertical_lines(low, high)
            self.assertEqual(len(xs), 32)
            for x, period in zip(xs, periods):
                self.assertAlmostEqual(x, kr.period_x(period, [0.04, 30.0]), places=4)
        self.check_labels(diagram, [(x, 0.2) for x in DEFAULT_X_DECADES],
                          ['.01', '.1', '1.', '10.', '100.'], horizontal=True)
        # Value axis: whole decades from the bottom to the top of the frame.
        ys = diagram.horizontal_lines(1.12, 1.25)
        self.assertEqual(diagram.horizontal_lines(9.77, 9.64), ys)
        self.assertGreaterEqual(len(ys), 2)
        self.assertAlmostEqual(ys[0], 0.5, places=5)
        self.assertAlmostEqual(ys[-1], 6.9, places=5)
        steps = [b - a for a, b in zip(ys, ys[1:])]
        self.assertAlmostEqual(max(steps), min(steps), places=4)
        self.assertEqual(len(diagram.horizontal_lines(1.12, 1.2)), 8 * len(steps))
        # The marker at ten sampling intervals: 0.1 s at 100 per second.
        x = kr.period_x(0.1, [0.04, 30.0])
        self.assertEqual(len(diagram.marker), 2)
        for point, y in zip(diagram.marker, (1.0, 6.4)):
            self.assertAlmostEqual(point[0], x, places=5)
            self.assertAlmostEqual(point[1], y, places=6)
        # Legend and curve of each damping in its colour and line type.
        for i, (x, colour) in enumerate(zip([2.3, 3.2, 4.1, 5.0, 5.9, 6.8], [7, 1, 2, 3, 4, 5])):
            self.assertEqual(diagram.curves[i]['colour'], colour)
            self.assertEqual(diagram.curves[i]['line'], i)
            self.assertEqual(diagram.legend_origin(i), (f(x), f(7.2)))
            self.assertEqual(len(diagram.curve(i)), 94)
        # Header texts, each ending with a move back to its origin.
        lone = [line[0] for s in diagram.header for line in s['polylines'] if len(line) == 1]
        for origin in ((0.01, 0.01), (0.08, 3.7), (0.3, 3.7)):
            self.assertIn((f(origin[0]), f(origin[1])), lone)
        self.assertEqual(self.scratch.plot()[-1], ('end',))

    def check_labels(self, diagram, centres, labels, horizontal):
        """Stroke text of cell size 0.1 centred on each point, as wide as
        its label."""
        for (cx, cy), label in zip(centres, labels):
            half = len(label) * 0.05
            points = [p for line in diagram.axes for p in line
                      if abs(p[0] - cx) <= half + 0.01 and abs(p[1] - cy) <= 0.06
                      and len(line) > 1]
            self.assertTrue(points, label)
            xs = [p[0] for p in points]
            self.assertLess(min(xs), cx - (half - 0.1) + 1e-6, label)
            self.assertGreater(max(xs), cx + (half - 0.1) - 1e-6, label)

    def test_legend_positions_and_colours_by_damping_count(self):
        rows = [('0,0.1,0.2,0.3,0.4,0.5,0.6,0.7', [1.4, 2.3, 3.2, 4.1, 5.0, 5.9, 6.8, 7.7],
                 [7, 1, 2, 3, 4, 5, 6, 8]),
                ('0.05', [4.55], [7])]
        for dampings, xs, colours in rows:
            with self.subTest(dampings=dampings):
                diagram = self.plot(impulse(), 'PERIOD_VALUES=0.1,1\nDAMPING_VALUES=%s\n'
                                    % dampings, dampings=len(xs))
                for i, (x, colour) in enumerate(zip(xs, colours)):
                    self.assertEqual(diagram.curves[i]['colour'], colour)
                    self.assertEqual(diagram.curves[i]['line'], i)
                    self.assertEqual(diagram.legend_origin(i), (kr.f32(x), kr.f32(7.2)))

    def test_period_axis_ends(self):
        """A last period of 10 s still takes the axis a decade further."""
        rows = [('0.1,0.5,10', 0.1, 100.0, 3), ('0.04,0.09', 0.01, 0.1, 1),
                ('1,2,30', 1.0, 100.0, 2)]
        for periods, low, high, decades in rows:
            with self.subTest(periods=periods):
                diagram = self.plot(impulse(), 'PERIOD_VALUES=%s\nDAMPING_VALUES=0\n' % periods)
                xs = diagram.vertical_lines(0.3, 0.43)
                self.assertEqual(len(xs), decades + 1)
                self.assertAlmostEqual(xs[0], 1.32, places=5)
                self.assertAlmostEqual(xs[-1], 9.57, places=5)
                self.assertEqual(len(diagram.vertical_lines(0.3, 0.38)), 8 * decades)

    def test_zero_trace_draws_the_frame_without_curves(self):
        diagram = self.plot([300] * 500, 'PERIOD_VALUES=0.1,1\nDAMPING_VALUES=0,0.1\n',
                            dampings=2)
        self.assertEqual([diagram.curve(i) for i in range(2)], [[], []])
        ys = diagram.horizontal_lines(1.12, 1.25)  # the value axis runs from 1 to 10
        self.assertEqual(len(ys), 2)
        self.assertAlmostEqual(ys[0], 0.5, places=5)
        self.assertAlmostEqual(ys[1], 6.9, places=5)


if __name__ == '__main__':
    kr.main()
