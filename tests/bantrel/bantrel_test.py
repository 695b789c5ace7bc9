"""BANTREL: phase lines column by column against lines built here from the
HYPO71 columns, the /H and /M names, and the error paths. Fixtures come
from the independent struct-based SUDS writer of tests/pelaro.
"""
import argparse
import calendar
import os
import stat
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'pelaro'))
import suds_fixture as sf  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
from checks import FAILURES as failures, check, run_text as run  # noqa: E402

P, S, CODA = 50, 100, 2
BANNER = 'BANTREL - Win32 Version 2.90\n\n'


def epoch(year, month, day, hour, minute, second):
    return calendar.timegm((year, month, day, hour, minute, 0)) + second


def line(station='', p=None, s=None, coda=None):
    """A phase line from its columns (counted from 0): p is (remark of
    onset, motion, quality, yymmddhhmm, seconds), s (seconds, onset,
    motion, quality), coda the duration text; a coda ends the line at 75."""
    columns = [' '] * 79
    columns[0:len(station)] = station
    if p:
        onset, motion, quality, date, seconds = p
        columns[4:8] = onset + 'P' + motion + quality
        columns[9:19] = date
        columns[19:24] = seconds
    if s:
        seconds, onset, motion, quality = s
        columns[31:36] = seconds
        columns[36:40] = onset + 'S' + motion + quality
    if coda:
        columns[70:75] = coda
        columns = columns[:75]
    return ''.join(columns)


def labelled(feature, network, station, component):
    """feature (tag, body) with a LongStationIdentifier at body offset 48."""
    start = 12 + 48
    return feature[:start] + sf.long_station_id(network, station, component) + feature[start + 32:]


def phase_lines(binary, work, *structures, args=()):
    path = sf.write(os.path.join(work, 'ev.sud'), *structures)
    code, out = run(binary, *args, path, cwd=work)
    output = os.path.join(work, 'ev.pha')
    lines = open(output).read().split('\n') if os.path.exists(output) else None
    return code, out, lines


def test_lines(binary, work):
    """Each row: picks, then the lines the phase list must hold."""
    abc, abc2 = sf.station_id('abc1'), sf.station_id('ABC2', component='n')
    t = epoch(1999, 5, 23, 14, 25, 7.456)
    p_example = sf.feature(abc, P, t, onset='i', motion='u', quality='1')
    arc = sf.station_id('ARC0', component='H')
    cases = [
        ('P example; ABC1 and ABC2 are two stations',
         [p_example, sf.feature(abc2, P, t + 5.0, 'e', 'd', '2')],
         [line('ABC1', p=('I', 'U', '1', '9905231425', '07.46')),
          line('ABC2', p=('E', 'D', '2', '9905231425', '12.46'))], 0),
        ('whole names: five letters, case ignored, bytes after the end ignored',
         [sf.feature(sf.station_id('ABCDE'), P, t), sf.feature(sf.station_id('abcdf'), P, t + 1),
          sf.feature(sf.station_id('abcde'), S, t + 2),
          sf.feature(sf.station_id(b'AB\0xy'), P, t), sf.feature(sf.station_id(b'ab\0zz'), S, t)],
         [line('ABCD', p=(' ', ' ', '_', '9905231425', '07.46'), s=('09.46', ' ', ' ', '_')),
          line('ABCD', p=(' ', ' ', '_', '9905231425', '08.46')),
          line('AB', p=(' ', ' ', '_', '9905231425', '07.46'), s=('07.46', ' ', ' ', '_'))], 0),
        ('ARC01 and ARC02 cut to ARC0: told apart by long identifiers, not by component',
         [labelled(sf.feature(arc, P, t), 'XX', 'ARC01', 'HHZ'),
          labelled(sf.feature(arc, P, t + 1), 'XX', 'ARC02', 'HHZ'),
          labelled(sf.feature(arc, S, t + 3), 'XX', 'ARC01', 'HHN'),
          labelled(sf.feature(arc, S, t + 4), 'XX', 'ARC02', 'HHE')],
         [line('ARC0', p=(' ', ' ', '_', '9905231425', '07.46'), s=('10.46', ' ', ' ', '_')),
          line('ARC0', p=(' ', ' ', '_', '9905231425', '08.46'), s=('11.46', ' ', ' ', '_'))], 0),
        ('a pick without a long identifier goes with the first line of its name',
         [sf.feature(arc, S, t + 3),
          labelled(sf.feature(arc, P, t + 1), 'XX', 'ARC02', 'HHZ'),
          labelled(sf.feature(arc, P, t), 'XX', 'ARC01', 'HHZ'),
          sf.feature(arc, CODA, t + 60)],
         [line('ARC0', p=(' ', ' ', '_', '9905231425', '08.46'), s=('10.46', ' ', ' ', '_'),
               coda='00059'),
          line('ARC0', p=(' ', ' ', '_', '9905231425', '07.46'))], 0),
        ('two P picks: the later one in the file',
         [sf.feature(abc, P, t + 9.0), p_example],
         [line('ABC1', p=('I', 'U', '1', '9905231425', '07.46'))], 0),
        ('S a minute later, coda 85.4 s after P',
         [p_example, sf.feature(abc, S, epoch(1999, 5, 23, 14, 26, 3.2), 'e', 'c', 'w'),
          sf.feature(abc, CODA, t + 85.4)],
         [line('ABC1', p=('I', 'U', '1', '9905231425', '07.46'),
               s=('63.20', 'E', 'C', 'w'), coda='00085')], 0),
        ('S in the P minute',
         [p_example, sf.feature(abc, S, t + 3.0)],
         [line('ABC1', p=('I', 'U', '1', '9905231425', '07.46'), s=('10.46', ' ', ' ', '_'))], 0),
        ('S in the next hour and day counts from the P minute',
         [sf.feature(abc, P, epoch(1999, 12, 31, 23, 59, 50.0)),
          sf.feature(abc, S, epoch(2000, 1, 1, 0, 0, 5.0))],
         [line('ABC1', p=(' ', ' ', '_', '9912312359', '50.00'), s=('65.00', ' ', ' ', '_'))], 0),
        ('S too late for five columns stays blank',
         [sf.feature(abc, P, epoch(1999, 5, 23, 14, 25, 10.0)),
          sf.feature(abc, S, epoch(1999, 5, 23, 14, 27, 50.0), 'i')],
         [line('ABC1', p=(' ', ' ', '_', '9905231425', '10.00'), s=('     ', 'I', ' ', '_'))], 1),
        ('seconds rounded before the split: never 60.00',
         [sf.feature(abc, P, epoch(1999, 5, 23, 14, 25, 59.996))],
         [line('ABC1', p=(' ', ' ', '_', '9905231426', '00.00'))], 0),
        ('S without P: its own seconds plus 60; coda needs P',
         [sf.feature(abc, S, epoch(1999, 5, 23, 14, 26, 3.2)), sf.feature(abc, CODA, t)],
         [line('ABC1', s=('63.20', ' ', ' ', '_'))], 0),
        ('a station without P, S or coda writes no line; odd names',
         [sf.feature(sf.station_id('QQQ'), 7, t), sf.feature(sf.station_id('a-b'), P, t)],
         [line('A B', p=(' ', ' ', '_', '9905231425', '07.46'))], 0),
    ]
    for title, picks, expected, warnings in cases:
        code, out, lines = phase_lines(binary, work, sf.comment('picks'), *picks)
        check(code == 0 and lines == expected + [''],
              '%s: exit %d\n%r\n%r\n%s' % (title, code, lines, expected, out))
        check(out.count('WARNING:') == warnings, '%s: warnings\n%s' % (title, out))


def test_fallback(binary, work):
    """No Feature at all: the first trace's start, with its correction, is
    the P arrival of its station, weight 5."""
    start = epoch(1999, 5, 23, 14, 25, 1.75)
    code, out, lines = phase_lines(
        binary, work,
        sf.station_comp(sf.station_id('zzz')),
        sf.descrip_trace(sf.station_id('tst1'), start, 'i', [1, 2], time_corr=0.5),
        sf.descrip_trace(sf.station_id('OTHER'), start, 'i', [1]))
    check(code == 0 and lines == [line('TST1', p=(' ', ' ', '5', '9905231425', '02.25')), ''],
          'fallback: %r\n%s' % (lines, out))
    path = os.path.join(work, 'ev.sud')
    check(out == BANNER + 'Indexing input file: %s\nWriting phase list:  %s\n'
          % (path, path[:-3] + 'pha'), 'fallback: messages\n' + out)


def test_names(binary, work):
    """Given names win over /H; /H and /M name after the earliest P."""
    t = epoch(1999, 5, 23, 14, 25, 7.0)
    picks = [sf.feature(sf.station_id('LATE'), P, t + 100.0),
             sf.feature(sf.station_id('abcd'), P, t),
             sf.feature(sf.station_id('SONLY'), S, t - 50.0)]
    sub = os.path.join(work, 'Sub.D')
    os.mkdir(sub)
    path = sf.write(os.path.join(sub, 'Ev.Sud'), *picks)
    rows = [
        ([], 'Ev.pha'),
        (['/m'], '05231425.ABC'),
        (['-H'], '%08X.ABC' % int(t)),
        (['/H', 'Sub.D/Ev.Sud', 'Given.Out'], None),
    ]
    for args, name in rows:
        before = set(os.listdir(sub)) | set(os.listdir(work))
        if 'Given.Out' not in args:
            args = args + ['Sub.D/Ev.Sud']
        code, out = run(binary, *args, cwd=work)
        made = (set(os.listdir(sub)) | set(os.listdir(work))) - before
        expected = {name} if name else {'Given.Out'}
        check(code == 0 and made == expected, 'names %s: %s\n%s' % (args, made, out))
        target = os.path.join(sub, name) if name else os.path.join(work, 'Given.Out')
        check('Writing phase list:  %s\n' % target in out, 'names %s: message\n%s' % (args, out))
        if os.path.exists(target):
            os.remove(target)
    # Only S picks: /M keeps the default name, with a warning.
    sf.write(path, sf.feature(sf.station_id('abc'), S, t))
    code, out = run(binary, '/M', path, cwd=work)
    check(code == 0 and 'WARNING:' in out and os.path.exists(os.path.join(sub, 'Ev.pha')),
          'names: /M without P\n' + out)


def test_arguments_and_errors(binary, work):
    code, out = run(binary, cwd=work)
    check(code == 1 and out.startswith(BANNER + 'Usage: BANTREL InputFilespec [OutputFilespec]\n')
          and 'earlist arrival' in out and out.endswith(
              'Arguments and switches are not case sensitive and may appear in any order.\n'),
          'usage\n' + out)
    code, out = run(binary, '/X', '/H', cwd=work)
    check(code == 1 and out.startswith(
        BANNER + 'WARNING: Unrecognized command line switch: /X\n\nUsage: BANTREL'),
          'only switches\n' + out)

    code, out = run(binary, 'missing.sud', cwd=work)
    check(code == 1 and out == BANNER + '\nERROR: input file does not exist: %s\n'
          % os.path.join(work, 'missing.sud'), 'missing\n' + out)

    empty = sf.write(os.path.join(work, 'none.sud'), sf.comment('nothing'),
                     sf.station_comp(sf.station_id('ABC')))
    code, out = run(binary, empty, cwd=work)
    check(code == 1 and out.endswith(
        '\nERROR: input file contains no phase arrival data: %s\n' % empty), 'no picks\n' + out)

    text_file = os.path.join(work, 'text.sud')
    with open(text_file, 'w') as stream:
        stream.write('no SUDS here\n')
    code, out = run(binary, text_file, cwd=work)
    check(code == 1 and 'File out of sync' in out and 'no phase arrival data' in out,
          'not SUDS\n' + out)

    same = sf.write(os.path.join(work, 'picks.pha'),
                    sf.feature(sf.station_id('ABC'), P, epoch(1999, 5, 23, 1, 2, 3.0)))
    size = os.path.getsize(same)
    code, out = run(binary, same, cwd=work)
    check(code == 1 and 'ERROR: Output file is the same as input file: %s' % same in out
          and os.path.getsize(same) == size, 'same file\n' + out)
    code, out = run(binary, same, './picks.pha', cwd=work)
    check(code == 1 and os.path.getsize(same) == size, 'same file given\n' + out)
    # /H names the output after the pick, so an input ending in .pha is no
    # obstacle; the default name it would otherwise take is never written.
    for switch, name in [('/H', '%08X.ABC' % int(epoch(1999, 5, 23, 1, 2, 3.0))),
                         ('/M', '05230102.ABC')]:
        code, out = run(binary, switch, same, cwd=work)
        check(code == 0 and os.path.exists(os.path.join(work, name))
              and os.path.getsize(same) == size, 'same file %s\n%s' % (switch, out))

    if os.geteuid() != 0:
        locked = os.path.join(work, 'locked.pha')
        open(locked, 'w').close()
        os.chmod(locked, stat.S_IRUSR)
        code, out = run(binary, same, locked, cwd=work)
        check(code == 1 and out.endswith('\nERROR: write permission denied: %s\n' % locked),
              'write permission\n' + out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bin', required=True)
    binary = os.path.join(parser.parse_args().bin, 'bantrel')
    for test in [test_lines, test_fallback, test_names, test_arguments_and_errors]:
        with tempfile.TemporaryDirectory() as work:
            test(binary, work)
    print('%d failures' % len(failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
