"""KELTRA and FELDRIN agree: two adjacent windows cut by KELTRA and joined
by FELDRIN equal, byte for byte, the whole window cut by KELTRA."""

import harness
import sudsfix as sf
from harness import run

T0 = sf.epoch(2003, 6, 16, 10, 0, 0)


class Agreement(harness.TempDirCase):

    def join_halves_equal_whole(self, source, first_start, second_start,
                                reports=('matched up.', 'matched up.')):
        """Cuts two 30 s windows from first_start and second_start and the
        whole 60 s window from first_start; the joined halves must equal the
        whole, byte for byte. reports: FELDRIN's report of STA1 and STA2."""
        def keltra(ist, length, output):
            result = run('keltra', ['/N', '/P-7', '/I06/16/03,' + ist, '/L%d' % length, source,
                                    self.path(output)])
            self.assertEqual(result.code, 0, result.err)

        keltra(first_start, 30, 'first.sud')
        keltra(second_start, 30, 'second.sud')
        keltra(first_start, 60, 'whole.sud')
        result = run('feldrin', [self.path('first.sud'), self.path('second.sud'),
                                 self.path('joined.sud')], cwd=self.dir)
        self.assertEqual(result.code, 0, result.err)
        self.assertIn('Joining: STA1:Z %s\nJoining: STA2:Z %s\n' % reports, result.err)
        self.assertNotIn('WARNING', result.err)

        with open(self.path('joined.sud'), 'rb') as joined, \
                open(self.path('whole.sud'), 'rb') as whole:
            self.assertEqual(joined.read(), whole.read())

    def test_two_windows_joined_equal_the_whole(self):
        source = self.path('source.sud')
        sf.write_file(
            source,
            sf.comment('station records of the day'),
            sf.station_comp('STA1', 's'),
            sf.time_correction('STA1', 0.25),
            # 09:59:55 to 10:01:10 at 100 sps, its clock 0.25 s behind
            sf.descrip_trace('STA1', T0 - 5.25, 'i', [(i * 13) % 4001 - 2000 for i in range(7500)],
                             100.0, time_correction=0.25),
            sf.station_comp('STA2', 'l'),
            # starts 10 s into the window and ends 10 s before its end: padded
            sf.descrip_trace('STA2', T0 + 10, 'l', [i * 65537 for i in range(2000)], 50.0))

        self.join_halves_equal_whole(source, '10:00:00', '10:00:30')
        traces = sf.traces(self.path('whole.sud'))
        self.assertEqual(traces['STA1'].count(), 6000)
        self.assertEqual(traces['STA2'].samples(),
                         [-7] * 500 + [i * 65537 for i in range(2000)] + [-7] * 500)


    def test_windows_on_hundredths_joined_equal_the_whole(self):
        # Window edges and trace starts at odd hundredths of a second: every
        # offset is a whole number of samples, none of them exact in binary.
        source = self.path('source.sud')
        first = [(i * 29) % 3001 - 1500 for i in range(7000)]
        second = [i * 3 - 9000 for i in range(5000)]
        sf.write_file(
            source,
            sf.descrip_trace('STA1', T0 + 0.37, 'i', first, 100.0),
            sf.descrip_trace('STA2', T0 - 4.79, 'i', second, 100.0))

        self.join_halves_equal_whole(source, '10:00:00.13', '10:00:30.13')
        traces = sf.traces(self.path('whole.sud'))
        # STA1 starts 24 samples into the window and runs past its end;
        # STA2 began 4.92 s before the window and ends 14.92 s before its end.
        self.assertEqual(traces['STA1'].samples(), [-7] * 24 + first[:5976])
        self.assertEqual(traces['STA2'].samples(), second[492:] + [-7] * 1492)

    def test_windows_off_a_trace_grid_joined_equal_the_whole(self):
        # STA1's samples lie 3.7 ms after the window's hundredths, STA2's
        # 0.4 s after its whole seconds: each piece is stamped with the time
        # of its own first sample. A cut keeps the sample within one sample
        # before the IST, so both halves hold the sample at the seam, and
        # FELDRIN drops that one sample of overlap.
        source = self.path('source.sud')
        first = [(i * 31) % 2001 - 1000 for i in range(9000)]
        second = [i * 5 - 700 for i in range(200)]
        sf.write_file(
            source,
            sf.descrip_trace('STA1', T0 - 10 + 0.0037, 'i', first, 100.0),
            sf.descrip_trace('STA2', T0 + 0.4, 'i', second, 2.0))

        self.join_halves_equal_whole(source, '10:00:00', '10:00:30',
                                     ('0.01 second overlap.', '0.50 second overlap.'))
        traces = sf.traces(self.path('whole.sud'))
        # 999.63 samples before the IST: 999 cut, the first kept 6.3 ms early.
        self.assertEqual(traces['STA1'].begin(), T0 - 10 + 0.0037 + 999 / 100.0)
        self.assertEqual(traces['STA1'].samples(), first[999:7000])
        self.assertEqual(traces['STA2'].begin(), T0 + 0.4)
        self.assertEqual(traces['STA2'].samples(), second[:120])



if __name__ == '__main__':
    harness.main()
