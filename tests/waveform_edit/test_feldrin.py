"""FELDRIN: padding, overlap, matched up, beyond the window, the order of
structures, the 513th Feature, traces copied alone, channels that share a
StationIdentifier, feldrin.log and the refusals, on fixtures from the
independent writer sudsfix.py."""
import os
import struct

import harness
import sudsfix as sf
from harness import run

T0 = sf.epoch(2003, 6, 16, 10, 0, 0)


def read_bytes(path):
    with open(path, 'rb') as stream:
        return stream.read()


def wave(first, count, step=7, modulus=20000):
    """Samples of one continuous signal from global index first on."""
    return [((first + i) * step) % modulus - modulus // 2 for i in range(count)]


# Body offsets of the LongStationIdentifier in the structures used here.
LONG_ID_AT = {sf.STATION_COMP: 76, sf.DESCRIP_TRACE: 64, sf.FEATURE: 48}


def long_id(network, station, component):
    """The 32-byte LongStationIdentifier."""
    return (network.encode().ljust(8, b'\0') + station.encode().ljust(16, b'\0') +
            component.encode().ljust(8, b'\0'))


def with_long_id(structure, identifier):
    """structure (tag, body, data) with identifier put into its body."""
    start = 12 + LONG_ID_AT[struct.unpack_from('<h', structure, 2)[0]]
    return structure[:start] + identifier + structure[start + 32:]


def with_station_bytes(structure, name_field):
    """structure with the five bytes of its station name replaced."""
    return structure[:16] + name_field + structure[21:]


class JoinCase(harness.TempDirCase):

    def setUp(self):
        super().setUp()
        self.in1, self.in2, self.out = self.path('one.sud'), self.path('two.sud'), self.path('out.sud')

    def join(self, file1, file2, switches=(), code=0):
        sf.write_file(self.in1, *file1)
        sf.write_file(self.in2, *file2)
        result = run('feldrin', list(switches) + [self.in1, self.in2, self.out], cwd=self.dir)
        self.assertEqual(result.code, code, result.err)
        return result

    def assert_joined(self, trace, source, samples):
        """The joined trace keeps trace 1's DescripTrace but for the count."""
        body = bytearray(source.body)
        struct.pack_into('<i', body, 28, len(samples))
        self.assertEqual(trace.body, bytes(body))
        self.assertEqual(trace.samples(), samples)


class Joins(JoinCase):

    def test_gap_padding_overlap_and_matching(self):
        # trace 2 start after trace 1's end, report, samples of trace 2 left
        # out (negative: zero samples put in between), and how far trace 2's
        # samples then stand off their own times when the gap is no whole
        # number of samples
        rows = [(0.50, ' 0.50 second padding.\n', -50, None),
                (-0.30, ' 0.30 second overlap.\n', 30, None),
                (0.01, ' 0.01 second padding.\n', -1, None),
                (-0.01, ' 0.01 second overlap.\n', 1, None),
                (0.02, ' 0.02 second padding.\n', -2, None),
                (-0.02, ' 0.02 second overlap.\n', 2, None),
                (0.0, ' matched up.\n', 0, None),
                (0.004, ' matched up.\n', 0, '0.004000 seconds early'),
                (-0.004, ' matched up.\n', 0, '0.004000 seconds late'),
                (0.012, ' 0.01 second padding.\n', -1, '0.002000 seconds early'),
                (-0.016, ' 0.02 second overlap.\n', 2, '0.004000 seconds early')]
        first = wave(0, 5999)   # 10:00:00.00 to 10:00:59.99 at 100 sps
        second = wave(5999, 3000)
        for gap, report, left_out, off_by in rows:
            with self.subTest(gap=gap):
                file1 = [sf.descrip_trace('STA1', T0, 'i', first, 100.0)]
                file2 = [sf.descrip_trace('STA1', T0 + 59.99 + gap, 'i', second, 100.0)]
                result = self.join(file1, file2)
                self.assertIn('Joining: STA1:Z' + report, result.err)
                # (trace 2's samples here do not repeat trace 1's in an overlap)
                warnings = [line for line in result.err.splitlines()
                            if 'WARNING' in line and 'mismatch' not in line]
                self.assertEqual(warnings, [] if off_by is None else [
                    'WARNING: Station STA1, trace 2 is no whole number of samples from '
                    'trace 1: its samples stand ' + off_by])
                if left_out >= 0:
                    expected = first + second[left_out:]
                else:
                    expected = first + [0] * -left_out + second
                (trace,) = sf.read_file(self.out)
                self.assert_joined(trace, sf.read_file(self.in1)[0], expected)

    def test_overlap_compares_samples(self):
        file1 = [sf.descrip_trace('SAME', T0, 'i', wave(0, 100), 100.0),
                 sf.descrip_trace('DIFF', T0, 'i', wave(0, 100), 100.0),
                 sf.descrip_trace('LONG', T0, 'l', list(range(100)), 100.0)]
        file2 = [sf.descrip_trace('SAME', T0 + 0.7, 'i', wave(70, 50), 100.0),
                 sf.descrip_trace('DIFF', T0 + 0.7, 'i', wave(71, 50), 100.0),
                 sf.descrip_trace('LONG', T0 + 0.7, 'l', [-1] * 50, 100.0)]
        result = self.join(file1, file2)
        self.assertNotIn('station: SAME', result.err)
        self.assertIn('WARNING: station: DIFF, sample mismatch: 100:%d 30:%d\n'
                      % (wave(99, 1)[0], wave(100, 1)[0]), result.err)
        self.assertIn('WARNING: station: LONG, sample mismatch: 100:99 30:-1\n', result.err)
        traces = sf.traces(self.out)
        self.assertEqual(traces['SAME'].samples(), wave(0, 120))
        self.assertEqual(traces['LONG'].samples(), list(range(100)) + [-1] * 20)

    def test_overlap_longer_than_one_piece(self):
        # 20000 two-byte samples overlap: more than one 32767-byte piece.
        file1 = [sf.descrip_trace('BIG', T0, 'i', wave(0, 30000), 100.0)]
        file2 = [sf.descrip_trace('BIG', T0 + 100.0, 'i', wave(10000, 25000), 100.0)]
        result = self.join(file1, file2)
        self.assertIn('Joining: BIG:Z 200.00 second overlap.\n', result.err)
        self.assertNotIn('mismatch', result.err)
        self.assertEqual(sf.traces(self.out)['BIG'].samples(), wave(0, 35000))

    def test_beyond_the_window(self):
        file1 = [sf.descrip_trace('STA1', T0, 'i', [1] * 100, 10.0)]
        file2 = [sf.descrip_trace('STA1', T0 + 22.0, 'i', [2] * 100, 10.0)]
        result = self.join(file1, file2)
        self.assertIn('WARNING: Station STA1, trace 1 LST to trace 2 IST exceeds window!\n'
                      '\rCopying: STA1\n', result.err)
        self.assertEqual(read_bytes(self.out), read_bytes(self.in1))
        result = self.join(file1, file2, ['-w15'])
        self.assertIn('Joining: STA1:Z 12.00 second padding.\n', result.err)
        self.assertEqual(sf.traces(self.out)['STA1'].samples(), [1] * 100 + [0] * 120 + [2] * 100)

    def test_gap_as_long_as_the_window(self):
        # whole samples missing that make the default window exactly: joined
        # with that many zero samples; one sample more is beyond the window
        rows = [(0.1, 187, 1, ' 10.00 second padding.\n'),
                (0.2, 100, 2, ' 10.00 second padding.\n'),
                (0.1, 187, 2, None)]
        for rate, count, missing, report in rows:
            with self.subTest(rate=rate, missing=missing):
                file1 = [sf.descrip_trace('SLOW', T0, 'l', list(range(count)), rate)]
                file2 = [sf.descrip_trace('SLOW', T0 + (count + missing) / rate, 'l',
                                          list(range(count + missing, 2 * count)), rate)]
                result = self.join(file1, file2)
                if report is None:
                    self.assertIn('WARNING: Station SLOW, trace 1 LST to trace 2 IST exceeds '
                                  'window!\n', result.err)
                    self.assertEqual(read_bytes(self.out), read_bytes(self.in1))
                    continue
                self.assertIn('Joining: SLOW:Z' + report, result.err)
                self.assertNotIn('WARNING', result.err)
                self.assertEqual(sf.traces(self.out)['SLOW'].samples(),
                                 list(range(count)) + [0] * missing +
                                 list(range(count + missing, 2 * count)))

    def test_traces_that_are_not_joined(self):
        # station, trace in file 1, trace in file 2, warning, output trace
        one = sf.descrip_trace('ONE', T0, 'i', [1, 2, 3], 1.0)
        two = sf.descrip_trace('TWO', T0, 'l', [4, 5], 1.0)
        rows = [
            (one, None, '\rCopying: ONE\n', one),
            (None, two, '\rCopying: TWO\n', two),
            (sf.descrip_trace('EARLY', T0, 'i', [1], 1.0),
             sf.descrip_trace('EARLY', T0 - 1, 'i', [2], 1.0),
             'WARNING: Station EARLY, trace 2 earlier than trace 1\n\rCopying: EARLY\n', None),
            (sf.descrip_trace('INSID', T0, 'i', [1] * 1000, 100.0),
             sf.descrip_trace('INSID', T0 + 2, 'i', [2] * 100, 100.0),
             'WARNING: Station INSID, overlap of 800 samples longer than trace 2, '
             'trace 1 copied alone\n\rCopying: INSID\n', None),
            (sf.descrip_trace('RATE0', T0, 'i', [1] * 10, 0.0),
             sf.descrip_trace('RATE0', T0 + 2, 'i', [2] * 10, 0.0),
             'WARNING: Station RATE0, sample rate 0, trace 1 copied alone\n'
             '\rCopying: RATE0\n', None),
            (sf.descrip_trace('NAN', T0, 'i', [1] * 10, 10.0),
             sf.descrip_trace('NAN', float('nan'), 'i', [2] * 10, 10.0),
             'WARNING: Station NAN, trace times not finite, trace 1 copied alone\n'
             '\rCopying: NAN\n', None),
            (sf.descrip_trace('MIXED', T0, 'i', [1] * 10, 10.0),
             sf.descrip_trace('MIXED', T0 + 1, 'l', [2] * 10, 10.0),
             'WARNING: Station MIXED, data types i and l, trace 1 copied alone\n'
             '\rCopying: MIXED\n', None),
            (sf.descrip_trace('ABCDE', T0, 'i', [7], 1.0), None, '\rCopying: ABCDE\n', None),
        ]
        for trace1, trace2, report, expected in rows:
            with self.subTest(report=report):
                result = self.join([trace1] if trace1 else [], [trace2] if trace2 else [])
                self.assertIn(report, result.err)
                self.assertEqual(read_bytes(self.out), expected or trace1)

    def test_double_samples_join_whole(self):
        file1 = [sf.descrip_trace('DBL', T0, 'd', [0.5, 1.5], 1.0)]
        file2 = [sf.descrip_trace('DBL', T0 + 3, 'd', [2.5], 1.0)]
        self.join(file1, file2)
        self.assertEqual(sf.traces(self.out)['DBL'].samples(), [0.5, 1.5, 0.0, 2.5])

    def test_count_beyond_data_is_clamped(self):
        data = sf.pack_samples('i', [1, 2, 3])
        file1 = [sf.descrip_trace('CUT', T0, 'i', [], 1.0, sample_count=5, data=data),
                 sf.comment('next')]
        file2 = [sf.descrip_trace('CUT', T0 + 5, 'i', [9], 1.0)]
        result = self.join(file1, file2)
        self.assertIn('WARNING: Station CUT, trace 1 has 5 samples, data for 3\n', result.err)
        self.assertEqual(sf.traces(self.out)['CUT'].samples(), [1, 2, 3, 9])


class StructureOrder(JoinCase):

    def test_order_of_structures(self):
        file1 = [sf.station_comp('STA1', 'i'), sf.comment('in file 1'),
                 sf.descrip_trace('STA1', T0, 'i', [1, 2], 1.0), sf.feature('STA1', T0, 1),
                 sf.time_correction('STA1', 0.1)]
        file2 = [sf.station_comp('STA1', 'l'), sf.descrip_trace('STA1', T0 + 2, 'i', [3], 1.0),
                 sf.feature('STA1', T0 + 2, 2), sf.comment('in file 2')]
        self.join(file1, file2)
        one, two = sf.read_file(self.in1), sf.read_file(self.in2)
        written = sf.read_file(self.out)
        expected = [one[1], one[0], one[3], one[4], two[2]]
        self.assertEqual([(s.type, s.body, s.data) for s in written[:5]],
                         [(s.type, s.body, s.data) for s in expected])
        self.assertEqual(written[5].samples(), [1, 2, 3])
        self.assertEqual(len(written), 6)

    def test_513th_feature_left_out(self):
        file1 = [sf.feature('STA1', T0, number) for number in range(513)]
        file1.append(sf.descrip_trace('STA1', T0, 'i', [1], 1.0))
        file2 = [sf.descrip_trace('STA1', T0 + 1, 'i', [2], 1.0)]
        result = self.join(file1, file2)
        self.assertEqual(result.err.count('WARNING: too many structs for station STA1 in file 1\n'),
                         1)
        features = [s for s in sf.read_file(self.out) if s.type == sf.FEATURE]
        self.assertEqual([struct.unpack_from('<i', s.body, 40)[0] for s in features],
                         list(range(512)))


class Channels(JoinCase):
    """Channels that share one StationIdentifier (the component letter H of
    HHZ, HHN, HHE; a station name cut to four letters) are told apart by the
    long identifiers of their traces."""

    def channel(self, station, identifier, begin, samples, rate=100.0):
        return with_long_id(sf.descrip_trace(station, begin, 'l', samples, rate, component='H'),
                            identifier)

    def comp(self, station, identifier):
        return with_long_id(sf.station_comp(station, 'l', component='H'), identifier)

    def pick(self, station, identifier, number):
        return with_long_id(sf.feature(station, T0, number, component='H'), identifier)

    def test_three_components_joined_sample_for_sample(self):
        codes = ['HHZ', 'HHN', 'HHE']
        ids = {code: long_id('XX', 'ABC', code) for code in codes}
        # 10 s at 100 Hz, each channel its own signal; file 2 lists them
        # in another order.
        first = {code: wave(1000 * k, 1000, step=3 + k) for k, code in enumerate(codes)}
        second = {code: wave(1000 * k + 1000, 1000, step=3 + k) for k, code in enumerate(codes)}
        file1 = [sf.comment('three channels')]
        for code in codes:
            file1 += [self.comp('ABC', ids[code]), self.channel('ABC', ids[code], T0, first[code])]
        file2 = [self.channel('ABC', ids[code], T0 + 10.0, second[code])
                 for code in reversed(codes)]
        result = self.join(file1, file2)

        written = sf.read_file(self.out)
        self.assertEqual([(s.type, s.body[64 if s.type == sf.DESCRIP_TRACE else 76:][:32])
                          for s in written[1:]],
                         [(kind, ids[code]) for code in codes
                          for kind in (sf.STATION_COMP, sf.DESCRIP_TRACE)])
        inputs = sf.read_file(self.in1)
        for k, code in enumerate(codes):
            with self.subTest(code=code):
                self.assert_joined(written[2 + 2 * k], inputs[2 + 2 * k],
                                   first[code] + second[code])
                self.assertIn('Joining: ABC:H (XX:ABC:%s) matched up.\n' % code, result.err)

    def test_stations_cut_to_one_name_and_their_structures(self):
        arc01, arc02 = long_id('XX', 'ARC01', 'HHZ'), long_id('XX', 'ARC02', 'HHZ')
        empty = bytes(32)
        # A StationComp and a Feature without a long identifier go with
        # ARC02, the channel that has no StationComp of its own; a Feature
        # with one goes with the trace of that identifier.
        file1 = [self.comp('ARC0', arc01), self.comp('ARC0', empty),
                 self.channel('ARC0', arc01, T0, wave(0, 300)), self.pick('ARC0', arc02, 1),
                 self.channel('ARC0', arc02, T0, wave(5000, 300)), self.pick('ARC0', arc01, 2),
                 self.pick('ARC0', empty, 3)]
        file2 = [self.channel('ARC0', arc02, T0 + 3.0, wave(5300, 200)),
                 self.comp('ARC0', arc02), self.pick('ARC0', arc01, 4),
                 self.channel('ARC0', arc01, T0 + 3.0, wave(300, 200))]
        result = self.join(file1, file2)
        one, two = sf.read_file(self.in1), sf.read_file(self.in2)
        written = sf.read_file(self.out)
        expected = [one[0], one[5], two[2], None, one[1], one[3], one[6], None]
        self.assertEqual(len(written), len(expected))
        for index, (got, want) in enumerate(zip(written, expected)):
            if want is not None:
                self.assertEqual((got.type, got.body), (want.type, want.body), index)
        self.assert_joined(written[3], one[2], wave(0, 500))
        self.assert_joined(written[7], one[4], wave(5000, 500))
        self.assertIn('Joining: ARC0:H (XX:ARC01:HHZ) matched up.\n', result.err)
        self.assertIn('Joining: ARC0:H (XX:ARC02:HHZ) matched up.\n', result.err)

    def test_station_name_compared_to_its_end(self):
        # Bytes after the name's NUL are no part of the key; a five-letter
        # name has none and is compared whole.
        rows = [(b'AB\0xy', b'AB\0zz', 'Joining: AB:Z matched up.\n', [[1, 2, 3, 4]]),
                (b'ABCDE', b'ABCDF', '\rCopying: ABCDF\n', [[1, 2], [3, 4]])]
        for name1, name2, report, joined in rows:
            with self.subTest(names=(name1, name2)):
                file1 = [with_station_bytes(sf.descrip_trace('X', T0, 'i', [1, 2], 1.0), name1)]
                file2 = [with_station_bytes(sf.descrip_trace('X', T0 + 2, 'i', [3, 4], 1.0),
                                            name2)]
                result = self.join(file1, file2)
                self.assertIn(report, result.err)
                self.assertEqual([s.samples() for s in sf.read_file(self.out)], joined)

    def test_later_trace_of_a_channel_replaces_an_earlier(self):
        abc_z, abc_n = long_id('XX', 'ABC', 'HHZ'), long_id('XX', 'ABC', 'HHN')
        lone = self.channel('ABC', abc_n, T0, [9] * 10)
        early = self.channel('ABC', abc_z, T0, [1] * 10)
        # structures of file 1, of file 2, the warning, samples of ABC HHZ
        rows = [
            ([early, lone, self.channel('ABC', abc_z, T0 + 0.1, [2] * 10)],
             [self.channel('ABC', abc_z, T0 + 0.2, [3] * 10)],
             'WARNING: Station ABC:H (XX:ABC:HHZ), trace at byte 0 of input file 1 left out, '
             'a later trace of that channel replaces it\n', [2] * 10 + [3] * 10),
            ([early, lone],
             [self.channel('ABC', abc_z, T0 + 0.1, [3] * 10),
              self.channel('ABC', abc_z, T0 + 0.1, [4] * 10)],
             'WARNING: Station ABC:H (XX:ABC:HHZ), trace at byte 0 of input file 2 left out, '
             'a later trace of that channel replaces it\n', [1] * 10 + [4] * 10),
        ]
        for file1, file2, warning, samples in rows:
            with self.subTest(warning=warning):
                result = self.join(file1, file2)
                self.assertEqual(result.err.count('WARNING'), 1, result.err)
                self.assertIn(warning, result.err)
                traces = [s for s in sf.read_file(self.out) if s.type == sf.DESCRIP_TRACE]
                self.assertEqual([t.samples() for t in traces], [samples, [9] * 10])
        # Without long identifiers the station is the channel.
        result = self.join([with_long_id(sf.descrip_trace('STA1', T0, 'i', [1], 1.0), bytes(32)),
                            with_long_id(sf.descrip_trace('STA1', T0 + 1, 'i', [2], 1.0),
                                         bytes(32))],
                           [with_long_id(sf.descrip_trace('STA1', T0 + 2, 'i', [3], 1.0),
                                         bytes(32))])
        self.assertIn('WARNING: Station STA1:Z, trace at byte 0 of input file 1 left out, '
                      'a later trace of that channel replaces it\n', result.err)
        self.assertEqual(sf.traces(self.out)['STA1'].samples(), [2, 3])


class Rates(JoinCase):

    def test_traces_of_different_rates_are_not_joined(self):
        # rate and rate correction of trace 1, of trace 2; joined or not
        rows = [(100.0, 0.0, 50.0, 0.0, 'sample rates 100 and 50'),
                (100.0, 0.0, 100.0, 0.01, 'sample rates 100 and 100.01'),
                (99.5, 0.5, 100.0, 0.0, None)]
        for rate1, correction1, rate2, correction2, mismatch in rows:
            with self.subTest(rates=(rate1, correction1, rate2, correction2)):
                count1, count2 = int(10 * (rate1 + correction1)), int(10 * (rate2 + correction2))
                file1 = [sf.descrip_trace('STA1', T0, 'i', wave(0, count1), rate1,
                                          rate_correction=correction1)]
                file2 = [sf.descrip_trace('STA1', T0 + 10.0, 'i', wave(count1, count2), rate2,
                                          rate_correction=correction2)]
                result = self.join(file1, file2)
                if mismatch:
                    self.assertIn('WARNING: Station STA1, %s, trace 1 copied alone\n'
                                  '\rCopying: STA1\n' % mismatch, result.err)
                    self.assertEqual(read_bytes(self.out), read_bytes(self.in1))
                else:
                    self.assertIn('Joining: STA1:Z matched up.\n', result.err)
                    self.assertEqual(sf.traces(self.out)['STA1'].samples(),
                                     wave(0, count1 + count2))


class RunAndLog(JoinCase):

    def setUp(self):
        super().setUp()
        sf.write_file(self.in1, sf.descrip_trace('STA1', T0, 'i', [1, 2], 1.0))
        sf.write_file(self.in2, sf.descrip_trace('STA1', T0 + 2, 'i', [3], 1.0))

    def feldrin(self, args, cwd=None):
        return run('feldrin', args, cwd=cwd or self.dir)

    def test_log_holds_every_report(self):
        result = self.feldrin(['/Q', self.in1, self.in2, self.out, 'extra'])
        self.assertEqual(result.code, 0, result.err)
        banner = 'FELDRIN - Win32 Version 2.90\n\n'
        self.assertEqual(result.err,
                         banner + 'WARNING: Unrecognized command line switch: /Q\n'
                         'WARNING: Unrecognized command line argument: extra\n'
                         'Input file #1: %s\nInput file #2: %s\nOutput file:   %s\n\n'
                         'Analyzing input files...\nJoining: STA1:Z matched up.\n'
                         % (self.in1, self.in2, self.out))
        log = read_bytes(self.path('feldrin.log')).decode()
        self.assertTrue(log.startswith(banner + 'WARNING'))
        session_line = log.split('\n')[4]
        self.assertRegex(session_line, r'^Session time: \d\d/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3}$')
        self.assertEqual(log.replace(session_line + '\n\n', '', 1), result.err)

    def test_without_a_writable_directory(self):
        result = self.feldrin([self.in1, self.in2, self.out], cwd='/proc')
        self.assertEqual(result.code, 0, result.err)
        self.assertIn('Joining: STA1:Z matched up.\n', result.err)

    def test_log_that_cannot_be_created(self):
        # /proc takes no new file: the join goes on, and says it has no log.
        result = self.feldrin([self.in1, self.in2, self.out], cwd='/proc')
        self.assertEqual(result.code, 0, result.err)
        self.assertTrue(result.err.startswith(
            'FELDRIN - Win32 Version 2.90\n\n'
            'WARNING: Unable to create log file: /proc/feldrin.log\n       '), result.err)
        self.assertIn('\nInput file #1: %s\n' % self.in1, result.err)
        self.assertEqual(sf.traces(self.out)['STA1'].samples(), [1, 2, 3])

    def test_log_name_given_as_input(self):
        os.rename(self.in1, self.path('feldrin.log'))
        before = read_bytes(self.path('feldrin.log'))
        result = self.feldrin(['feldrin.log', self.in2, self.out])
        self.assertEqual(result.code, 0, result.err)
        self.assertEqual(read_bytes(self.path('feldrin.log')), before)
        self.assertEqual(sf.traces(self.out)['STA1'].samples(), [1, 2, 3])

    def test_log_name_given_as_new_output(self):
        # No log: it would be written into the output as it is being created.
        for name in ('feldrin.log', './sub/../feldrin.log'):
            with self.subTest(name=name):
                os.makedirs(self.path('sub'), exist_ok=True)
                if os.path.exists(self.path('feldrin.log')):
                    os.remove(self.path('feldrin.log'))
                result = self.feldrin([self.in1, self.in2, name])
                self.assertEqual(result.code, 0, result.err)
                self.assertEqual(sf.traces(self.path('feldrin.log'))['STA1'].samples(),
                                 [1, 2, 3])

    def test_refusals(self):
        sf.write_file(self.path('mux.sud'), sf.mux_data())
        os.symlink(self.in2, self.path('link.sud'))
        usage = ('Usage: FELDRIN inputfile1 inputfile2 outputfile\n\nSwitches:\n'
                 '   /Wn  = Padding window, maximum padding when joining traces = n seconds.'
                 ' (10)\n\n[] = optional, () = default.\nArguments are not case sensitive.\n')
        # arguments, text on stderr, text on stdout
        rows = [
            ([self.in1, self.in2, self.in1],
             'ERROR: Output file is the same as input file: %s\n' % self.in1, ''),
            ([self.in1, self.in2, 'link.sud'], 'ERROR: Output file is the same as input file', ''),
            ([self.in1, self.in2], '', usage),
            (['/W-1', self.in1, self.in2, self.out],
             'ERROR: window value must be positive: /W-1\n', usage),
            ([self.in1, self.path('mux.sud'), self.out],
             'ERROR: input file 2 contains multiplexed data: %s\n' % self.path('mux.sud'), ''),
            ([self.path('none.sud'), self.in2, self.out], 'ERROR: Unable to open file: ', ''),
        ]
        for args, err_text, out_text in rows:
            with self.subTest(args=args):
                before = read_bytes(self.in1), read_bytes(self.in2)
                result = self.feldrin(args)
                self.assertEqual(result.code, 1)
                self.assertIn(err_text, result.err)
                self.assertEqual(result.out, out_text)
                self.assertEqual((read_bytes(self.in1), read_bytes(self.in2)), before)


class InputsCheckedFirst(JoinCase):
    """An input that is no SUDS file is refused before the output is created
    or emptied: a swapped name must not cost the user's file."""

    def test_bad_input_leaves_the_output(self):
        good = self.path('good.sud')
        sf.write_file(good, sf.descrip_trace('STA1', T0, 'i', [1, 2], 1.0))
        mseed = self.path('full.mseed')
        with open(mseed, 'wb') as stream:
            stream.write(b'000001D 2003061610' + bytes(range(256)) * 2)
        folder = self.path('folder')
        os.mkdir(folder)
        out_of_sync = 'ERROR: File out of sync: %s\n       May not be a SUDS file.\n' % mseed
        # (the library's system text ends in a line end of its own)
        is_directory = 'ERROR: Read error: %s\n       Is a directory\n\n' % folder
        # input 1, input 2, error
        rows = [(good, mseed, out_of_sync), (mseed, good, out_of_sync),
                (folder, good, is_directory), (good, folder, is_directory)]
        precious = b'S6' + bytes(range(200))
        for first, second, error in rows:
            for existing in (True, False):
                with self.subTest(first=first, second=second, existing=existing):
                    if existing:
                        with open(self.out, 'wb') as stream:
                            stream.write(precious)
                    elif os.path.exists(self.out):
                        os.remove(self.out)
                    result = run('feldrin', [first, second, self.out], cwd=self.dir)
                    self.assertEqual(result.code, 1)
                    self.assertEqual(result.err, 'FELDRIN - Win32 Version 2.90\n\n' + error)
                    if existing:
                        self.assertEqual(read_bytes(self.out), precious)
                    else:
                        self.assertFalse(os.path.exists(self.out))

    def test_empty_input_still_joins(self):
        # An empty file is a SUDS file without structures, as before.
        result = self.join([sf.descrip_trace('STA1', T0, 'i', [1, 2], 1.0)], [])
        self.assertIn('\rCopying: STA1\n', result.err)
        self.assertEqual(read_bytes(self.out), read_bytes(self.in1))


class StationLimit(JoinCase):
    """The station records are counted in 16 bits: a pair of files with one
    station more than that is refused with the limit, not with a memory
    shortage that is not there."""

    @staticmethod
    def feature_of(index):
        body = bytearray(80)
        body[0:12] = sf.station_id('STA', 'Z', network='%04X' % index)
        return sf.structure(sf.FEATURE, bytes(body))

    def test_one_station_more_than_the_limit(self):
        if harness.sanitized('feldrin'):
            self.skipTest('32768 stations take many minutes under the address sanitizer')
        many = [self.feature_of(i) for i in range(32767)]
        result = self.join(many, [self.feature_of(32767)], code=1)
        self.assertTrue(result.err.endswith(
            'Analyzing input files...\n\nERROR: more than 32767 stations, the most that can be '
            'joined, in input file 2: %s\n' % self.in2), result.err[-300:])


class OutputSize(JoinCase):
    """The size of the whole output is summed before anything is written: one
    that a SUDS file cannot address (its positions are 32-bit) is refused,
    where it was written past that size and could not be read back."""

    def test_output_too_large(self):
        # Two channels, each 1 sample (4 bytes) then 268435427 padded, then 1:
        # 2 x (12 + 96 + 4 x 268435429) = 2147483648 bytes, one more than a
        # SUDS file can hold, though each joined trace fits alone.
        gap = 268435427
        file1 = [sf.descrip_trace(name, T0, 'l', [1], 1.0) for name in ('STA1', 'STA2')]
        file2 = [sf.descrip_trace(name, T0 + 1 + gap, 'l', [2], 1.0) for name in ('STA1', 'STA2')]
        result = self.join(file1, file2, switches=['/W%d' % gap], code=1)
        self.assertTrue(result.err.endswith(
            'Analyzing input files...\nERROR: Output file would be 2147483648 bytes, more than a '
            'SUDS file can hold (2147483647), no output written: %s\n' % self.out), result.err)
        self.assertEqual(read_bytes(self.out), b'')
        with open(os.path.join(self.dir, 'feldrin.log'), encoding='latin-1') as log:
            self.assertIn('ERROR: Output file would be 2147483648 bytes', log.read())


if __name__ == '__main__':
    harness.main()
