"""PELARO against a real MAT reader: fixtures from the independent struct
writer (suds_fixture.py), every output loaded with scipy.io.loadmat, the
channel index seen through the progress lines, and the error paths.
"""
import argparse
import os
import struct
import sys
import tempfile

import numpy as np
import scipy.io

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import suds_fixture as sf  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
from checks import FAILURES as failures, check, run_text as run  # noqa: E402

# 1999-05-23 14:25:01.75 as seconds since 1970.
START = 927469501.75
START_TEXT = '990523142501'


def load(path):
    return scipy.io.loadmat(path)


def test_sample_types(binary, work):
    """Each data type letter: the column of doubles a MAT reader sees."""
    cases = [
        # letter, stored values, values in the MAT file
        ('i', [-5, 0, 32767, -32768], [-5, 0, 32767, -32768]),
        ('l', [2147483647, -2147483648, 7], [2147483647, -2147483648, 7]),
        ('u', [0, 32767, 65535, 1], [-32767, 0, 32768, -32766]),
        ('2', [8388607, -8388608, 3], [8388607, -8388608, 3]),
        ('q', [2047, -2048, 1], [2047, -2048, 1]),
        ('s', [0, 2048, 4095], [-2048, 0, 2047]),
        ('f', [1.5, -0.25, 2.0 ** 40], [1.5, -0.25, 2.0 ** 40]),
        ('d', [1e-300, -2.5, 123456789.125], [1e-300, -2.5, 123456789.125]),
    ]
    pieces = []
    for channel, (letter, stored, _) in enumerate(cases, start=1):
        sid = sf.station_id('T' + letter.upper(), component='z')
        pieces.append(sf.station_comp(sid, channel=channel))
        pieces.append(sf.descrip_trace(sid, START, letter, stored))
    path = sf.write(os.path.join(work, 'types.sud'), *pieces)
    code, out = run(binary, path, cwd=work)
    check(code == 0, 'types: exit code %d\n%s' % (code, out))
    for channel, (letter, _, expected) in enumerate(cases, start=1):
        station = 'T' + letter.upper()
        name = os.path.join(work, '%s-%s-%d.mat' % (START_TEXT, station, channel))
        check(os.path.exists(name), 'types: %s written' % name)
        if not os.path.exists(name):
            continue
        variable = '%s_%d' % (station, channel)
        matrix = load(name).get(variable)
        check(matrix is not None, 'types %s: variable %s' % (letter, variable))
        if matrix is None:
            continue
        check(matrix.dtype == np.float64 and matrix.shape == (len(expected), 1),
              'types %s: %s %s' % (letter, matrix.dtype, matrix.shape))
        check(np.array_equal(matrix[:, 0], np.array(expected, dtype=np.float64)),
              'types %s: %s != %s' % (letter, matrix[:, 0], expected))


def test_naming(binary, work):
    """Long and short names, the header bytes, 0 samples, overwriting."""
    long_sid = sf.station_id('ABC')
    short_sid = sf.station_id('abc', component='n')
    empty_sid = sf.station_id('EMP', component='e')
    long_id = sf.long_station_id('XX', 'ABC', 'HHZ')
    half_long = sf.long_station_id('XX', 'ABC', '')
    # An older file of the long name must be replaced, not appended to.
    stale = os.path.join(work, '%s-ABC-HHZ.mat' % START_TEXT)
    with open(stale, 'wb') as stream:
        stream.write(b'x' * 1000)
    path = sf.write(
        os.path.join(work, 'names.sud'),
        sf.descrip_trace(long_sid, START - 2.0, 'i', [1, 2, 3], long_id=long_id,
                         time_corr=2.0),
        sf.station_comp(short_sid, channel=7),
        sf.descrip_trace(short_sid, START, 'i', [4, 5], long_id=half_long),
        sf.station_comp(empty_sid, channel=3),
        sf.descrip_trace(empty_sid, START, 'i', []))
    code, out = run(binary, 'names.sud', cwd=work)
    check(code == 0, 'names: exit code %d\n%s' % (code, out))
    check('XX:ABC:HHZ -> %s' % stale in out, 'names: long progress line\n' + out)
    with open(stale, 'rb') as stream:
        raw = stream.read()
    check(raw[:20] == struct.pack('<5i', 0, 3, 1, 0, 8) and raw[20:28] == b'ABC_HHZ\0'
          and len(raw) == 28 + 3 * 8, 'names: long header and length %d' % len(raw))
    check(np.array_equal(load(stale)['ABC_HHZ'][:, 0], [1, 2, 3]), 'names: long values')

    short = os.path.join(work, '%s-ABC-7.mat' % START_TEXT)
    check('STN:ABC, CHN:7 -> %s' % short in out, 'names: short progress line\n' + out)
    check(os.path.exists(short) and
          np.array_equal(load(short)['ABC_7'][:, 0], [4, 5]), 'names: short file')

    empty = os.path.join(work, '%s-EMP-3.mat' % START_TEXT)
    with open(empty, 'rb') as stream:
        raw = stream.read()
    check(raw == struct.pack('<5i', 0, 0, 1, 0, 6) + b'EMP_3\0', 'names: 0 samples %r' % raw)
    matrix = load(empty)['EMP_3']
    check(matrix.size == 0 and matrix.dtype == np.float64, 'names: 0 samples loads')


def test_directory_and_cleaning(binary, work):
    """Outputs lie beside a relative input; names from the file stay inside."""
    sub = os.path.join(work, 'Sub.Dir')
    os.mkdir(sub)
    sid = sf.station_id('a/b')
    sf.write(os.path.join(sub, 'x.sud'),
             sf.descrip_trace(sid, START, 'i', [9],
                              long_id=sf.long_station_id('', '../up', 'H/Z')),
             sf.descrip_trace(sf.station_id('Q.'), START, 'i', [8]),
             # A start time no layout can show: no '*' in the name.
             sf.descrip_trace(sf.station_id('NAN'), float('nan'), 'i', [7]))
    code, out = run(binary, 'Sub.Dir/x.sud', cwd=work)
    check(code == 0, 'clean: exit code %d\n%s' % (code, out))
    made = sorted(os.listdir(sub))
    check(made == sorted(['x.sud', '%s-___up-H_Z.mat' % START_TEXT,
                          '%s-Q-0.mat' % START_TEXT, '_' * 12 + '-NAN-0.mat']),
          'clean: files %s' % made)
    check(not any(name.endswith('.mat') for name in os.listdir(work)),
          'clean: nothing in the current directory')
    path = os.path.join(sub, '%s-___up-H_Z.mat' % START_TEXT)
    if os.path.exists(path):
        check(list(load(path).keys())[-1] == '___up_H_Z', 'clean: variable name')


def test_channel_index(binary, work):
    """Keys by the whole station name in upper case (bytes after its end
    ignored), order of first occurrence, later traces win with a warning
    that names the trace left out, StationComp after its trace."""
    pieces = [
        sf.comment('not indexed'),
        sf.descrip_trace(sf.station_id(b'ZED\0X'), START, 'i', [3]),
        sf.descrip_trace(sf.station_id('zed'), START, 'i', [1]),
        sf.descrip_trace(sf.station_id('ABCDE'), START, 'i', [1, 1]),
        sf.station_comp(sf.station_id('abcd'), channel=4),
        sf.descrip_trace(sf.station_id('abcd'), START, 'i', [2, 2, 2]),
        sf.descrip_trace(sf.station_id('NET', network='UNK'), START, 'i', [5]),
        sf.station_comp(sf.station_id('net', network='unk'), channel=6),
        sf.descrip_trace(sf.station_id('NET', network='unk'), START, 'i', [6]),
        sf.station_comp(sf.station_id('zed'), channel=2)]
    path = sf.write(os.path.join(work, 'index.sud'), *pieces)
    code, out = run(binary, path, cwd=work)
    check(code == 0, 'index: exit code %d\n%s' % (code, out))
    check(out.count('Indexing input file: %s\n\n' % path) == 1, 'index: indexing line')
    lines = [line.split(' -> ')[0] for line in out.splitlines() if ' -> ' in line]
    check(lines == ['STN:ZED, CHN:2', 'STN:ABCDE, CHN:0', 'STN:ABCD, CHN:4', 'STN:NET, CHN:0',
                    'STN:NET, CHN:6'], 'index: entries %s' % lines)
    replaced = len(pieces[0])
    check([line for line in out.splitlines() if 'WARNING' in line] == [
        'WARNING: station ZED component z has a later DescripTrace: the one at byte %d '
        '(begins 05/23/99 14:25:01.750, 1 samples) is not exported in: %s' % (replaced, path)],
          'index: warning for the trace left out\n' + out)
    for stem, variable, values, what in [('ZED-2', 'ZED_2', [1], 'later trace wins'),
                                         ('ABCDE-0', 'ABCDE_0', [1, 1], 'five letters apart')]:
        name = os.path.join(work, '%s-%s.mat' % (START_TEXT, stem))
        check(os.path.exists(name) and np.array_equal(load(name)[variable][:, 0], values),
              'index: ' + what)


def test_name_collisions(binary, work):
    """Channels whose names come out alike are never written over one
    another in one run: the later one gets "_2", "_3", ... before ".mat"
    (and in its variable name) and a warning names both files; a file left
    by an earlier run is still replaced."""
    xx, yy, zz = (sf.long_station_id(network, 'ABC', component) for network, component in
                  [('XX', 'HHZ'), ('YY', 'HHZ'), ('ZZ', 'HHZ_2')])
    cases = [
        # name, pieces, (file stem, variable, samples, stem it collided with)
        ('components without StationComp',
         [sf.descrip_trace(sf.station_id('ABC', component=c), START, 'i', [n, -n])
          for n, c in enumerate('zne', start=1)],
         [('ABC-0', 'ABC_0', [1, -1], None), ('ABC-0_2', 'ABC_0_2', [2, -2], 'ABC-0'),
          ('ABC-0_3', 'ABC_0_3', [3, -3], 'ABC-0')]),
        ('unset channels', [piece for n, c in enumerate('zn', start=1) for piece in (
            sf.station_comp(sf.station_id('ABC', component=c), channel=sf.NO_VALUE),
            sf.descrip_trace(sf.station_id('ABC', component=c), START, 'l', [n]))],
         [('ABC--32767', 'ABC_-32767', [1], None),
          ('ABC--32767_2', 'ABC_-32767_2', [2], 'ABC--32767')]),
        ('one station in two networks, and a suffix that is a name',
         [sf.descrip_trace(sf.station_id('ABC', network=long_id[:2]), START, 'i', [n],
                           long_id=long_id) for n, long_id in enumerate([xx, yy, zz], 1)],
         [('ABC-HHZ', 'ABC_HHZ', [1], None), ('ABC-HHZ_2', 'ABC_HHZ_2', [2], 'ABC-HHZ'),
          ('ABC-HHZ_2_2', 'ABC_HHZ_2_2', [3], 'ABC-HHZ_2')]),
    ]

    def mat_path(stem):
        return os.path.join(work, '%s-%s.mat' % (START_TEXT, stem))

    for name, pieces, expected in cases:
        for old in os.listdir(work):
            os.remove(os.path.join(work, old))
        # Left by an earlier run: replaced as before.
        with open(mat_path(expected[0][0]), 'wb') as stream:
            stream.write(b'old' * 100)
        path = sf.write(os.path.join(work, 'same.sud'), *pieces)
        code, out = run(binary, path, cwd=work)
        check(code == 0, 'collisions, %s: exit code %d\n%s' % (name, code, out))
        made = sorted(os.path.join(work, f) for f in os.listdir(work) if f.endswith('.mat'))
        check(made == sorted(mat_path(stem) for stem, _, _, _ in expected),
              'collisions, %s: files %s' % (name, made))
        for stem, variable, values, _ in expected:
            matrix = load(mat_path(stem)).get(variable) if os.path.exists(mat_path(stem)) else None
            check(matrix is not None and np.array_equal(matrix[:, 0], values),
                  'collisions, %s: %s holds %s' % (name, stem, values))
        warnings = [line for line in out.splitlines() if 'WARNING' in line]
        wanted = ['WARNING: %s was already written in this run, this channel goes to: %s'
                  % (mat_path(taken), mat_path(stem)) for stem, _, _, taken in expected if taken]
        check(warnings == wanted, 'collisions, %s: warnings\n%s' % (name, out))


def test_bad_traces(binary, work):
    """Counts bounded by the data block, unknown letters skipped."""
    sid = sf.station_id('BAD')
    path = sf.write(
        os.path.join(work, 'bad.sud'),
        sf.descrip_trace(sf.station_id('LONG'), START, 'i', [1, 2], samples=1000),
        sf.descrip_trace(sf.station_id('NEG'), START, 'l', [1, 2], samples=-5),
        sf.descrip_trace(sid, START, 'x', [], data=b'\1\2\3\4'),
        sf.descrip_trace(sf.station_id('ODD'), START, 'l', [], samples=2, data=b'\1\0\0\0\2'))
    code, out = run(binary, path, cwd=work)
    check(code == 0, 'bad: exit code %d\n%s' % (code, out))
    check(out.count('WARNING:') == 4, 'bad: four warnings\n' + out)
    expected = {'LONG_0': [1, 2], 'NEG_0': [], 'ODD_0': [1]}
    for variable, values in expected.items():
        name = os.path.join(work, '%s-%s-0.mat' % (START_TEXT, variable.split('_')[0]))
        check(os.path.exists(name) and
              np.array_equal(load(name)[variable].reshape(-1), values),
              'bad: %s holds %s' % (variable, values))
    check(not os.path.exists(os.path.join(work, '%s-BAD-0.mat' % START_TEXT)),
          'bad: unknown letter skipped')


def test_errors(binary, work):
    """Usage, missing input, no waveform data, not SUDS, a lone StationComp,
    no trace that could be converted."""
    banner = 'SUDS to MATLAB Version 4 MAT-File Format conversion - Version Win32 1.20\n\n'
    code, out = run(binary, cwd=work)
    check(code == 1 and out.startswith(banner + 'Usage: PELARO InputFileSpec\n\nSwitches:\n')
          and out.endswith('Output files are created in the current working directory\n'),
          'usage\n' + out)
    code, out = run(binary, '?', cwd=work)
    check(code == 1 and 'Usage: PELARO' in out, 'usage with ?')

    missing = os.path.join(work, 'missing.sud')
    code, out = run(binary, 'missing.sud', cwd=work)
    check(code == 1 and out == banner + '\nERROR: input file does not exist: %s\n' % missing,
          'missing input\n' + out)

    empty = sf.write(os.path.join(work, 'comments.sud'), sf.comment('no traces'))
    code, out = run(binary, empty, cwd=work)
    check(code == 1 and out.endswith(
        '\nERROR: input file contains no waveform data: %s\n' % empty), 'no data\n' + out)

    text_file = os.path.join(work, 'notsuds.txt')
    with open(text_file, 'w') as stream:
        stream.write('this is not a SUDS file at all\n')
    code, out = run(binary, text_file, cwd=work)
    check(code == 1 and 'ERROR: File out of sync' in out and
          out.endswith('\nERROR: input file contains no waveform data: %s\n' % text_file),
          'not SUDS\n' + out)

    # StationComps without any trace: nothing to export, said as such.
    lone = sf.write(os.path.join(work, 'lone.sud'), sf.station_comp(sf.station_id('ONE')),
                    sf.station_comp(sf.station_id('TWO'), channel=2))
    code, out = run(binary, lone, cwd=work)
    check(code == 1 and out.endswith(
        '\nERROR: input file contains no waveform data: %s\n' % lone) and '.mat' not in out
          and not any(name.endswith('.mat') for name in os.listdir(work)),
          'lone StationComps\n' + out)

    # Every trace of a type without a conversion: nothing written is no success.
    skipped = sf.write(os.path.join(work, 'skipped.sud'),
                       sf.station_comp(sf.station_id('ONE'), channel=1),
                       sf.descrip_trace(sf.station_id('ONE'), START, 'x', [], data=b'\1\2'),
                       sf.descrip_trace(sf.station_id('TWO'), START, '\0', [], data=b'\1\2'))
    code, out = run(binary, skipped, cwd=work)
    check(code == 1 and out.count('WARNING: no conversion for data type') == 2 and out.endswith(
        '\nERROR: no trace could be converted: %s\n' % skipped)
          and not any(name.endswith('.mat') for name in os.listdir(work)),
          'no trace converted\n' + out)


def test_unpaired_channels(binary, work):
    """A StationComp without its DescripTrace (what trimming a trace away
    leaves) is skipped with a warning naming it; a DescripTrace without its
    StationComp is exported as channel 0; every other channel is exported."""
    a, b, c, d = (sf.station_id('AAA', component='z'), sf.station_id('bbb', component='n'),
                  sf.station_id('CCC', component='e'), sf.station_id('DDD', component='z'))
    odd = sf.station_id(b'e\x01', component='\x07')
    path = sf.write(
        os.path.join(work, 'unpaired.sud'),
        sf.station_comp(a, channel=1), sf.descrip_trace(a, START, 'i', [1, -2, 3]),
        sf.station_comp(b, channel=2),
        sf.descrip_trace(c, START, 'l', [70000, -70000]),
        sf.station_comp(d, channel=4), sf.descrip_trace(d, START, 'i', [9]),
        sf.station_comp(odd, channel=5))
    code, out = run(binary, path, cwd=work)
    check(code == 0, 'unpaired: exit code %d\n%s' % (code, out))
    warnings = [line for line in out.splitlines() if 'WARNING' in line]
    check(warnings == [
        'WARNING: station BBB component n has no DescripTrace, channel skipped in: %s' % path,
        'WARNING: station E? component ? has no DescripTrace, channel skipped in: %s' % path],
          'unpaired: warnings %s' % warnings)
    lines = [line.split(' -> ')[0] for line in out.splitlines() if ' -> ' in line]
    check(lines == ['STN:AAA, CHN:1', 'STN:CCC, CHN:0', 'STN:DDD, CHN:4'],
          'unpaired: progress %s' % lines)
    expected = {'AAA_1': [1, -2, 3], 'CCC_0': [70000, -70000], 'DDD_4': [9]}
    made = sorted(name for name in os.listdir(work) if name.endswith('.mat'))
    check(made == sorted('%s-%s-%s.mat' % ((START_TEXT,) + tuple(v.split('_')))
                         for v in expected), 'unpaired: files %s' % made)
    for variable, values in expected.items():
        name = os.path.join(work, '%s-%s-%s.mat' % ((START_TEXT,) + tuple(variable.split('_'))))
        if os.path.exists(name):
            check(np.array_equal(load(name)[variable][:, 0], values),
                  'unpaired: %s holds %s' % (variable, values))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bin', required=True)
    binary = os.path.join(parser.parse_args().bin, 'pelaro')
    tests = [test_sample_types, test_naming, test_directory_and_cleaning,
             test_channel_index, test_name_collisions, test_bad_traces, test_errors,
             test_unpaired_channels]
    for test in tests:
        with tempfile.TemporaryDirectory() as work:
            test(binary, work)
    print('%d failures' % len(failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
