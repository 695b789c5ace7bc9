"""KELTRA: window rules, cutting and padding checked sample by sample,
corrections, letter changes, the two questions answered through a pipe,
and the refusals, on fixtures from the independent writer sudsfix.py."""
import os
import pty
import struct
import subprocess
import termios
import time
import unittest

import harness
import sudsfix as sf
from harness import run

T0 = sf.epoch(2003, 6, 16, 10, 0, 0)
STA1 = [(i * 7) % 2000 - 1000 for i in range(600)]    # 'i', 10 sps, T0 .. T0+60
STA2 = [i * 100000 - 3 for i in range(900)]            # 'l', 10 sps, T0+30 .. T0+120


def keltra(args, stdin=b''):
    return run('keltra', args, stdin)


def read_bytes(path):
    with open(path, 'rb') as stream:
        return stream.read()


class WindowRules(harness.TempDirCase):
    """The window of each switch, and every output sample of both traces."""

    def setUp(self):
        super().setUp()
        self.in1, self.in2, self.out = self.path('a.sud'), self.path('b.sud'), self.path('o.sud')
        sf.write_file(self.in1, sf.descrip_trace('STA1', T0, 'i', STA1, 10.0))
        sf.write_file(self.in2, sf.descrip_trace('STA2', T0 + 30, 'l', STA2, 10.0))

    # switches, IST and LST lines, then per station (lead pads, first and
    # end index of the kept samples, tail pads), None when left out.
    ROWS = [
        ([], '06/16/03 10:00:00.000', '06/16/03 10:02:00.000', T0,
         (0, 0, 600, 600), (300, 0, 900, 0)),
        (['/MIN'], '06/16/03 10:00:30.000', '06/16/03 10:01:00.000', T0 + 30,
         (0, 300, 600, 0), (0, 0, 300, 0)),
        (['/min'], '06/16/03 10:00:00.000', '06/16/03 10:02:00.000', T0,
         (0, 0, 600, 600), (300, 0, 900, 0)),
        (['/J10', '/MIN'], '06/16/03 10:00:10.000', '06/16/03 10:01:00.000', T0 + 10,
         (0, 100, 600, 0), (200, 0, 300, 0)),
        (['/I06/16/03,10:00:20', '/J10'], '06/16/03 10:00:20.000', '06/16/03 10:02:00.000',
         T0 + 20, (0, 200, 600, 600), (100, 0, 900, 0)),
        (['/DJ', '-i03*167+10:00:20'], '03*167+10:00:20.000', '03*167+10:02:00.000',
         T0 + 20, (0, 200, 600, 600), (100, 0, 900, 0)),
        (['/L45'], '06/16/03 10:00:00.000', '06/16/03 10:00:45.000', T0,
         (0, 0, 450, 0), (300, 0, 150, 0)),
        (['/M5', '/L10', '/J3', '/I06/16/03,11:00:00'], '06/16/03 10:00:00.000',
         '06/16/03 10:05:00.000', T0, (0, 0, 600, 2400), (300, 0, 900, 1800)),
        (['/I06/16/03,10:01:30'], '06/16/03 10:01:30.000', '06/16/03 10:02:00.000', T0 + 90,
         None, (0, 600, 900, 0)),
    ]

    def test_window_rows(self):
        for switches, ist_text, lst_text, ist, row1, row2 in self.ROWS:
            with self.subTest(switches=switches):
                result = keltra(switches + ['/N', self.in1, self.in2, self.out])
                self.assertEqual(result.code, 0, result.err)
                self.assertIn('\n\nIST=%s\nLST=%s\n\n' % (ist_text, lst_text), result.out)
                self.assertTrue(result.out.endswith('Output written to: %s' % self.out))
                traces = sf.traces(self.out)
                for station, original, row in (('STA1', STA1, row1), ('STA2', STA2, row2)):
                    if row is None:
                        self.assertNotIn(station, traces)
                        continue
                    lead, first, end, tail = row
                    expected = [0] * lead + original[first:end] + [0] * tail
                    trace = traces[station]
                    self.assertEqual(trace.begin(), ist)
                    self.assertEqual(trace.count(), len(expected))
                    self.assertEqual(trace.samples(), expected)

    def test_minutes_window(self):
        # earliest start, /M value, IST and LST, output samples (1 sps): the
        # start 0.25 s past a second cuts trunc(59.75) = 59 samples only.
        cases = [(sf.epoch(2003, 6, 16, 10, 3, 0), '5', '10:05:00.000', '10:10:00.000', 300),
                 (sf.epoch(2003, 6, 16, 10, 5, 0), '5', '10:05:00.000', '10:10:00.000', 300),
                 (sf.epoch(2003, 6, 16, 10, 4, 0.25), '5', '10:05:00.000', '10:10:00.000', 301),
                 (sf.epoch(2003, 6, 16, 10, 58, 30), '7', '11:03:00.000', '11:10:00.000', 420)]
        for start, minutes, ist_text, lst_text, count in cases:
            with self.subTest(start=start, minutes=minutes):
                sf.write_file(self.in1, sf.descrip_trace('STA1', start, 'i', [5] * 1200, 1.0))
                result = keltra(['/M' + minutes, '/N', self.in1, self.out])
                self.assertEqual(result.code, 0, result.err)
                self.assertIn('IST=06/16/03 %s\nLST=06/16/03 %s\n' % (ist_text, lst_text),
                              result.out)
                trace = sf.traces(self.out)['STA1']
                self.assertEqual(trace.count(), count)

    def test_half_second_at_100_sps(self):
        first = list(range(1000))
        second = list(range(5000, 6000))
        sf.write_file(self.in1, sf.descrip_trace('STA1', T0, 'i', first, 100.0))
        sf.write_file(self.in2, sf.descrip_trace('STA2', T0 + 0.5, 'i', second, 100.0))
        self.assertEqual(keltra(['/N', self.in1, self.in2, self.out]).code, 0)
        traces = sf.traces(self.out)
        self.assertEqual(traces['STA1'].samples(), first + [0] * 50)
        self.assertEqual(traces['STA2'].samples(), [0] * 50 + second)
        self.assertEqual(keltra(['/MIN', '/N', self.in1, self.in2, self.out]).code, 0)
        traces = sf.traces(self.out)
        self.assertEqual(traces['STA1'].samples(), first[50:])
        self.assertEqual(traces['STA1'].begin(), T0 + 0.5)
        self.assertEqual(traces['STA2'].samples(), second[:950])

    def test_pad_values(self):
        # switches, pad of the 2-byte STA1, pad of the 4-byte STA2
        for switches, pad1, pad2 in [(['/P70000'], 4464, 70000), (['/P-3'], -3, -3),
                                     (['/T2', '/P100'], 0, 0), (['/P100', '/B2'], 100, 100)]:
            with self.subTest(switches=switches):
                result = keltra(switches + ['/N', self.in1, self.in2, self.out])
                self.assertEqual(result.code, 0, result.err)
                traces = sf.traces(self.out)
                self.assertEqual(traces['STA1'].samples()[600:], [pad1] * 600)
                self.assertEqual(traces['STA2'].samples()[:300], [pad2] * 300)


class WholeSampleOffsets(harness.TempDirCase):
    """Offsets that are a whole number of samples count as exactly that many,
    though epoch-sized times never subtract exactly; true fractions of a
    sample still truncate toward zero."""

    RATE = 100.0
    LENGTH = 300  # samples of every trace: 3 s

    def setUp(self):
        super().setUp()
        self.inp, self.out = self.path('in.sud'), self.path('out.sud')

    def samples(self, index):
        return [index * 10000 + i for i in range(self.LENGTH)]

    def write_offsets(self, offsets):
        """One 'l' trace at T0 + offset / rate for each offset (in samples)."""
        sf.write_file(self.inp, *[
            sf.descrip_trace('K%04d' % index, T0 + offset / self.RATE, 'l',
                             self.samples(index), self.RATE)
            for index, offset in enumerate(offsets)])

    def test_every_offset_up_to_199_samples(self):
        self.write_offsets(range(200))
        # /MAX: trace k gets k pads in front and 199 - k behind.
        result = keltra(['/N', '/P-9', self.inp, self.out])
        self.assertEqual(result.code, 0, result.err)
        self.assertIn('IST=06/16/03 10:00:00.000\nLST=06/16/03 10:00:04.990\n', result.out)
        traces = sf.traces(self.out)
        for k in range(200):
            trace = traces['K%04d' % k]
            self.assertEqual(trace.begin(), T0)
            self.assertEqual(trace.samples(), [-9] * k + self.samples(k) + [-9] * (199 - k),
                             'offset %d samples' % k)
        # /MIN: from 1.99 s to 3 s; trace k loses 199 - k samples in front and
        # k behind.
        result = keltra(['/N', '/MIN', self.inp, self.out])
        self.assertEqual(result.code, 0, result.err)
        self.assertIn('IST=06/16/03 10:00:01.990\nLST=06/16/03 10:00:03.000\n', result.out)
        traces = sf.traces(self.out)
        for k in range(200):
            self.assertEqual(traces['K%04d' % k].samples(), self.samples(k)[199 - k:300 - k],
                             'offset %d samples' % k)

    def test_fractional_offsets_truncate(self):
        # offset in samples, pads in front: a fraction of a sample, even
        # 0.002 short of the next one, gives no extra pad.
        rows = [(0.0, 0), (0.5, 0), (1.0, 1), (1.5, 1), (1.99, 1), (2.998, 2), (3.002, 3),
                (117.0, 117), (117.4, 117)]
        self.write_offsets([offset for offset, _ in rows])
        result = keltra(['/N', '/P-9', self.inp, self.out])
        self.assertEqual(result.code, 0, result.err)
        traces = sf.traces(self.out)
        for index, (offset, lead) in enumerate(rows):
            with self.subTest(offset=offset):
                written = traces['K%04d' % index].samples()
                self.assertEqual(written[:lead + 1], [-9] * lead + [index * 10000])

    def test_jump_cuts_whole_samples(self):
        # /J seconds, first sample kept of a trace starting at the earliest
        # start; a true fraction of a sample cuts toward zero, and the trace
        # is stamped with the time of its first sample kept, not the IST.
        self.write_offsets([0])
        for jump, first in [('0.06', 6), ('0.07', 7), ('0.01', 1), ('1.23', 123),
                            ('0.065', 6), ('0.0299', 2)]:
            with self.subTest(jump=jump):
                result = keltra(['/N', '/J' + jump, self.inp, self.out])
                self.assertEqual(result.code, 0, result.err)
                trace = sf.traces(self.out)['K0000']
                self.assertEqual(trace.begin(), T0 + first / self.RATE)
                self.assertEqual(trace.samples(), self.samples(0)[first:])


class WholeSamplesAtHighRates(harness.TempDirCase):
    """Above some 8 kHz a sample is shorter than a few units in the last
    place of an epoch time: offsets that are whole numbers of samples must
    still count whole, at the lead pad, the tail and the cut alike."""

    # A recent start, where a unit in the last place is 0.24 microseconds.
    START = sf.epoch(2024, 3, 5, 7, 0, 0.1234)
    LENGTH = 6000     # samples of every trace, more than the largest offset
    # Whole offsets in samples after the earliest trace (offset 0), spread
    # over the first 5000 samples.
    OFFSETS = [0] + [(k * 7919) % 4999 + 1 for k in range(40)]

    def setUp(self):
        super().setUp()
        self.inp, self.out = self.path('in.sud'), self.path('out.sud')

    @staticmethod
    def samples(index):
        return [(index * 613 + i) % 30000 for i in range(WholeSamplesAtHighRates.LENGTH)]

    def write_traces(self, rate, offsets):
        sf.write_file(self.inp, *[
            sf.descrip_trace('H%04d' % index, self.START + offset / rate, 'i', self.samples(index), rate)
            for index, offset in enumerate(offsets)])

    def test_whole_offsets(self):
        last = max(self.OFFSETS)
        # window switches, expected samples of the trace at offset k: /MAX
        # pads k in front and last - k behind; /MIN (latest start to
        # earliest end) cuts last - k samples in front and k behind.
        windows = [(['/P-9'], lambda k, kept: [-9] * k + kept + [-9] * (last - k)),
                   (['/MIN'], lambda k, kept: kept[last - k:self.LENGTH - k])]
        for rate in (10000.0, 100000.0):
            self.write_traces(rate, self.OFFSETS)
            for switches, expected in windows:
                with self.subTest(rate=rate, switches=switches):
                    result = keltra(['/N'] + switches + [self.inp, self.out])
                    self.assertEqual(result.code, 0, result.err)
                    traces = sf.traces(self.out)
                    wrong = [k for index, k in enumerate(self.OFFSETS)
                             if traces['H%04d' % index].samples() !=
                             expected(k, self.samples(index))]
                    self.assertEqual(wrong, [], 'offsets in samples that came out wrong')

    def test_fractions_still_truncate(self):
        # offset in samples after the earliest trace, pads in front.
        rows = [(0.0, 0), (0.25, 0), (0.5, 0), (0.8, 0), (7.5, 7), (7.8, 7), (4321.5, 4321),
                (4321.75, 4321)]
        for rate in (10000.0, 100000.0):
            with self.subTest(rate=rate):
                self.write_traces(rate, [offset for offset, _ in rows])
                result = keltra(['/N', '/P-9', self.inp, self.out])
                self.assertEqual(result.code, 0, result.err)
                traces = sf.traces(self.out)
                for index, (offset, lead) in enumerate(rows):
                    written = traces['H%04d' % index].samples()
                    self.assertEqual(written[:lead + 1], [-9] * lead + self.samples(index)[:1],
                                     'offset %s samples' % offset)


class TrueStartTimes(harness.TempDirCase):
    """Every output trace is stamped with the true time of its first sample,
    pad or kept, on its own sample grid: a trace off the window's grid is not
    moved onto it; a trace on it is stamped with the IST exactly."""

    T1 = T0 + 0.0037          # 3.7 ms after T0, off the 100 Hz grid of T0

    # switches; traces (station, start, rate, samples, time and rate
    # correction); expected stamp of each station
    ROWS = [
        (['/MAX'], [('AAA', T0, 100.0, 1000, 0.0, 0.0), ('BBB', T1, 100.0, 1000, 0.0, 0.0)],
         {'AAA': T0, 'BBB': T1}),
        (['/MIN'], [('AAA', T0, 100.0, 1000, 0.0, 0.0), ('BBB', T1, 100.0, 1000, 0.0, 0.0)],
         {'AAA': T0, 'BBB': T1}),
        (['/MAX'], [('SLA', T0, 0.1, 50, 0.0, 0.0), ('SLB', T0 + 4, 0.1, 50, 0.0, 0.0)],
         {'SLA': T0, 'SLB': T0 + 4}),
        (['/MIN'], [('SLA', T0, 0.1, 50, 0.0, 0.0), ('SLB', T0 + 4, 0.1, 50, 0.0, 0.0)],
         {'SLA': T0, 'SLB': T0 + 4}),
        # /I 4 ms past a hundredth: 6000 samples cut (6000.4 in the window's
        # terms) from a trace on whole hundredths, 6000 (6000.03) from BBB.
        (['/I06/16/03,10:01:00.004', '/L5'],
         [('AAA', T0, 100.0, 9000, 0.0, 0.0), ('BBB', T1, 100.0, 9000, 0.0, 0.0)],
         {'AAA': T0 + 6000 / 100.0, 'BBB': T1 + 6000 / 100.0}),
        # 0.25 s late at 10.01 sps is 2.5025 samples: 2 pads, the first of
        # them 2 samples before its corrected start, IST + 0.0502 s.
        (['/MAX'], [('REF', T0, 10.0, 100, 0.0, 0.0), ('COR', T0, 10.0, 100, 0.25, 0.01)],
         {'REF': T0, 'COR': T0 + 0.25 - 2 / sf.f32(sf.f32(10.0) + sf.f32(0.01))}),
    ]

    def test_stamps(self):
        inp, out = self.path('in.sud'), self.path('out.sud')
        for switches, rows, stamps in self.ROWS:
            with self.subTest(switches=switches, stations=sorted(stamps)):
                sf.write_file(inp, *[sf.descrip_trace(station, start, 'l', list(range(count)),
                                                      rate, time_correction=tc,
                                                      rate_correction=rc)
                                     for station, start, rate, count, tc, rc in rows])
                result = keltra(['/N', '/P-9'] + switches + [inp, out])
                self.assertEqual(result.code, 0, result.err)
                traces = sf.traces(out)
                for station, start, rate, count, tc, rc in rows:
                    trace = traces[station]
                    self.assertEqual(trace.begin(), stamps[station], station)
                    # Each sample kept stands at its own time: the stamp plus
                    # its place over the rate (the samples are their indexes).
                    rate = trace.rate()
                    off = [(place, index) for place, index in enumerate(trace.samples())
                           if index != -9 and
                           abs(trace.begin() + place / rate - (start + tc + index / rate)) > 1e-6]
                    self.assertEqual(off, [], station)
        self.assertAlmostEqual(stamps['COR'] - T0, 0.0502, places=4)


class OutsideTheWindow(harness.TempDirCase):
    """A trace wholly outside the window is named in a warning; when no trace
    lies in the window, nothing is written and the run fails."""

    def setUp(self):
        super().setUp()
        self.early, self.late, self.out = (self.path('early.sud'), self.path('late.sud'),
                                           self.path('out.sud'))
        sf.write_file(self.early, sf.descrip_trace('STA1', T0, 'i', STA1, 10.0),
                      sf.descrip_trace('STA1', T0, 'i', STA1, 10.0, component='N'))
        sf.write_file(self.late, sf.station_comp('LATE', 'i', component='E'),
                      sf.descrip_trace('LATE', T0 + 3600, 'i', [4] * 600, 10.0, component='E'),
                      sf.feature('LATE', T0 + 3605, component='E'))

    def warning(self, station, component, path):
        return ('WARNING: Station %s, component %s, lies outside the window, left out, in: %s\n'
                % (station, component, path))

    def test_some_traces_outside(self):
        # window switches, stations written, warnings
        rows = [(['/I06/16/03,10:00:00', '/L60'], ['STA1', 'STA1'],
                 [self.warning('LATE', 'E', self.late)]),
                (['/I06/16/03,11:00:30', '/L60'], ['LATE'],
                 [self.warning('STA1', 'Z', self.early), self.warning('STA1', 'N', self.early)]),
                (['/I06/16/03,10:00:30', '/L3600'], ['STA1', 'STA1', 'LATE'], [])]
        for switches, stations, warnings in rows:
            with self.subTest(switches=switches):
                result = keltra(['/N'] + switches + [self.early, self.late, self.out], b'y')
                self.assertEqual(result.code, 0, result.err)
                self.assertEqual([line + '\n' for line in result.err.splitlines()
                                  if line.startswith('WARNING: Station')], warnings)
                written = sf.read_file(self.out)
                self.assertEqual([s.station() for s in written if s.type == sf.DESCRIP_TRACE],
                                 stations)
                self.assertEqual([s.type for s in written if s.type != sf.DESCRIP_TRACE],
                                 [sf.STATION_COMP, sf.FEATURE])

    def test_no_trace_in_the_window(self):
        error = 'ERROR: No trace lies in the window, no output written!\n'
        for old in (None, b'old contents'):
            with self.subTest(old=old):
                if old is not None:
                    with open(self.out, 'wb') as stream:
                        stream.write(old)
                result = keltra(['/N', '/I06/16/03,12:00:00', '/L20', self.early, self.late,
                                 self.out])
                self.assertEqual(result.code, 1)
                self.assertTrue(result.err.endswith(
                    self.warning('STA1', 'Z', self.early) + self.warning('STA1', 'N', self.early) +
                    self.warning('LATE', 'E', self.late) + error), result.err)
                self.assertNotIn('Output written', result.out)
                if old is None:
                    self.assertFalse(os.path.exists(self.out))
                else:
                    self.assertEqual(read_bytes(self.out), old)

    def test_file_without_traces_copied(self):
        # nothing lies outside a window when there is no trace at all
        picks = self.path('picks.sud')
        sf.write_file(picks, sf.station_comp('LATE', 'i', component='E'),
                      sf.feature('LATE', T0 + 3605, component='E'))
        result = keltra(['/N', '/I06/16/03,12:00:00', '/L20', picks, self.out])
        self.assertEqual(result.code, 0, result.err)
        self.assertNotIn('WARNING: Station', result.err)
        self.assertEqual([s.type for s in sf.read_file(self.out)], [sf.STATION_COMP, sf.FEATURE])


class PadSamplesOnly(harness.TempDirCase):
    """A trace of which not one sample falls in the window would be written
    as pad samples only: it lies outside the window like one further off.
    Window 10:00:10 to 10:00:20; every trace holds 50 samples at 10 a second
    (5 s)."""

    IST = T0 + 10.0
    LST = T0 + 20.0
    SAMPLES = list(range(1, 51))

    def write(self, path, starts):
        sf.write_file(path, *[sf.descrip_trace(station, start, 'i', self.SAMPLES, 10.0)
                              for station, start in starts])

    def test_edges_of_the_window(self):
        inp, out = self.path('in.sud'), self.path('out.sud')
        # station, first sample, samples written (None: outside, warned of)
        rows = [('AFTER', self.LST + 0.05, None),             # starts half a period after LST
                ('ATLST', self.LST, None),                    # first sample at LST itself
                ('ONEIN', self.LST - 0.1, [-9] * 99 + [1]),   # one sample before LST
                ('LAST5', self.IST - 4.95, [50] + [-9] * 99),  # last sample 0.5 periods early
                ('LST15', self.IST - 5.05, None),             # last sample 1.5 periods early
                ('LST25', self.IST - 5.15, None)]             # 2.5 periods: outside before too
        self.write(inp, [(station, start) for station, start, _ in rows])
        result = keltra(['/N', '/P-9', '/I06/16/03,10:00:10', '/L10', inp, out])
        self.assertEqual(result.code, 0, result.err)
        warned = [line.split(',')[0] for line in result.err.splitlines()
                  if line.startswith('WARNING: Station')]
        self.assertEqual(warned, ['WARNING: Station %s' % station
                                  for station, _, samples in rows if samples is None])
        traces = sf.traces(out)
        self.assertEqual(sorted(traces), sorted(s for s, _, samples in rows if samples))
        for station, _, samples in rows:
            if samples:
                self.assertEqual(traces[station].samples(), samples, station)

    def test_only_pad_samples_anywhere(self):
        inp, out = self.path('in.sud'), self.path('out.sud')
        self.write(inp, [('AFTER', self.LST + 0.05), ('LST15', self.IST - 5.05)])
        with open(out, 'wb') as stream:
            stream.write(b'old contents')
        result = keltra(['/N', '/I06/16/03,10:00:10', '/L10', inp, out])
        self.assertEqual(result.code, 1)
        self.assertTrue(result.err.endswith(
            'lies outside the window, left out, in: %s\n'
            'ERROR: No trace lies in the window, no output written!\n' % inp), result.err)
        self.assertEqual(read_bytes(out), b'old contents')


class OutputSize(harness.TempDirCase):
    """The size of the whole output is known before it is created: one that a
    SUDS file cannot hold (its positions are 32-bit) is refused and nothing
    is created or changed."""

    def test_output_too_large(self):
        inp, out = self.path('in.sud'), self.path('out.sud')
        # At 1 sample a second each trace is padded to the window's 268435426
        # samples (4 bytes each); with both tags and bodies (2 x 108 bytes) and
        # the Comment (12 + 8 + data) that is 2147483648 bytes with 4 bytes of
        # comment, one more than a SUDS file can hold. The TimeCorrection is
        # not written and does not count.
        length = 268435426
        structures = [sf.comment('four'), sf.time_correction('STA1', 0.0),
                      sf.descrip_trace('STA1', T0, 'l', [1], 1.0),
                      sf.descrip_trace('STA2', T0, 'l', [2], 1.0)]
        # the form: two traces far apart, each of which fits alone
        apart = [sf.descrip_trace('NEAR', T0, 'l', [1], 100.0),
                 sf.descrip_trace('FAR', T0, 'l', [2], 100.0, time_correction=3e6)]
        rows = [(structures, ['/L%d' % length], 2147483648),
                (apart, [], 2 * (108 + 4 * 300000001))]
        for fixture, switches, size in rows:
            for old in (None, b'old contents'):
                with self.subTest(size=size, old=old):
                    sf.write_file(inp, *fixture)
                    if old is None:
                        if os.path.exists(out):
                            os.remove(out)
                    else:
                        with open(out, 'wb') as stream:
                            stream.write(old)
                    result = keltra(['/N'] + switches + [inp, out])
                    self.assertEqual(result.code, 1)
                    self.assertTrue(result.err.endswith(
                        'ERROR: Output file would be %d bytes, more than a SUDS file can hold '
                        '(2147483647), no output written: %s\n' % (size, out)), result.err)
                    self.assertNotIn('Processing', result.out)
                    if old is None:
                        self.assertFalse(os.path.exists(out))
                    else:
                        self.assertEqual(read_bytes(out), old)

    def test_trace_count_that_does_not_fit_leaves_the_output(self):
        inp, out = self.path('in.sud'), self.path('out.sud')
        sf.write_file(inp, sf.descrip_trace('BIG', T0, 'l', [1], 100.0))
        with open(out, 'wb') as stream:
            stream.write(b'old contents')
        result = keltra(['/N', '/L1e9', inp, out])
        self.assertEqual(result.code, 1)
        self.assertTrue(result.err.endswith(
            'ERROR: sample count does not fit, station BIG, in: %s\n' % inp), result.err)
        self.assertEqual(read_bytes(out), b'old contents')


class CorrectionsAndStructures(harness.TempDirCase):

    def test_corrections_folded_in(self):
        samples = list(range(-500, 500))
        inp, out = self.path('in.sud'), self.path('out.sud')
        sf.write_file(inp,
                      sf.descrip_trace('COR', T0, 'i', samples, 100.0, time_correction=0.5,
                                       rate_correction=0.01),
                      sf.descrip_trace('REF', T0, 'i', samples, 100.0))
        result = keltra(['/N', inp, out])
        self.assertEqual(result.code, 0, result.err)
        trace = sf.traces(out)['COR']
        rate = sf.f32(sf.f32(100.0) + sf.f32(0.01))
        self.assertEqual(trace.rate(), rate)
        self.assertEqual((trace.time_correction(), trace.rate_correction()), (0.0, 0.0))
        # starts 0.5 s late: trunc(100.01 * 0.5) = 50 pads, the first of them
        # 50 samples before its start; ends 1000/100.01 s later.
        self.assertEqual(trace.begin(), T0 + 0.5 - 50 / rate)
        tail = int(rate * ((T0 + 10.0) - (T0 + 0.5 + 1000 / rate)))
        self.assertEqual(trace.samples(), [0] * 50 + samples + [0] * tail)

    def test_letters_and_structures(self):
        inp, out = self.path('in.sud'), self.path('out.sud')
        structures = [sf.comment('first event of the day'), sf.station_comp('STA1', 's'),
                      sf.instrument('STA1', 'u'), sf.time_correction('STA1', 0.5),
                      sf.station_comp('STA2', 'l'), sf.feature('STA1', T0 + 1),
                      sf.descrip_trace('STA1', T0, 's', [2048, 2049, 4095], 1.0)]
        sf.write_file(inp, *structures)
        self.assertEqual(keltra(['/N', inp, out]).code, 0)
        written = sf.read_file(out)
        self.assertEqual([s.type for s in written],
                         [sf.COMMENT, sf.STATION_COMP, sf.INSTRUMENT, sf.STATION_COMP,
                          sf.FEATURE, sf.DESCRIP_TRACE])
        originals = [sf.read_file(inp)[i] for i in (0, 1, 2, 4, 5, 6)]
        for index, (before, after) in enumerate(zip(originals, written)):
            expected = bytearray(before.body)
            if index == 1:
                expected[44] = ord('q')
            if index == 2:
                expected[19] = ord('i')
            if index == 5:
                expected = after.body  # trimmed; checked below
            self.assertEqual(bytes(expected), after.body)
            if before.type != sf.DESCRIP_TRACE:
                self.assertEqual(before.data, after.data)
        self.assertEqual(written[5].letter(), 's')
        self.assertEqual(written[5].samples(), [2048, 2049, 4095])

    def test_partial_sample_dropped(self):
        inp, out = self.path('in.sud'), self.path('out.sud')
        data = sf.pack_samples('i', range(100)) + b'\x01'
        sf.write_file(inp, sf.descrip_trace('ODD', T0, 'i', [], 10.0, sample_count=100,
                                            data=data), sf.comment('after'))
        self.assertEqual(keltra(['/N', inp, out]).code, 0)
        written = sf.read_file(out)  # stays in step: the comment follows the trace
        self.assertEqual(written[0].samples(), list(range(100)))
        self.assertEqual(written[1].data, b'after')


class Questions(harness.TempDirCase):
    """Both questions read one key; a pipe answers them. Its end is Enter to
    the one-hour question, but no answer to the overwrite question, which
    leaves the file as it is."""

    def setUp(self):
        super().setUp()
        self.inp, self.out = self.path('in.sud'), self.path('out.sud')
        sf.write_file(self.inp, sf.descrip_trace('STA1', T0, 'i', [1, 2, 3], 1.0))
        self.long_in = self.path('long.sud')
        sf.write_file(self.long_in, sf.descrip_trace('LONG', T0, 'i', [1] * 720, 0.1))

    def keep_old_output(self):
        with open(self.out, 'wb') as old:
            old.write(b'old contents')

    def old_output_kept(self):
        return read_bytes(self.out) == b'old contents'

    def test_overwrite_question(self):
        prompt = 'Output file: %s, exists, overwrite? (Y/n) ' % self.out
        for answer, code in [(b'n', 1), (b'N', 1), (b'y', 0), (b'\r', 0), (b'\n', 0), (b'', 1)]:
            with self.subTest(answer=answer):
                self.keep_old_output()
                result = keltra([self.inp, self.out], answer)
                self.assertEqual(result.code, code)
                self.assertTrue(result.err.startswith(prompt))
                self.assertEqual(self.old_output_kept(), code == 1)
                if code == 0:
                    self.assertTrue(result.err.startswith(prompt + '\n\n'))
                    self.assertEqual(sf.traces(self.out)['STA1'].samples(), [1, 2, 3])
                no_answer = '\nERROR: No answer, output file left as it is: %s\n' % self.out
                self.assertEqual(result.err == prompt + no_answer, answer == b'')

    def test_no_question_with_n_switch(self):
        self.keep_old_output()
        result = keltra(['/n', self.inp, self.out], b'n')
        self.assertEqual((result.code, result.err), (0, ''))

    def test_one_hour_question(self):
        prompt = 'WARNING: Output trace longer than 1 hour, continue? (Y/n) '
        # answers, old output present, exit code
        for answers, old, code in [(b'yn', True, 1), (b'yy', True, 0), (b'n', False, 1),
                                   (b'y', False, 0), (b'', False, 0)]:
            with self.subTest(answers=answers, old=old):
                if old:
                    self.keep_old_output()
                elif os.path.exists(self.out):
                    os.remove(self.out)
                result = keltra([self.long_in, self.out], answers)
                self.assertEqual(result.code, code, result.err)
                self.assertIn(prompt, result.err)
                if code == 1:
                    self.assertEqual(os.path.exists(self.out), old)
                    if old:
                        self.assertTrue(self.old_output_kept())
                else:
                    self.assertTrue(result.err.endswith(prompt + '\n'))
                    self.assertEqual(len(sf.traces(self.out)['LONG'].samples()), 720)


class QuestionOnATerminal(harness.TempDirCase):
    """The overwrite question on a real terminal (a pseudo-terminal), where
    keys arrive one by one without a line: Ctrl-D and ESC answer no, as the
    end of a piped input does; other keys answer as before."""

    def setUp(self):
        super().setUp()
        self.inp, self.out = self.path('in.sud'), self.path('out.sud')
        sf.write_file(self.inp, sf.descrip_trace('STA1', T0, 'i', [1, 2, 3], 1.0))

    def run_on_terminal(self, keys):
        """Runs keltra in.sud out.sud with a terminal as standard input and
        types keys once it reads keys one by one."""
        master, slave = pty.openpty()
        args = [os.path.join(harness.BIN, 'keltra'), self.inp, self.out]
        process = subprocess.Popen(args, stdin=slave, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        os.close(slave)
        try:
            deadline = time.monotonic() + 30
            while termios.tcgetattr(master)[3] & termios.ICANON:
                self.assertIsNone(process.poll(), 'ended before asking')
                self.assertLess(time.monotonic(), deadline, 'terminal never in key mode')
                time.sleep(0.01)
            os.write(master, keys)
            out, err = process.communicate(timeout=60)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            os.close(master)
        err = err.decode('latin-1')
        harness.bin_unittest.refuse_sanitizer_report('keltra', args, err)
        return process.returncode, err

    def test_answers(self):
        prompt = 'Output file: %s, exists, overwrite? (Y/n) ' % self.out
        no_answer = prompt + '\nERROR: No answer, output file left as it is: %s\n' % self.out
        # keys typed, exit code, standard error (None: the prompt, then the run)
        rows = [(b'\x04', 1, no_answer), (b'\x1b', 1, no_answer), (b'n', 1, prompt),
                (b'N', 1, prompt), (b'y', 0, None), (b'Y', 0, None), (b'\r', 0, None),
                (b'x', 0, None), (b'\x1b[A', 0, None)]
        for keys, code, err_text in rows:
            with self.subTest(keys=keys):
                with open(self.out, 'wb') as old:
                    old.write(b'old contents')
                returncode, err = self.run_on_terminal(keys)
                self.assertEqual(returncode, code, err)
                if code == 1:
                    self.assertEqual(err, err_text)
                    self.assertEqual(read_bytes(self.out), b'old contents')
                else:
                    self.assertTrue(err.startswith(prompt + '\n\n'), err)
                    self.assertEqual(sf.traces(self.out)['STA1'].samples(), [1, 2, 3])


class Refusals(harness.TempDirCase):

    def test_refused_runs(self):
        good, out = self.path('good.sud'), self.path('out.sud')
        sf.write_file(good, sf.descrip_trace('STA1', T0, 'i', [1, 2, 3], 1.0))
        bad = {
            'float.sud': sf.descrip_trace('FLT', T0, 'f', [1.0], 1.0),
            'rate0.sud': sf.descrip_trace('ZERO', T0, 'i', [1], 0.0),
            'negative.sud': sf.descrip_trace('NEG', T0, 'i', [1], 10.0, rate_correction=-20.0),
            'mux.sud': sf.mux_data(),
            'notrace.sud': sf.comment('no trace here'),
        }
        for name, structure in bad.items():
            sf.write_file(self.path(name), structure)
        link = self.path('link.sud')
        os.symlink(good, link)
        # arguments, text expected on stderr (or stdout for switch errors)
        rows = [
            ([good, good], 'ERROR: Output file is the same as input file: %s\n' % good),
            ([good, self.path('./x/../link.sud')], 'ERROR: Output file is the same as input file'),
            (['/I02/30/03', good, out], 'ERROR: Bad day value: 30\n'),
            (['/DJ', '/I03*400', good, out], 'ERROR: Bad month value: 14\n'),
            (['/M5', self.path('notrace.sud'), out], 'ERROR: No trace in input files'),
            ([self.path('float.sud'), out], 'ERROR: unknown data type, station FLT'),
            ([self.path('rate0.sud'), out], 'ERROR: sample rate not above 0, station ZERO'),
            ([self.path('negative.sud'), out], 'ERROR: sample rate not above 0, station NEG'),
            ([self.path('mux.sud'), out],
             '\n\nERROR: input file contains multiplexed data: %s\n' % self.path('mux.sud')),
            (['/L-5', good, out], 'ERROR: No data in range, IST >= LST!'),
            ([self.path('missing.sud'), out], 'ERROR: Unable to open file: '),
            (['/B-1', good, out], 'ERROR: Baseline seconds must be positive: -1.000000\n\nUsage'),
            (['/T-2.5', good, out], 'ERROR: Taper seconds must be positive: -2.500000\n\nUsage'),
            (['/M40000', good, out], 'ERROR: Bad number in command line switch: /M40000'),
            (['/P99999999999', good, out], 'ERROR: Bad number'),
            ([good], 'Usage: KELTRA [switches] inputfile(s)... outputfile [switches]\n\n'),
            ([], 'Switches:\n   /MIN  = Only data common to all traces written to output file.'),
        ]
        for args, text in rows:
            with self.subTest(args=args):
                before = read_bytes(good)
                result = keltra(['/N'] + args if args else args)
                self.assertEqual(result.code, 1)
                self.assertIn(text, result.out + result.err)
                self.assertEqual(read_bytes(good), before)
                self.assertFalse(os.path.exists(out), 'output created')
        self.assertTrue(keltra([]).out.startswith('KELTRA - Win32 Version 2.90\n\nUsage: '))

    def test_input_of_another_kind_leaves_the_output(self):
        # Every input is read whole before the output is created.
        good, out = self.path('good.sud'), self.path('out.sud')
        sf.write_file(good, sf.descrip_trace('STA1', T0, 'i', [1, 2, 3], 1.0))
        text, folder = self.path('in.txt'), self.path('folder')
        with open(text, 'wb') as stream:
            stream.write(b'; TOVASK ASCII form\n$DescripTrace\n')
        os.mkdir(folder)
        rows = [([good, text], 'ERROR: File out of sync: %s\n' % text),
                ([folder, good], 'ERROR: Read error: %s\n       Is a directory\n' % folder)]
        for inputs, error in rows:
            with self.subTest(inputs=inputs):
                with open(out, 'wb') as stream:
                    stream.write(b'old contents')
                result = keltra(['/N'] + inputs + [out])
                self.assertEqual(result.code, 1)
                self.assertIn(error, result.err)
                self.assertEqual(read_bytes(out), b'old contents')

    def test_count_that_does_not_fit(self):
        inp, out = self.path('in.sud'), self.path('out.sud')
        sf.write_file(inp, sf.descrip_trace('BIG', T0, 'l', [1], 100.0))
        result = keltra(['/N', '/L1e9', inp, out])
        self.assertEqual(result.code, 1)
        self.assertIn('ERROR: sample count does not fit, station BIG', result.err)

    def test_unknown_switch_warns(self):
        inp, out = self.path('in.sud'), self.path('out.sud')
        sf.write_file(inp, sf.descrip_trace('STA1', T0, 'i', [1, 2, 3], 1.0))
        result = keltra(['/X7', '/N', inp, out])
        self.assertEqual(result.code, 0)
        self.assertIn('WARNING: Unrecognized command line switch: /X7\n\n', result.out)


if __name__ == '__main__':
    harness.main()
