"""Channels that share a StationIdentifier, exported by PELARO and GORVAL
through their common channel index: files whose traces differ only in their
LongStationIdentifier (as one station's three components are written when
the short identifier keeps a four-letter station and the first letter of
the channel code), five-letter station names, a trace replaced by a later
one of its channel, and how StationComps are paired with the traces. The
fixtures come from the independent struct writer of tests/pelaro; MAT files
are read back with scipy.io.loadmat, DAT2 blocks with the CM6 decoder of
gorval_test.py, and GORVAL's angles show which StationComp a trace took.
"""
import argparse
import datetime
import os
import re
import struct
import sys
import tempfile

import numpy as np
import scipy.io

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'pelaro'))
import suds_fixture as sf  # noqa: E402
sys.path.insert(0, os.path.join(HERE, '..', 'common'))
from checks import FAILURES as failures, check, run_text as run  # noqa: E402
sys.path.insert(0, HERE)
from gorval_test import decode_block, gse_checksum, read_blocks  # noqa: E402

# 1999-05-23 14:25:01.75 as seconds since 1970.
START = 927469501.75
START_TEXT = '990523142501'


def component_samples(seed, count=700):
    """A 24-bit trace of its own for each component, so a swapped or lost
    channel shows in the values."""
    return [((n * 7919 + seed * 104729) % 16777216) - 8388608 for n in range(count)]


def three_components(station='ABC', codes=('HHZ', 'HHN', 'HHE'), seed=1):
    """One station's channels as a Mini-SEED conversion writes them and KELTRA
    joins them: per channel a Comment, a StationComp (channel unset) and a
    DescripTrace of '2' samples, all under one StationIdentifier (station cut
    to four letters, component = first letter of the code), the long
    identifier holding network XX, station and channel code. Returns the
    pieces and code -> samples."""
    pieces, traces = [], {}
    for number, code in enumerate(codes):
        sid = sf.station_id(station[:4], network='XX', component=code[0])
        long_id = sf.long_station_id('XX', station, code)
        traces[code] = component_samples(seed + number)
        pieces.append(sf.comment('event of %s %s' % (station, code)))
        pieces.append(sf.station_comp(sid, channel=sf.NO_VALUE, azimuth=90 * number,
                                      incidence=number, long_id=long_id))
        pieces.append(sf.descrip_trace(sid, START, '2', traces[code], long_id=long_id))
    return pieces, traces


def pelaro_columns(binary_dir, work, name):
    """Runs PELARO on name; returns exit code, output and variable -> column
    of every MAT file it wrote."""
    code, out = run(os.path.join(binary_dir, 'pelaro'), name, cwd=work)
    columns = {}
    for file_name in sorted(os.listdir(work)):
        if file_name.endswith('.mat'):
            for variable, matrix in scipy.io.loadmat(os.path.join(work, file_name)).items():
                if not variable.startswith('__'):
                    columns[variable] = (file_name, matrix.reshape(-1).tolist())
    return code, out, columns


def gorval_blocks(binary_dir, work, name):
    """Runs GORVAL on name; returns exit code, output and its blocks as
    (WID2 station and channel columns, angle columns, samples, CHK2 value)."""
    code, out = run(os.path.join(binary_dir, 'gorval'), name, cwd=work)
    path = os.path.join(work, os.path.splitext(name)[0] + '.gse')
    blocks = []
    if os.path.exists(path):
        for block in read_blocks(path):
            samples, checksum = decode_block(block)
            blocks.append((block[0][29:38], block[0][95:], samples, checksum))
    return code, out, blocks


def warnings_of(out):
    return [line for line in out.splitlines() if line.startswith('WARNING')]


def test_one_station_three_components(binary_dir, work):
    """HHZ, HHN and HHE of ABC under one StationIdentifier are three
    channels, each exported sample for sample with its own angles."""
    for layout, order in [('interleaved', None), ('StationComps first', 'comps first')]:
        pieces, traces = three_components()
        if order:
            comps = [piece for piece in pieces if struct.unpack_from('<h', piece, 2)[0] == 5]
            pieces = comps + [piece for piece in pieces if piece not in comps]
        sf.write(os.path.join(work, 'abc.sud'), *pieces)
        code, out, columns = pelaro_columns(binary_dir, work, 'abc.sud')
        check(code == 0 and warnings_of(out) == [], 'three components, %s: pelaro exit %d\n%s'
              % (layout, code, out))
        expected = {'ABC_' + c: ('%s-ABC-%s.mat' % (START_TEXT, c), traces[c]) for c in traces}
        check(columns == expected, 'three components, %s: pelaro wrote %s' % (
            layout, {v: (f, len(s)) for v, (f, s) in columns.items()}))
        progress = [line.split(' -> ')[0] for line in out.splitlines() if ' -> ' in line]
        check(progress == ['XX:ABC:HHZ', 'XX:ABC:HHN', 'XX:ABC:HHE'],
              'three components, %s: pelaro progress %s' % (layout, progress))

        code, out, blocks = gorval_blocks(binary_dir, work, 'abc.sud')
        check(code == 0 and warnings_of(out) == [], 'three components, %s: gorval exit %d\n%s'
              % (layout, code, out))
        expected = [('ABC   %s' % c, '%5.1f %4.1f' % (90.0 * n, n), traces[c],
                     gse_checksum(traces[c])) for n, c in enumerate(['HHZ', 'HHN', 'HHE'])]
        check(blocks == expected, 'three components, %s: gorval blocks %s' % (
            layout, [(b[0], b[1], len(b[2])) for b in blocks]))
        for name in os.listdir(work):
            os.remove(os.path.join(work, name))


def test_stations_cut_to_one_name(binary_dir, work):
    """ARC01 and ARC02 share the short name ARC0 and are two stations;
    ABCDE and ABCDF, without long identifiers, are two stations too."""
    long_pieces, long_traces = [], {}
    for number, station in enumerate(['ARC01', 'ARC02']):
        pieces, traces = three_components(station=station, codes=('HHZ',), seed=number + 5)
        long_pieces += pieces
        long_traces[station] = traces['HHZ']
    sf.write(os.path.join(work, 'arc.sud'), *long_pieces)
    code, out, columns = pelaro_columns(binary_dir, work, 'arc.sud')
    check(code == 0 and columns == {
        'ARC01_HHZ': ('%s-ARC01-HHZ.mat' % START_TEXT, long_traces['ARC01']),
        'ARC02_HHZ': ('%s-ARC02-HHZ.mat' % START_TEXT, long_traces['ARC02'])},
          'ARC01/ARC02: pelaro exit %d, %s\n%s' % (code, sorted(columns), out))
    code, out, blocks = gorval_blocks(binary_dir, work, 'arc.sud')
    check(code == 0 and [(b[0], b[2]) for b in blocks] == [
        ('ARC01 HHZ', long_traces['ARC01']), ('ARC02 HHZ', long_traces['ARC02'])],
          'ARC01/ARC02: gorval exit %d, %s\n%s' % (code, [b[0] for b in blocks], out))

    for name in os.listdir(work):
        os.remove(os.path.join(work, name))
    five = [('ABCDE', 1, [1, 2, 3]), ('abcdf', 2, [-4, -5])]
    pieces = []
    for station, channel, values in five:
        sid = sf.station_id(station)
        pieces += [sf.station_comp(sid, channel=channel, azimuth=channel, incidence=0),
                   sf.descrip_trace(sid, START, 'i', values)]
    sf.write(os.path.join(work, 'five.sud'), *pieces)
    code, out, columns = pelaro_columns(binary_dir, work, 'five.sud')
    check(code == 0 and columns == {
        'ABCDE_1': ('%s-ABCDE-1.mat' % START_TEXT, [1, 2, 3]),
        'ABCDF_2': ('%s-ABCDF-2.mat' % START_TEXT, [-4, -5])},
          'ABCDE/ABCDF: pelaro exit %d, %s\n%s' % (code, columns, out))
    code, out, blocks = gorval_blocks(binary_dir, work, 'five.sud')
    check(code == 0 and blocks == [('ABCDE   Z', '  1.0  0.0', [1, 2, 3], 6),
                                   ('abcdf   Z', '  2.0  0.0', [-4, -5], 9)],
          'ABCDE/ABCDF: gorval exit %d, %s\n%s' % (code, blocks, out))


def begins(epoch):
    """The month/day layout of a start time, as the warning prints it."""
    moment = datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=epoch)
    return moment.strftime('%m/%d/%y %H:%M:%S.') + '%03d' % round(moment.microsecond / 1000)


def test_replaced_trace(binary_dir, work):
    """A later DescripTrace of the very same channel is the one exported; the
    earlier one is named in a warning (its position, start and length),
    with the long identifier that tells the channel from its neighbours.
    A trace whose long identifier differs is no replacement."""
    sid = sf.station_id('ABC', network='XX', component='H')
    hhz, hhn = sf.long_station_id('XX', 'ABC', 'HHZ'), sf.long_station_id('XX', 'ABC', 'HHN')
    pieces = [sf.station_comp(sid, channel=sf.NO_VALUE, long_id=hhz),
              sf.descrip_trace(sid, START - 60.0, '2', [1, 2, 3], long_id=hhz),
              sf.descrip_trace(sid, START, '2', [4, 5], long_id=hhn),
              sf.descrip_trace(sid, START, '2', [6, 7, 8, 9], long_id=hhz)]
    first_trace = len(pieces[0])
    # Without long identifiers: abc and ABC (after its end, bytes ignored)
    # are one channel too.
    short_first = sum(len(piece) for piece in pieces)
    pieces += [sf.descrip_trace(sf.station_id(b'abc\0Q', component='z'), START + 1.5, 'i',
                                [10]),
               sf.descrip_trace(sf.station_id('ABC', component='z'), START, 'i', [11, 12])]
    path = sf.write(os.path.join(work, 'twice.sud'), *pieces)
    expected_warnings = [
        'WARNING: station ABC component H (XX:ABC:HHZ) has a later DescripTrace: the one at '
        'byte %d (begins %s, 3 samples) is not exported in: %s'
        % (first_trace, begins(START - 60.0), path),
        'WARNING: station ABC component z has a later DescripTrace: the one at byte %d '
        '(begins %s, 1 samples) is not exported in: %s' % (short_first, begins(START + 1.5), path)]
    code, out, columns = pelaro_columns(binary_dir, work, 'twice.sud')
    check(code == 0 and warnings_of(out) == expected_warnings,
          'replaced: pelaro exit %d, warnings\n%s' % (code, out))
    check({variable: values for variable, (_, values) in columns.items()} ==
          {'ABC_HHZ': [6, 7, 8, 9], 'ABC_HHN': [4, 5], 'ABC_0': [11, 12]},
          'replaced: pelaro columns %s' % columns)
    code, out, blocks = gorval_blocks(binary_dir, work, 'twice.sud')
    check(code == 0 and warnings_of(out)[:2] == expected_warnings,
          'replaced: gorval exit %d, warnings\n%s' % (code, out))
    check([(b[0], b[2]) for b in blocks] == [('ABC   HHZ', [6, 7, 8, 9]),
                                            ('ABC   HHN', [4, 5]), ('ABC     Z', [11, 12])],
          'replaced: gorval blocks %s' % blocks)


def test_station_comp_pairing(binary_dir, work):
    """Which StationComp each trace takes, seen in GORVAL's angles, and the
    order of the channels, seen in its blocks: a StationComp goes with the
    trace of its own long identifier; one whose long identifier matches no
    trace of its StationIdentifier (an empty one, typically) goes with every
    trace of it that has no StationComp of its own, the last such
    StationComp winning; one with a long identifier that finds no trace is a
    channel skipped with a warning, one without is no channel of its own,
    and the StationComps of a station without any trace are one channel
    skipped. The long identifier is shown in a warning only beside another
    channel of the same StationIdentifier. Channels are ordered by their
    first structure in the file."""
    sid = sf.station_id('ABC', network='XX', component='H')
    lid = {code: sf.long_station_id('XX', 'ABC', code) for code in ('HHZ', 'HHN', 'HHE')}
    empty = sf.long_station_id()

    def comp(long_id, angle):
        return sf.station_comp(sid, channel=angle, azimuth=angle, incidence=angle % 90,
                               long_id=long_id)

    def trace(code):
        return sf.descrip_trace(sid, START, '2', [len(code), ord(code[-1])], long_id=lid[code])

    def angles(angle):
        return '%5.1f %4.1f' % (angle, angle % 90)

    unset = ' -1.0 -1.0'
    # A station without any trace, with and without a long identifier.
    no_trace = [sf.station_comp(sf.station_id('DEF', network='XX', component='H'), channel=5,
                                long_id=long_id)
                for long_id in (empty, sf.long_station_id('XX', 'DEF', 'HHZ'))]
    cases = [
        ('an empty one beside the channel\'s own', [comp(lid['HHZ'], 10), comp(empty, 50),
                                                    trace('HHZ')],
         [('HHZ', angles(10))], []),
        ('one channel, warned as without long identifier', [trace('HHZ')], [('HHZ', unset)],
         ['station ABC component H has no StationComp, angles written unset']),
        ('a station without trace', no_trace + [comp(lid['HHZ'], 10), trace('HHZ')],
         [('HHZ', angles(10))], ['station DEF component H has no DescripTrace, channel skipped']),
        # name, pieces, expected (channel, angles) per block, channel warnings
        ('own StationComps', [comp(lid['HHZ'], 10), comp(lid['HHN'], 20), comp(lid['HHE'], 30),
                              trace('HHE'), trace('HHN'), trace('HHZ')],
         [('HHZ', angles(10)), ('HHN', angles(20)), ('HHE', angles(30))], []),
        ('one empty StationComp for all', [comp(empty, 40), trace('HHZ'), trace('HHN'),
                                           trace('HHE')],
         [('HHZ', angles(40)), ('HHN', angles(40)), ('HHE', angles(40))], []),
        ('empty one after the traces', [trace('HHZ'), trace('HHN'), comp(empty, 40)],
         [('HHZ', angles(40)), ('HHN', angles(40))], []),
        ('empty one for the trace without its own',
         [comp(lid['HHZ'], 10), trace('HHZ'), comp(empty, 50), trace('HHN'),
          comp(lid['HHE'], 30), trace('HHE')],
         [('HHZ', angles(10)), ('HHN', angles(50)), ('HHE', angles(30))], []),
        ('the last unmatched one wins',
         [comp(empty, 50), comp(sf.long_station_id('YY', 'ABC', 'HHZ'), 60), trace('HHZ'),
          comp(empty, 70)],
         [('HHZ', angles(70))], []),
        ('trace trimmed away', [comp(lid['HHZ'], 10), trace('HHZ'), comp(lid['HHN'], 20),
                                comp(lid['HHE'], 30), trace('HHE')],
         [('HHZ', angles(10)), ('HHE', angles(30))],
         ['station ABC component H (XX:ABC:HHN) has no DescripTrace, channel skipped']),
        ('no StationComp', [trace('HHZ'), comp(lid['HHE'], 30), trace('HHE'), trace('HHN')],
         [('HHZ', unset), ('HHE', angles(30)), ('HHN', unset)],
         ['station ABC component H (XX:ABC:HHZ) has no StationComp, angles written unset',
          'station ABC component H (XX:ABC:HHN) has no StationComp, angles written unset']),
    ]
    for name, pieces, expected, expected_warnings in cases:
        path = sf.write(os.path.join(work, 'pairs.sud'), *pieces)
        code, out, blocks = gorval_blocks(binary_dir, work, 'pairs.sud')
        got = [(b[0][6:], b[1]) for b in blocks]
        found = [re.sub(r' in: .*', '', line[len('WARNING: '):]) for line in warnings_of(out)]
        check(code == 0 and got == expected and found == expected_warnings,
              'pairing, %s: exit %d, blocks %s\n%s' % (name, code, got, out))
        check(all(b[2] == [3, ord(c[-1])] for b, (c, _) in zip(blocks, expected)),
              'pairing, %s: samples' % name)
        os.remove(path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bin', required=True)
    binary_dir = parser.parse_args().bin
    for test in [test_one_station_three_components, test_stations_cut_to_one_name,
                 test_replaced_trace, test_station_comp_pairing]:
        with tempfile.TemporaryDirectory() as work:
            test(binary_dir, work)
    print('%d failures' % len(failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
