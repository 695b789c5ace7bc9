"""GORVAL against a decoder written here from the GSE2.0 CM6 definition (not
from the encoder): each DAT2 block is decoded, integrated twice and compared
with the samples, and CHK2 is recomputed from the samples. Fixtures come from
the independent struct-based SUDS writer of tests/pelaro.
"""
import argparse
import datetime
import functools
import os
import random
import re
import struct
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'pelaro'))
import suds_fixture as sf  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
from checks import FAILURES as failures, check, run_text  # noqa: E402

CM6 = '+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz'
# 1999-05-23 14:25:01.75 as seconds since 1970.
START = 927469501.75
run = functools.partial(run_text, timeout=120)


def wrap32(value):
    return (value + 2 ** 31) % 2 ** 32 - 2 ** 31


def cm6_decode(text):
    """CM6: six bits per character; the first carries a continuation bit
    (32), a sign bit (16) and four value bits, each further one a
    continuation bit and five value bits. Blanks and line ends are not data."""
    values = []
    characters = iter(c for c in text if c not in ' \n')
    for first in characters:
        code = CM6.index(first)
        negative = code & 16
        value = code & 15
        while code & 32:
            code = CM6.index(next(characters))
            value = value * 32 + (code & 31)
        values.append(-value if negative else value)
    return values


def integrate_twice(differences):
    samples, previous, before = [], 0, 0
    for difference in differences:
        value = wrap32(difference + 2 * previous - before)
        samples.append(value)
        before, previous = previous, value
    return samples


def gse_checksum(samples):
    """CHK2 of the GSE2.0 format: sums reduced modulo 1e8 keeping the sign."""
    checksum = 0
    for value in samples:
        if abs(value) >= 100000000:
            value = int(value - int(value / 100000000) * 100000000)
        checksum += value
        if abs(checksum) >= 100000000:
            checksum = int(checksum - int(checksum / 100000000) * 100000000)
    return abs(checksum)


def read_blocks(path):
    """Splits a GSE file into (WID2 line, data lines, CHK2 line) blocks."""
    with open(path, newline='') as stream:
        lines = stream.read().split('\n')
    assert lines[-1] == '', 'file ends with a line end'
    blocks, i = [], 0
    while i < len(lines) - 1:
        wid2 = lines[i]
        assert wid2.startswith('WID2 ') and lines[i + 1] == 'DAT2', lines[i:i + 2]
        j = i + 2
        while not lines[j].startswith('CHK2 '):
            j += 1
        blocks.append((wid2, lines[i + 2:j], lines[j]))
        i = j + 1
    return blocks


def decode_block(block):
    wid2, data_lines, chk2 = block
    return integrate_twice(cm6_decode('\n'.join(data_lines))), int(chk2[5:])


def test_round_trip(binary, work):
    """Random traces with the extremes decode back to their samples."""
    rng = random.Random(4)
    extremes = [-2 ** 31, 2 ** 31 - 1, -2 ** 31, 0, 2 ** 31 - 1, 2 ** 31 - 1, -1]
    traces = [
        ('l', extremes + [rng.randint(-2 ** 31, 2 ** 31 - 1) for _ in range(500)] + extremes),
        ('l', [rng.randint(-100, 100) for _ in range(300)]),
        ('2', [rng.randint(-2 ** 23, 2 ** 23 - 1) for _ in range(200)]),
        ('i', [-32768, 32767] + [rng.randint(-32768, 32767) for _ in range(200)]),
        ('u', [0, 65535, 32767] + [rng.randint(0, 65535) for _ in range(100)]),
        ('s', [0, 4095, 2048, 1]),
        ('q', [-2048, 2047, 5]),
        ('l', [1, 2, 3, 4]),
        ('l', [0] * 160),           # 160 one-character codes: exactly two lines
        ('i', []),
    ]
    offsets = {'u': 32767, 's': 2048}
    pieces = []
    for number, (letter, values) in enumerate(traces):
        sid = sf.station_id('S%d' % number, component='z')
        pieces.append(sf.station_comp(sid, channel=number))
        pieces.append(sf.descrip_trace(sid, START, letter, values))
    sf.write(os.path.join(work, 'ev1.sud'), *pieces)
    code, out = run(binary, 'ev1.sud', cwd=work)
    check(code == 0, 'round trip: exit code %d\n%s' % (code, out))
    path = os.path.join(work, 'ev1.gse')
    blocks = read_blocks(path)
    check(len(blocks) == len(traces), 'round trip: %d blocks' % len(blocks))
    for (letter, values), block in zip(traces, blocks):
        expected = [value - offsets.get(letter, 0) for value in values]
        decoded, checksum = decode_block(block)
        check(decoded == expected, 'round trip %s: %d samples decode wrong' % (letter, len(values)))
        check(checksum == gse_checksum(expected), 'round trip %s: CHK2 %d' % (letter, checksum))
        check(block[2] == 'CHK2 %11d ' % checksum, 'round trip: CHK2 line %r' % block[2])
        check(all(len(line) == 80 for line in block[1]), 'round trip: 80-character lines')
        check(int(block[0][48:56]) == len(values), 'round trip: WID2 count ' + block[0])
    check(blocks[7][1] == ['-+++' + ' ' * 76] and blocks[7][2] == 'CHK2 %11d ' % 10,
          'round trip: 1, 2, 3, 4 block %r' % (blocks[7],))
    check(blocks[8][1] == ['+' * 80, '+' * 80, ' ' * 80], 'round trip: 80 x k ends blank')
    check(blocks[9][1] == [' ' * 80] and blocks[9][2] == 'CHK2           0 ',
          'round trip: empty trace %r' % (blocks[9],))


def test_wid2_lines(binary, work):
    """WID2 columns: long and short names, angles, rate, time rounding."""
    long_sid = sf.station_id('abcde', component='n')
    # Five characters as stored: the index cuts its key to four, WID2 not.
    short_sid = sf.station_id('xyzwv', component='e')
    sf.write(os.path.join(work, 'wid.sud'),
             sf.station_comp(long_sid, azimuth=90, incidence=45),
             sf.descrip_trace(long_sid, START, 'i', [1],
                              long_id=sf.long_station_id('NET', 'LONGSTA', 'HHZ1'),
                              rate=100.0, rate_corr=0.5),
             sf.station_comp(short_sid),
             # 59.9996 s rounds to the next minute, never 60.000.
             sf.descrip_trace(short_sid, 927469499.0, 'i', [1, 2], time_corr=0.9996,
                              rate=20.0))
    code, out = run(binary, 'wid.sud', cwd=work)
    check(code == 0, 'wid2: exit code %d\n%s' % (code, out))
    blocks = read_blocks(os.path.join(work, 'wid.gse'))
    first, second = blocks[0][0], blocks[1][0]
    check(first == 'WID2 1999/05/23 14:25:01.750 LONGS HHZ      CM6        1 '
                   ' 100.500000   1.00E+00   1.000         90.0 45.0', 'wid2 long: ' + first)
    check(second == 'WID2 1999/05/23 14:25:00.000 xyzwv   E      CM6        2 '
                    '  20.000000   1.00E+00   1.000         -1.0 -1.0', 'wid2 short: ' + second)
    columns = {(6, 15): '1999/05/23', (17, 28): '14:25:01.750', (30, 34): 'LONGS',
               (36, 38): 'HHZ', (45, 47): 'CM6', (49, 56): '       1',
               (58, 68): ' 100.500000', (96, 100): ' 90.0', (102, 105): '45.0'}
    for (begin, end), text in columns.items():
        check(first[begin - 1:end] == text, 'wid2 columns %d-%d: %r' % (begin, end, first))


def test_bad_traces(binary, work):
    """'f' and 'd' skipped, counts bounded by the data block."""
    pieces = []
    for name, letter, values, samples in [('FLT', 'f', [1.5], None), ('DBL', 'd', [2.5], None),
                                          ('NEG', 'i', [1, 2], -3), ('BIG', 'l', [7, 8], 99),
                                          ('OK', 'i', [3], None)]:
        sid = sf.station_id(name)
        pieces.append(sf.station_comp(sid))
        pieces.append(sf.descrip_trace(sid, START, letter, values, samples=samples))
    sf.write(os.path.join(work, 'bad.sud'), *pieces)
    code, out = run(binary, 'bad.sud', cwd=work)
    check(code == 0 and out.count('WARNING:') == 4, 'bad: exit %d\n%s' % (code, out))
    blocks = read_blocks(os.path.join(work, 'bad.gse'))
    decoded = [decode_block(block)[0] for block in blocks]
    check([block[0][29:34] for block in blocks] == ['NEG  ', 'BIG  ', 'OK   '] and
          decoded == [[], [7, 8], [3]], 'bad: blocks %s' % decoded)


def test_names_and_errors(binary, work):
    """Output beside the input, the same-file refusal and the error paths."""
    banner = 'SUDS to GSE2.0 waveform segment conversion - Version Win32 1.20\n\n'
    code, out = run(binary, cwd=work)
    check(code == 1 and out == banner + 'Usage: GORVAL inputfile\n\n'
          '   inputfile = Demultiplexed SUDS format waveform file.\n\n'
          '   Output files will be named inputbasename.GSE\n', 'usage\n' + out)

    sid = sf.station_id('ONE')
    trace = [sf.station_comp(sid), sf.descrip_trace(sid, START, 'i', [1])]
    os.mkdir(os.path.join(work, 'Dir.X'))
    sf.write(os.path.join(work, 'Dir.X', 'NoExt'), *trace)
    code, out = run(binary, 'Dir.X/NoExt', cwd=work)
    check(code == 0 and os.path.exists(os.path.join(work, 'Dir.X', 'NoExt.gse')),
          'no extension\n' + out)

    same = sf.write(os.path.join(work, 'Data.gse'), *trace)
    size = os.path.getsize(same)
    code, out = run(binary, same, cwd=work)
    check(code == 1 and 'ERROR: Output file is the same as input file: %s' % same in out
          and os.path.getsize(same) == size, 'same file\n' + out)

    code, out = run(binary, 'missing.sud', cwd=work)
    check(code == 1 and out == banner + '\nERROR: input file does not exist: %s\n'
          % os.path.join(work, 'missing.sud'), 'missing\n' + out)

    empty = sf.write(os.path.join(work, 'comments.sud'), sf.comment('none'))
    code, out = run(binary, empty, cwd=work)
    check(code == 1 and out.endswith(
        '\nERROR: input file contains no waveform data: %s\n' % empty), 'no data\n' + out)

    text_file = os.path.join(work, 'text.sud')
    with open(text_file, 'w') as stream:
        stream.write('plain text, not SUDS\n')
    code, out = run(binary, text_file, cwd=work)
    check(code == 1 and 'File out of sync' in out and 'no waveform data' in out,
          'not SUDS\n' + out)

    # A trace without its StationComp is written with the angles unset.
    lone = sf.write(os.path.join(work, 'lone.sud'), sf.descrip_trace(sid, START, 'i', [1]))
    code, out = run(binary, lone, cwd=work)
    blocks = read_blocks(lone[:-3] + 'gse') if os.path.exists(lone[:-3] + 'gse') else []
    check(code == 0 and len(blocks) == 1 and blocks[0][0].endswith(' -1.0 -1.0') and
          decode_block(blocks[0]) == ([1], 1) and
          'WARNING: station ONE component z has no StationComp' in out,
          'trace without StationComp\n' + out)

    # StationComps without any trace: no waveform data, and no empty output.
    comps = sf.write(os.path.join(work, 'comps.sud'), sf.station_comp(sid),
                     sf.station_comp(sf.station_id('TWO')))
    code, out = run(binary, comps, cwd=work)
    check(code == 1 and out.endswith('\nERROR: input file contains no waveform data: %s\n'
                                     % comps) and not os.path.exists(comps[:-3] + 'gse'),
          'StationComps alone\n' + out)


def warnings_of(out):
    """(station, what) of each WARNING line that names a channel."""
    found = []
    for line in out.splitlines():
        match = re.match(r'WARNING: station (\S*) component (.) (.*) in: ', line)
        if match:
            found.append((match.group(1), match.group(3)))
    return found


def test_unpaired_channels(binary, work):
    """A StationComp without its trace (what trimming a trace away leaves)
    is skipped with a warning; a trace without its StationComp is written
    with the angles unset and a warning; the channels around them keep
    their own samples and angles."""
    a, b, c, d = (sf.station_id('AAA', component='z'), sf.station_id('bbb', component='n'),
                  sf.station_id('CCC', component='e'), sf.station_id('DDD', component='z'))
    sf.write(os.path.join(work, 'unpaired.sud'),
             sf.station_comp(a, azimuth=90, incidence=45),
             sf.descrip_trace(a, START, 'i', [1, -2, 3]),
             sf.station_comp(b, azimuth=180, incidence=0),
             sf.descrip_trace(c, START, 'l', [70000, -70000]),
             sf.station_comp(d, azimuth=10, incidence=20),
             sf.descrip_trace(d, START, 'i', [9]))
    code, out = run(binary, 'unpaired.sud', cwd=work)
    check(code == 0, 'unpaired: exit code %d\n%s' % (code, out))
    check(warnings_of(out) == [('BBB', 'has no DescripTrace, channel skipped'),
                               ('CCC', 'has no StationComp, angles written unset')],
          'unpaired: warnings\n' + out)
    path = os.path.join(work, 'unpaired.gse')
    blocks = read_blocks(path) if os.path.exists(path) else []
    heads = [(block[0][29:38], block[0][95:]) for block in blocks]
    check(heads == [('AAA     Z', ' 90.0 45.0'), ('CCC     E', ' -1.0 -1.0'),
                    ('DDD     Z', ' 10.0 20.0')], 'unpaired: WID2 lines %s' % heads)
    decoded = [decode_block(block) for block in blocks]
    check(decoded == [([1, -2, 3], 2), ([70000, -70000], 0), ([9], 9)],
          'unpaired: samples %s' % decoded)


def test_no_trace_converted(binary, work):
    """When every trace is skipped (no integer samples, a start time or rate
    WID2 cannot hold) the run fails and leaves no output: none is created,
    and an earlier one of that name keeps its bytes."""
    sid = sf.station_id('ONE')
    cases = [
        ('floats and doubles', [sf.station_comp(sid), sf.descrip_trace(sid, START, 'f', [1.5]),
                                sf.descrip_trace(sf.station_id('TWO'), START, 'd', [2.5])]),
        ('hostile start and rate', [sf.descrip_trace(sid, float('nan'), 'i', [1]),
                                    sf.descrip_trace(sf.station_id('TWO'), START, 'l', [2],
                                                     rate=1e30),
                                    sf.station_comp(sf.station_id('SC'))]),
    ]
    earlier = b'WID2 an earlier output of this name\n'
    for name, pieces in cases:
        for keep in (False, True):
            path = sf.write(os.path.join(work, 'skip.sud'), *pieces)
            output = os.path.join(work, 'skip.gse')
            if keep:
                with open(output, 'wb') as stream:
                    stream.write(earlier)
            code, out = run(binary, 'skip.sud', cwd=work)
            check(code == 1 and out.count('WARNING:') >= 2 and out.endswith(
                '\nERROR: no trace could be converted: %s\n' % path),
                  'no trace, %s: exit %d\n%s' % (name, code, out))
            if keep:
                with open(output, 'rb') as stream:
                    check(stream.read() == earlier, 'no trace, %s: earlier output changed' % name)
                os.remove(output)
            else:
                check(not os.path.exists(output), 'no trace, %s: output created' % name)


def test_control_bytes_in_names(binary, work):
    """A line end or another control byte in a station or component name is
    written as a blank, so each WID2 line stays one line of its columns."""
    cases = [
        # long network, station, component; short station, component; columns 30-38
        ('XX', 'AB\nC', 'H\rZ', 'ABC', 'h', 'AB C  H Z'),
        ('XX', '\tXYZ\x7f', 'HH\x1b', 'XYZ', 'h', ' XYZ  HH '),
        ('', '', '', 'X\nY', '\n', 'X Y      '),
        ('', '', '', '\r\n', 'z', '        Z'),
    ]
    pieces = []
    for number, (network, station, component, short, letter, _) in enumerate(cases):
        sid = sf.station_id(short, component=letter)
        pieces.append(sf.descrip_trace(sid, START, 'i', [number, 7],
                                       long_id=sf.long_station_id(network, station, component)))
    sf.write(os.path.join(work, 'ctl.sud'), *pieces)
    code, out = run(binary, 'ctl.sud', cwd=work)
    check(code == 0, 'control bytes: exit %d\n%s' % (code, out))
    try:
        blocks = read_blocks(os.path.join(work, 'ctl.gse'))
    except (AssertionError, IndexError, OSError) as error:
        blocks = []
        check(False, 'control bytes: the GSE file does not read as blocks: %r' % error)
    check([block[0][29:38] for block in blocks] == [case[-1] for case in cases] and
          all(len(block[0]) == 105 for block in blocks) and
          [decode_block(block)[0] for block in blocks] == [[n, 7] for n in range(len(cases))],
          'control bytes: WID2 lines %s' % [block[0] for block in blocks])


def f32(value):
    return struct.unpack('<f', struct.pack('<f', value))[0]


def test_hostile_header_values(binary, work):
    """Start times and rates that the WID2 columns cannot hold skip their
    trace with a warning; the limits themselves are written. Dates from
    Python's datetime, rates from float32 rounding in struct."""
    nan, inf = float('nan'), float('inf')
    year_10000 = 253402300800.0
    year_1 = -62135596800.0
    cases = [
        # station, begin, time correction, rate, rate correction, written
        ('NAN', nan, 0.0, 100.0, 0.0, False),
        ('PINF', inf, 0.0, 100.0, 0.0, False),
        ('NINF', -inf, 0.0, 100.0, 0.0, False),
        ('HUGE', 1e300, 0.0, 100.0, 0.0, False),
        ('TCN', START, nan, 100.0, 0.0, False),
        ('Y10K', year_10000, 0.0, 100.0, 0.0, False),
        ('UP', year_10000 - 0.0004, 0.0, 100.0, 0.0, False),   # rounds to year 10000
        ('Y999', year_10000 - 0.001, 0.0, 100.0, 0.0, True),
        ('Y1', year_1, 0.0, 100.0, 0.0, True),
        ('BC', year_1 - 0.5, 0.0, 100.0, 0.0, False),
        ('RNAN', START, 0.0, nan, 0.0, False),
        ('RINF', START, 0.0, inf, 0.0, False),
        ('RBIG', START, 0.0, 1e30, 0.0, False),
        ('R10K', START, 0.0, 10000.0, 0.0, False),
        ('RMAX', START, 0.0, 9999.999, 0.0, True),
        ('RSUM', START, 0.0, 3e38, 3e38, False),                 # float32 sum overflows
        ('RNEG', START, 0.0, -999.5, 0.0, True),
        ('RNG2', START, 0.0, -1000.0, 0.0, False),
    ]
    pieces = []
    for number, (name, begin, time_corr, rate, rate_corr, _) in enumerate(cases):
        sid = sf.station_id(name)
        pieces.append(sf.station_comp(sid))
        pieces.append(sf.descrip_trace(sid, begin, 'i', [number, -number], rate=rate,
                                       time_corr=time_corr, rate_corr=rate_corr))
    sf.write(os.path.join(work, 'hostile.sud'), *pieces)
    code, out = run(binary, 'hostile.sud', cwd=work)
    check(code == 0, 'hostile: exit code %d\n%s' % (code, out))
    refused = [(name, 'sample rate' if name.startswith('R') else 'start time')
               for name, _, _, _, _, written in cases if not written]
    found = []
    for station, what in warnings_of(out):
        match = re.fullmatch(r'has (start time|sample rate) \S+ that WID2 cannot hold, '
                             r'trace skipped', what)
        found.append((station, match.group(1) if match else what))
    check(found == refused, 'hostile: warnings %s\n%s' % (found, out))

    path = os.path.join(work, 'hostile.gse')
    blocks = read_blocks(path) if os.path.exists(path) else []
    expected = []
    for number, (name, begin, time_corr, rate, rate_corr, written) in enumerate(cases):
        if written:
            moment = datetime.datetime(1970, 1, 1) + datetime.timedelta(
                milliseconds=round((begin + time_corr) * 1000))
            when = '%04d/%s.%03d' % (moment.year, moment.strftime('%m/%d %H:%M:%S'),
                                     moment.microsecond // 1000)
            expected.append((when, name.ljust(5), '%11.6f' % f32(f32(rate) + f32(rate_corr)),
                             [number, -number]))
    got = [(block[0][5:28], block[0][29:34], block[0][57:68], decode_block(block)[0])
           for block in blocks]
    check(got == expected, 'hostile: blocks\n%s\n%s' % (got, expected))


def sanitized(binary):
    with open(binary, 'rb') as stream:
        return b'__asan_init' in stream.read()


def test_many_channels(binary, work):
    """More channels than a 16-bit count holds are all written. Skipped under
    the sanitizers, where each one-entry growth of the index maps fresh
    memory and the case would take minutes; the plain build runs it."""
    if sanitized(binary):
        print('many channels: skipped under the sanitizers')
        return
    count = 33000
    pieces = []
    for number in range(count):
        sid = sf.station_id('%04d' % (number % 10000), network='N%d' % (number // 10000))
        pieces.append(sf.station_comp(sid))
        pieces.append(sf.descrip_trace(sid, START, 'i', []))
    sf.write(os.path.join(work, 'many.sud'), *pieces)
    code, out = run(binary, 'many.sud', cwd=work)
    check(code == 0, 'many: exit code %d' % code)
    with open(os.path.join(work, 'many.gse')) as stream:
        written = sum(1 for line in stream if line.startswith('WID2 '))
    check(written == count, 'many: %d WID2 lines' % written)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bin', required=True)
    binary = os.path.join(parser.parse_args().bin, 'gorval')
    for test in [test_round_trip, test_wid2_lines, test_bad_traces, test_names_and_errors,
                 test_unpaired_channels, test_no_trace_converted, test_control_bytes_in_names,
                 test_hostile_header_values, test_many_channels]:
        with tempfile.TemporaryDirectory() as work:
            test(binary, work)
    print('%d failures' % len(failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
