"""NESKAR on files from the independent writer: picks of synthetic bursts
against the reference picker (weights 0, 2 and 3, no pick, onsets inside the
settle time and at the end of the trace), the file walked after a run, the
second run, Features it did not pick left byte for byte, stations alike but
for their fifth letter and Features under cut station names, channels told
apart by their long identifiers only, bad traces and odd Features, switches
and [NESKAR], and the plot metafiles of /D in plot mode 3."""
import argparse
import datetime
import math
import os
import resource
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
import picker_reference as ref  # noqa: E402
from suds_walk import walk  # noqa: E402
from suds_writer import (NO_VALUE, UNSET_TIME, comment, descrip_trace, feature,  # noqa: E402
                         long_station_id, origin, samples, station_comp, station_id,
                         structure)
from checks import check_with_detail as check, run_each_in_tmp  # noqa: E402

BIN = ''
BEGIN = datetime.datetime(2023, 6, 15, 10, 20, 30, 250000,
                          tzinfo=datetime.timezone.utc).timestamp()
RATE = 100.0


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def write(path, data):
    with open(path, 'wb') as f:
        f.write(data)


def run(*args, etc=None, ini=None, env_extra=None):
    """Runs neskar with SUDS_ETC in its own directory (holding ini when given)."""
    env = {k: v for k, v in os.environ.items() if k != 'DISPLAY'}
    if etc is not None:
        env['SUDS_ETC'] = etc
        if ini is not None:
            with open(os.path.join(etc, 'quorvel.ini'), 'w') as f:
                f.write(ini)
    env.update(env_extra or {})
    result = subprocess.run([os.path.join(BIN, 'neskar')] + list(args), capture_output=True,
                            timeout=60, env=env, stdin=subprocess.DEVNULL)
    return result.returncode, result.stdout.decode('latin-1'), result.stderr.decode('latin-1')


def time_text(t):
    """Time format 10: yy*doy+hh:mm:ss.sss."""
    moment = datetime.datetime.fromtimestamp(math.floor(t), datetime.timezone.utc)
    seconds = moment.second + (t - math.floor(t))
    year = moment.year - 2000 if moment.year >= 2000 else moment.year - 1900
    return '%02d*%03d+%02d:%02d:%06.3f' % (year, moment.timetuple().tm_yday, moment.hour,
                                           moment.minute, seconds)


def trace_structures(name, values, component='Z', long_id=None, letter='i', rate=RATE,
                     count=None, network='XX', begin=BEGIN):
    sid = station_id(network, name, component)
    lid = long_id if long_id is not None else long_station_id()
    data = samples(letter, values)
    return (structure(5, station_comp(sid, 45.0, 7.0, 100.0, lid)) +
            structure(7, descrip_trace(sid, begin, letter, len(values) if count is None else count,
                                       rate, -500.0, 500.0, long_id=lid), data))


def feature_defaults(sid):
    """A Feature body at the no-value defaults, as the initialiser leaves it."""
    body = bytearray(80)
    body[0:12] = sid
    struct.pack_into('<h', body, 12, 0)
    body[14:16] = b'__'
    struct.pack_into('<h', body, 16, NO_VALUE)
    body[18:22] = b'____'
    struct.pack_into('<h', body, 22, NO_VALUE)
    struct.pack_into('<d', body, 24, float(UNSET_TIME))
    struct.pack_into('<ff', body, 32, float(NO_VALUE), float(NO_VALUE))
    struct.pack_into('<i', body, 40, UNSET_TIME)
    struct.pack_into('<hh', body, 44, 0, NO_VALUE)
    return body


def with_pick(body, phase, phase_time, quality, signal_noise, long_id, pick_time):
    body = bytearray(body)
    struct.pack_into('<h', body, 12, phase)
    struct.pack_into('<h', body, 16, signal_noise)
    body[18] = ord('a')
    body[19] = ord(quality)
    struct.pack_into('<d', body, 24, phase_time)
    struct.pack_into('<i', body, 40, pick_time)
    body[48:80] = long_id
    return bytes(body)


def local_now():
    now = time.time()
    return int(now + time.localtime(now).tm_gmtoff + 0.5)


def pick_time_of(body):
    return struct.unpack_from('<i', body, 40)[0]


def features(structures, start=0):
    return [s for s in structures if s[1] == 10 and s[0] >= start]


def expected_features(name, values, long_id, pick_time, bases=None, component='Z', **settings):
    """The Features the reference picker predicts for one trace, P first:
    new ones at the defaults, or those of bases (phase: stored body) rewritten
    with the trace's whole station name."""
    result = ref.pick(values, RATE, **settings)
    if result is None:
        return result, []
    sid = station_id('XX', name, component)

    def base(phase):
        body = bytearray((bases or {}).get(phase, feature_defaults(sid)))
        body[0:12] = sid
        return body

    out = [with_pick(base(50), 50, BEGIN + result['onset'] / RATE,
                     result['weight'], result['signal_noise'], long_id, pick_time)]
    if result['coda'] is not None:
        coda_ratio = settings.get('CODA_RATIO', 2.0)
        out.append(with_pick(base(2), 2, BEGIN + result['coda'] / RATE, '0',
                             math.trunc(coda_ratio + 0.5), long_id, pick_time))
    return result, out


# name, amplitude, burst start, the weight the rules give (None: no pick),
# whether a coda end is found.
BURST_CASES = [
    ('WZER', 400, 1000, '0', True),
    ('WTWO', 190, 1000, '2', True),
    ('WTRE', 120, 1000, '3', False),
    ('NONE', 30, 1000, None, False),
    ('SETL', 400, 100, None, False),     # the onset lies inside the settle time
    ('ENDA', 400, 2959, '0', False),     # the trigger just lasts its minimum length
    ('ENDB', 400, 2960, None, False),    # it runs into the end of the trace
]


def test_burst_picks(tmp):
    path = os.path.join(tmp, 'bursts.sud')
    image = structure(20, comment(b'bursts'), b'bursts')
    traces = {}
    for index, (name, amplitude, start, _, _) in enumerate(BURST_CASES):
        values = ref.burst_trace(amplitude, start=start)
        long_id = long_station_id('XX', name, 'Z') if index % 2 == 0 else long_station_id()
        traces[name] = (values, long_id)
        image += trace_structures(name, values, long_id=long_id)
    write(path, image)
    etc = os.path.join(tmp, 'etc')
    os.mkdir(etc)
    before = local_now()
    code, out, err = run(path, etc=etc)
    after = local_now()
    check(code == 0, 'burst run exit', out + err)
    check(out.startswith('NESKAR - Win32 Version 2.90\n\n'), 'banner', out[:60])
    check('\nWARNING: unable to open INI file: %s/quorvel.ini\n\n' % etc in out,
          'missing INI warning', out)
    check('Indexing input file: %s\n\n' % path in out and 'Picking...\n' in out and
          out.endswith('Saving phase data...\n'), 'progress lines', out)

    after_run = read(path)
    check(after_run[:len(image)] == image, 'nothing before the appended picks changes')
    try:
        appended = features(walk(after_run), len(image))
    except ValueError as fault:
        check(False, 'burst file walks', str(fault))
        return
    pick_times = {pick_time_of(body) for _, _, body, _ in appended}
    check(len(pick_times) == 1 and before - 2 <= pick_times.pop() <= after + 2,
          'time of pick is the local time of the run')
    pick_time = pick_time_of(appended[0][2]) if appended else 0

    expected_bodies, lines = [], []
    for name, _, _, weight, coda in BURST_CASES:
        values, long_id = traces[name]
        result, bodies = expected_features(name, values, long_id, pick_time)
        check((result and result['weight']) == weight, 'reference weight of %s' % name, result)
        check(bool(result and result['coda']) == coda, 'reference coda of %s' % name, result)
        expected_bodies += bodies
        if result:
            shown = 'XX:%s:Z' % name if long_id[8] else name
            lines.append('%s %s %s\n' % (shown, time_text(BEGIN + result['onset'] / RATE),
                                         result['weight']))
    check([body for _, _, body, _ in appended] == expected_bodies, 'appended Features',
          [body.hex() for _, _, body, _ in appended])
    check(all(data == b'' for _, _, _, data in appended), 'appended Features have no data')
    check('Picking...\n' + ''.join(lines) + 'Saving phase data...\n' in out, 'result lines', out)


def build_rewrite_fixture():
    """A file with Features of every kind around a picked vertical trace."""
    values = ref.burst_trace(400)
    horizontal = ref.burst_trace(400)
    z_sid = station_id('XX', 'ABCDE', 'Z')
    z_long = long_station_id('XX', 'ABCDE', 'Z')
    n_sid = station_id('XX', 'ABCD', 'N')
    pieces = [
        structure(20, comment(b'keep me'), b'keep me'),
        structure(10, feature(station_id('XX', 'ABCDF', 'Z'), 50, 'i', 'c', BEGIN + 1.0, 123,
                              long_station_id('XX', 'ABCDF', 'Z'))),
        trace_structures('ABCDE', values, long_id=z_long),
        structure(10, feature(z_sid, 50, 'e', 'd', BEGIN + 3.0, 456, long_station_id())),
        structure(10, feature(z_sid, 100, 'i', 'u', BEGIN + 15.0, 789, long_station_id())),
        trace_structures('ABCD', horizontal, component='N'),
        structure(10, feature(n_sid, 50, 'i', 'c', BEGIN + 2.0, 321, long_station_id())),
        structure(14, origin(7, BEGIN - 5.0, 45.1, 7.1, 10.0, 2.5)),
    ]
    return pieces, values, z_long


def test_rewrite_and_second_run(tmp):
    pieces, values, z_long = build_rewrite_fixture()
    path = os.path.join(tmp, 'rewrite.sud')
    original = b''.join(pieces)
    write(path, original)
    etc = os.path.join(tmp, 'etc')
    os.mkdir(etc)
    code, out, err = run(path, etc=etc, ini='[NESKAR]\n')
    check(code == 0, 'rewrite run exit', out + err)
    first = read(path)
    structures = walk(first)
    p_position = len(pieces[0]) + len(pieces[1]) + len(pieces[2])
    p_body = [body for pos, _, body, _ in structures if pos == p_position][0]
    pick_time = pick_time_of(p_body)
    result, bodies = expected_features('ABCDE', values, z_long, pick_time)
    old_p = dict((pos, body) for pos, _, body, _ in walk(original))[p_position]
    # The old P Feature of ABCDE keeps its onset, first motion and whole
    # station name; the picker's fields, the long identifier and the time of
    # pick replace the rest.
    expected_p = with_pick(old_p, 50, BEGIN + result['onset'] / RATE, result['weight'],
                           result['signal_noise'], z_long, pick_time)
    check(p_body == expected_p, 'P Feature rewritten in place', p_body.hex())
    check(first[:p_position] == original[:p_position] and
          first[p_position + 92:len(original)] == original[p_position + 92:],
          'every byte but the rewritten Feature unchanged (ABCDF, S, horizontal P, origin)')
    # No coda Feature existed: the coda end is appended, and nothing else.
    tail = features(walk(first), len(original))
    check([body for _, _, body, _ in tail] == bodies[1:], 'only the coda end is appended',
          [b.hex() for _, _, b, _ in tail])

    # Spoil the picked fields of both; a second run restores them in place.
    spoiled = bytearray(first)
    for position in (p_position, len(original)):
        struct.pack_into('<d', spoiled, position + 12 + 24, 0.0)
        struct.pack_into('<f', spoiled, position + 12 + 32, 99.5)
    write(path, bytes(spoiled))
    code, out, err = run(path, etc=etc)
    second = read(path)
    check(code == 0 and len(second) == len(first), 'second run keeps the size',
          (len(first), len(second)))
    restored = bytearray(first)
    for position in (p_position, len(original)):
        struct.pack_into('<f', restored, position + 12 + 32, 99.5)
        restored[position + 12 + 40:position + 12 + 44] = second[position + 12 + 40:
                                                                 position + 12 + 44]
    check(second == bytes(restored), 'second run rewrites only its own picks')


def test_other_station_feature_left_alone(tmp):
    """A P Feature of ABCDF, a station without a trace here, is not taken for
    ABCDE's: ABCDE's pick is appended with its whole name, and then rewritten
    by a second run."""
    values = ref.burst_trace(400)
    other = structure(10, feature(station_id('XX', 'ABCDF', 'Z'), 50, 'i', 'c', BEGIN + 1.0, 123,
                                  long_station_id('XX', 'ABCDF', 'Z')))
    image = trace_structures('ABCDE', values) + other
    path = os.path.join(tmp, 'shared.sud')
    write(path, image)
    etc = os.path.join(tmp, 'etc')
    os.mkdir(etc)
    code, out, err = run(path, etc=etc)
    first = read(path)
    appended = features(walk(first), len(image))
    check(code == 0 and first[:len(image)] == image, 'ABCDF Feature byte for byte', out)
    check([struct.unpack_from('<h', b, 12)[0] for _, _, b, _ in appended] == [50, 2] and
          all(b[4:9] == b'ABCDE' for _, _, b, _ in appended),
          'ABCDE pick appended with its whole name')
    code, out, err = run(path, etc=etc)
    second = read(path)
    check(code == 0 and len(second) == len(first) and second[:len(image)] == image,
          'second run rewrites the appended pick', out)


def test_twin_stations(tmp):
    """ABCDE and ABCDF, alike but for the fifth letter, are each picked on
    their own: each gets its own result line and its own P and coda Features
    under its whole name; a second run rewrites them in place, one P Feature
    per station."""
    twins = [('ABCDE', ref.burst_trace(400, start=1000)),
             ('ABCDF', ref.burst_trace(190, start=1500))]
    image = b''.join(trace_structures(name, values) for name, values in twins)
    path = os.path.join(tmp, 'twins.sud')
    write(path, image)
    etc = os.path.join(tmp, 'etc')
    os.mkdir(etc)
    code, out, err = run(path, etc=etc)
    first = read(path)
    appended = features(walk(first), len(image))
    pick_time = pick_time_of(appended[0][2]) if appended else 0
    expected, lines = [], []
    for name, values in twins:
        result, bodies = expected_features(name, values, long_station_id(), pick_time)
        check(result is not None and len(bodies) == 2, 'reference picks %s' % name, result)
        expected += bodies
        lines.append('%s %s %s\n' % (name, time_text(BEGIN + result['onset'] / RATE),
                                     result['weight']))
    check(code == 0 and first[:len(image)] == image, 'twins run', out + err)
    check([body for _, _, body, _ in appended] == expected, 'each twin its own Features',
          [body.hex() for _, _, body, _ in appended])
    check('Picking...\n' + ''.join(lines) + 'Saving phase data...\n' in out,
          'a result line per twin under its whole name', out)

    code, out, err = run(path, etc=etc)
    second = read(path)
    p_names = [body[4:9] for _, _, body, _ in features(walk(second))
               if struct.unpack_from('<h', body, 12)[0] == 50]
    check(code == 0 and len(second) == len(first) and
          sorted(p_names) == [b'ABCDE', b'ABCDF'], 'second run: one P Feature per twin',
          (len(first), len(second), p_names))
    restored = bytearray(second)
    for position, _, _, _ in appended:
        restored[position + 12 + 40:position + 12 + 44] = first[position + 12 + 40:
                                                                position + 12 + 44]
    check(bytes(restored) == first, 'second run rewrites the same picks')


def old_cut_feature(phase, phase_time):
    """A Feature as the picker wrote it while it cut station names to four
    letters: ABCD for a trace of ABCDE or ABCDF."""
    body = feature_defaults(station_id('XX', 'ABCD', 'Z'))
    return with_pick(body, phase, phase_time, '3', 7, long_station_id(), 1000)


def test_features_of_cut_names(tmp):
    """Features a former run wrote under the station name cut to four letters
    are rewritten in place, with the whole name, by the trace they were
    picked on: the one station whose name they cut, or of twins the one whose
    trace comes last in the file (the one that was picked then). A Feature
    naming a four-letter station that has a trace, or a phase the station
    already has under its whole name, stays that station's or is left alone."""
    traces = {'ABCDE': ref.burst_trace(400, start=1000),
              'ABCDF': ref.burst_trace(190, start=1500),
              'ABCD': ref.burst_trace(400, start=2000)}
    old_p = ('cut', 50)
    old_coda = ('cut', 2)
    own_p = ('own', 50)
    # (what, the file's pieces, the station whose pick rewrites each Feature
    # piece (None: left byte for byte), the stations whose picks are appended
    # as (name, phase))
    cases = [
        ('one station', ['ABCDE', old_p, old_coda], {1: 'ABCDE', 2: 'ABCDE'}, []),
        ('cut Features before the trace', [old_p, old_coda, 'ABCDE'],
         {0: 'ABCDE', 1: 'ABCDE'}, []),
        ('twins: the later trace', ['ABCDE', 'ABCDF', old_p, old_coda],
         {2: 'ABCDF', 3: 'ABCDF'}, [('ABCDE', 50), ('ABCDE', 2)]),
        ('own Feature wins', ['ABCDE', own_p, old_p], {1: 'ABCDE', 2: None}, [('ABCDE', 2)]),
        ('four-letter station with a trace', ['ABCD', 'ABCDE', old_p],
         {2: 'ABCD'}, [('ABCD', 2), ('ABCDE', 50), ('ABCDE', 2)]),
    ]
    path = os.path.join(tmp, 'cut.sud')
    etc = os.path.join(tmp, 'etc')
    os.mkdir(etc)
    for what, layout, rewritten, appended_picks in cases:
        pieces = []
        for index, piece in enumerate(layout):
            if isinstance(piece, str):
                pieces.append(trace_structures(piece, traces[piece]))
            elif piece[0] == 'cut':
                pieces.append(structure(10, old_cut_feature(piece[1], BEGIN + index)))
            else:
                pieces.append(structure(10, feature(station_id('XX', 'ABCDE', 'Z'), piece[1],
                                                    'e', 'd', BEGIN + index, 456,
                                                    long_station_id())))
        image = b''.join(pieces)
        write(path, image)
        code, out, err = run(path, etc=etc)
        after = read(path)
        tail = features(walk(after), len(image))
        written = [body for _, _, body, _ in tail]
        written += [after[pos + 12:pos + 92] for pos in
                    (sum(len(p) for p in pieces[:i]) for i in rewritten)]
        pick_time = pick_time_of(written[0]) if written else 0

        def picks(name, bases=None):
            return dict((struct.unpack_from('<h', body, 12)[0], body) for body in
                        expected_features(name, traces[name], long_station_id(), pick_time,
                                          bases=bases)[1])

        expected = bytearray()
        for index, piece in enumerate(pieces):
            owner = rewritten.get(index)
            if owner is None:
                expected += piece
            else:
                phase = struct.unpack_from('<h', piece, 12 + 12)[0]
                expected += piece[:12] + picks(owner, {phase: piece[12:92]})[phase]
        for name, phase in appended_picks:
            expected += structure(10, picks(name)[phase])
        check(code == 0 and after == bytes(expected), 'cut names: %s' % what,
              out + err + ' ' + after[len(image):].hex())


def test_padding_after_station_name(tmp):
    """What a writer left after the end of a station name, or blanks that
    padded it, are no part of it: a P Feature whose name field holds such
    bytes is the trace's own and is rewritten in place, with the name as the
    trace's key has it."""
    values = ref.burst_trace(400)
    # (name of the trace, the Feature's station name field)
    cases = [('ABC', b'ABC\0G'), ('AB', b'AB\0X\0'), ('GAP', b'GAP \0'), ('AB', b'AB   ')]
    path = os.path.join(tmp, 'padding.sud')
    etc = os.path.join(tmp, 'etc')
    os.mkdir(etc)
    for name, field in cases:
        sid = bytearray(station_id('XX', name, 'Z'))
        sid[4:9] = field
        trace = trace_structures(name, values)
        old = structure(10, feature(bytes(sid), 50, 'e', 'd', BEGIN + 3.0, 456, long_station_id()))
        image = trace + old
        write(path, image)
        code, out, err = run(path, etc=etc)
        after = read(path)
        tail = features(walk(after), len(image))
        pick_time = pick_time_of(tail[0][2]) if tail else 0
        _, bodies = expected_features(name, values, long_station_id(), pick_time,
                                      bases={50: old[12:]})
        check(code == 0 and after == trace + old[:12] + bodies[0] + structure(10, bodies[1]),
              'name field %r of %s' % (field, name), out + err)


# Channels of the layout tests: label -> (station name and component letter
# of the StationIdentifier, long identifier parts, samples). MORIVAN writes
# every channel of a station under one StationIdentifier (the channel code's
# first letter, the station cut to four letters): only the long identifier
# tells HHZ, HHN and HHE of ABC, or ARC01 and ARC02, apart.
CHANNELS = {
    'HHZ': ('ABC', 'H', ('XX', 'ABC', 'HHZ'), ref.burst_trace(400, start=1000)),
    'HHN': ('ABC', 'H', ('XX', 'ABC', 'HHN'), ref.burst_trace(190, start=1500)),
    'HHE': ('ABC', 'H', ('XX', 'ABC', 'HHE'), ref.burst_trace(400, start=2000)),
    'OTHR': ('OTHR', 'H', ('XX', 'OTHR', 'HHZ'), ref.burst_trace(120, start=1200)),
    'ARC01': ('ARC0', 'B', ('XX', 'ARC01', 'BHZ'), ref.burst_trace(400, start=1000)),
    'ARC02': ('ARC0', 'B', ('XX', 'ARC02', 'BHZ'), ref.burst_trace(190, start=1500)),
    'ABCDE': ('ABCDE', 'Z', ('XX', 'ABCDE', 'Z'), ref.burst_trace(400, start=1000)),
    'ABCDF': ('ABCDF', 'Z', ('XX', 'ABCDF', 'Z'), ref.burst_trace(190, start=1500)),
    'bare ABCDE': ('ABCDE', 'Z', ('', '', ''), ref.burst_trace(400, start=1000)),
}
NO_LONG_ID = ('', '', '')


def layout_piece(piece, index):
    """A channel's label: its StationComp and DescripTrace; ('trace', label):
    the DescripTrace alone; ('comp', station, component, long parts): a
    StationComp alone; ('feature', station, component, phase, long parts): a
    Feature picked at BEGIN + index."""
    if isinstance(piece, str):
        name, component, parts, values = CHANNELS[piece]
        return trace_structures(name, values, component=component,
                                long_id=long_station_id(*parts))
    kind, rest = piece[0], piece[1:]
    if kind == 'trace':
        name, component, parts, values = CHANNELS[rest[0]]
        lid = long_station_id(*parts)
        return structure(7, descrip_trace(station_id('XX', name, component), BEGIN, 'i',
                                          len(values), RATE, -500.0, 500.0, long_id=lid),
                         samples('i', values))
    sid = station_id('XX', rest[0], rest[1])
    if kind == 'comp':
        return structure(5, station_comp(sid, 45.0, 7.0, 100.0, long_station_id(*rest[2])))
    return structure(10, feature(sid, rest[2], 'e', 'd', BEGIN + index, 456,
                                 long_station_id(*rest[3])))


def check_channel_layouts(tmp, cases):
    """Runs NESKAR /A twice on each layout (what, pieces, {piece index: label
    of the channel whose pick rewrites that Feature}, labels in the order
    they are picked). The first run rewrites those Features and appends every
    other pick, each under its channel's station identifier and long
    identifier, with a result line per channel; the second run rewrites the
    same Features in place and appends nothing."""
    path = os.path.join(tmp, 'channels.sud')
    etc = os.path.join(tmp, 'etc')
    os.mkdir(etc)
    for what, layout, rewritten, order in cases:
        pieces = [layout_piece(piece, index) for index, piece in enumerate(layout)]
        image = b''.join(pieces)
        write(path, image)
        code, out, err = run('/A', path, etc=etc)
        first = read(path)
        offsets = [sum(len(p) for p in pieces[:i]) for i in range(len(pieces))]
        written = [pos for pos, _, _, _ in features(walk(first), len(image))]
        written += [offsets[i] for i in rewritten]
        pick_time = pick_time_of(first[written[0] + 12:]) if written else 0

        def picks(label, bases=None):
            name, component, parts, values = CHANNELS[label]
            _, bodies = expected_features(name, values, long_station_id(*parts), pick_time,
                                          bases=bases, component=component)
            return dict((struct.unpack_from('<h', body, 12)[0], body) for body in bodies)

        expected = bytearray()
        for index, piece in enumerate(pieces):
            if index in rewritten:
                phase = struct.unpack_from('<h', piece, 12 + 12)[0]
                expected += piece[:12] + picks(rewritten[index], {phase: piece[12:92]})[phase]
            else:
                expected += piece
        lines = []
        for label in order:
            done = [struct.unpack_from('<h', pieces[i], 12 + 12)[0]
                    for i, owner in rewritten.items() if owner == label]
            expected += b''.join(structure(10, body) for phase, body in picks(label).items()
                                 if phase not in done)
            name, _, parts, values = CHANNELS[label]
            result = ref.pick(values, RATE)
            lines.append('%s %s %s\n' % (':'.join(p for p in parts if p) or name,
                                         time_text(BEGIN + result['onset'] / RATE),
                                         result['weight']))
        check(code == 0 and first == bytes(expected), '%s: Features after one run' % what,
              out + err + ' ' + first[len(image):].hex())
        check('Picking...\n' + ''.join(lines) + 'Saving phase data...\n' in out,
              '%s: a result line per channel' % what, out)

        code, out, err = run('/A', path, etc=etc)
        second = bytearray(read(path))
        for position in written:
            second[position + 12 + 40:position + 12 + 44] = first[position + 12 + 40:
                                                                  position + 12 + 44]
        check(code == 0 and bytes(second) == first, '%s: second run rewrites in place' % what,
              (len(first), len(second)))


def test_channels_sharing_a_station_identifier(tmp):
    """Channels under one StationIdentifier are told apart by their long
    identifiers: each is picked once, on its own samples, and its Features
    carry its own long identifier. A StationComp without a long identifier
    serves every channel of its key, and the file names them where it names
    that StationComp. A Feature without a long identifier is the channel's
    when its key has one channel, and nobody's among several; one that names
    a channel is that channel's."""
    bare_p = ('feature', 'ABC', 'H', 50, NO_LONG_ID)
    cases = [
        ('three channels of ABC', ['HHZ', 'HHN', 'HHE'], {}, ['HHZ', 'HHN', 'HHE']),
        ('ARC01 and ARC02 cut to ARC0', ['ARC01', 'ARC02'], {}, ['ARC01', 'ARC02']),
        ('one StationComp for three channels',
         [('comp', 'ABC', 'H', NO_LONG_ID), 'OTHR', ('trace', 'HHZ'), ('trace', 'HHN'),
          ('trace', 'HHE')], {}, ['HHZ', 'HHN', 'HHE', 'OTHR']),
        ('bare Feature, one channel', ['HHN', bare_p], {1: 'HHN'}, ['HHN']),
        ('bare Feature, three channels', ['HHZ', 'HHN', 'HHE', bare_p], {},
         ['HHZ', 'HHN', 'HHE']),
        ('Feature naming HHN', ['HHZ', 'HHN', 'HHE', ('feature', 'ABC', 'H', 50,
                                                     ('XX', 'ABC', 'HHN'))],
         {3: 'HHN'}, ['HHZ', 'HHN', 'HHE']),
    ]
    check_channel_layouts(tmp, cases)


def test_cut_name_feature_names_its_channel(tmp):
    """A Feature under a four-letter name is handed to a five-letter trace
    only when its long identifier is empty or names that trace: the P of a
    real station ABCD stays ABCD's beside a trace of ABCDE, with or without
    long identifiers, and ABCDE's pick is appended; a Feature an earlier
    version wrote under the cut name with ABCDE's long identifier is still
    ABCDE's, also when a twin ABCDF comes later in the file."""
    real_abcd = ('feature', 'ABCD', 'Z', 50, ('XX', 'ABCD', 'Z'))
    cases = [
        ('real ABCD beside a bare ABCDE', [real_abcd, 'bare ABCDE'], {}, ['bare ABCDE']),
        ('real ABCD beside ABCDE', ['ABCDE', real_abcd], {}, ['ABCDE']),
        ('cut-name Features of ABCDE', ['ABCDE', ('feature', 'ABCD', 'Z', 50, CHANNELS['ABCDE'][2]),
                                        ('feature', 'ABCD', 'Z', 2, CHANNELS['ABCDE'][2])],
         {1: 'ABCDE', 2: 'ABCDE'}, ['ABCDE']),
        ('cut-name P of ABCDE before twin ABCDF',
         ['ABCDE', 'ABCDF', ('feature', 'ABCD', 'Z', 50, CHANNELS['ABCDE'][2])],
         {2: 'ABCDE'}, ['ABCDE', 'ABCDF']),
    ]
    check_channel_layouts(tmp, cases)


def test_order_of_begin_times(tmp):
    values = ref.burst_trace(400)
    image = (trace_structures('LATE', values, begin=BEGIN + 60.0) +
             trace_structures('SOON', values, begin=BEGIN))
    path = os.path.join(tmp, 'order.sud')
    write(path, image)
    etc = os.path.join(tmp, 'etc')
    os.mkdir(etc)
    code, out, err = run(path, etc=etc)
    lines = [line.split()[0] for line in out.split('Picking...\n')[-1].splitlines()[:2]]
    names = [b[4:8] for _, _, b, _ in features(walk(read(path)), len(image))]
    check(code == 0 and lines == ['SOON', 'LATE'] and names == [b'SOON'] * 2 + [b'LATE'] * 2,
          'traces picked and saved in order of begin time', (lines, names))


def test_bad_traces_skipped(tmp):
    good = ref.burst_trace(400)
    pieces = [
        trace_structures('ONE', [5]),
        trace_structures('NEG', [1, 2, 3], count=-4),
        trace_structures('ZERO', good, rate=0.0),
        trace_structures('NAN', good, rate=float('nan')),
        trace_structures('FLT', [float(v) for v in good], letter='f'),
        trace_structures('INF', good, begin=float('inf')),
        trace_structures('LONG', good, count=5000),
        trace_structures('GOOD', good),
        trace_structures('TEXT', good, long_id=b'A' * 32),
    ]
    path = os.path.join(tmp, 'bad.sud')
    original = b''.join(pieces)
    write(path, original)
    etc = os.path.join(tmp, 'etc')
    os.mkdir(etc)
    code, out, err = run(path, etc=etc)
    check(code == 0, 'bad traces: exit 0', out + err)
    for warning in ('\nWARNING: ONE: 1 samples, trace skipped\n',
                    '\nWARNING: NEG: -4 samples, trace skipped\n',
                    '\nWARNING: ZERO: bad sample rate, trace skipped\n',
                    '\nWARNING: NAN: bad sample rate, trace skipped\n',
                    '\nWARNING: FLT: unknown data type 0x66, trace skipped\n',
                    '\nWARNING: INF: bad begin time, trace skipped\n',
                    '\nWARNING: LONG: 5000 samples do not fit the data block, using 3000\n'):
        check(warning in out, 'warning %r' % warning, out)
    after = read(path)
    appended = features(walk(after), len(original))
    names = [body[4:9] for _, _, body, _ in appended]
    check(names == [b'LONG\0', b'LONG\0', b'GOOD\0', b'GOOD\0', b'TEXT\0', b'TEXT\0'],
          'picks of the usable traces saved', names)
    # A long identifier without any NUL is read no further than its fields.
    check('\nAAAAAAA:AAAAAAAAAAAAAAA:AAAAAAA %s 0\n' % time_text(BEGIN + 10.0) in out,
          'unterminated station texts are bounded', out)
    check(after[:len(original)] == original, 'skipped traces leave the file alone')


def test_sample_letters(tmp):
    """Every sample layout gives the pick of the same burst; 'u' words above
    32767 are positive, so a signed reading would spoil the burst."""
    values = ref.burst_trace(400)
    result, bodies = expected_features('LTRS', values, long_station_id(), 0)
    layouts = [('i', values), ('u', [v + 32767 for v in values]), ('s', [v + 2048 for v in values]),
               ('q', values), ('l', values), ('2', values)]
    path = os.path.join(tmp, 'letters.sud')
    etc = os.path.join(tmp, 'etc')
    os.mkdir(etc)
    for letter, stored in layouts:
        image = trace_structures('LTRS', stored, letter=letter)
        write(path, image)
        code, out, err = run(path, etc=etc)
        got = [bytearray(b) for _, _, b, _ in features(walk(read(path)), len(image))]
        for body in got:
            struct.pack_into('<i', body, 40, 0)
        check(code == 0 and [bytes(b) for b in got] == bodies, 'samples of letter %s' % letter,
              out)


def test_odd_feature_length(tmp):
    values = ref.burst_trace(400)
    sid = station_id('XX', 'ODD', 'Z')
    body = feature(sid, 50, 'i', 'c', BEGIN, 1, long_station_id()) + b'\x01\x02\x03\x04'
    odd = struct.pack('<cchii', b'S', b'6', 10, len(body), 0) + bytes(body)
    prefix = trace_structures('ODD', values) + odd
    path = os.path.join(tmp, 'odd.sud')
    write(path, prefix + structure(20, comment(b'after'), b'after'))
    etc = os.path.join(tmp, 'etc')
    os.mkdir(etc)
    code, out, err = run(path, etc=etc)
    odd_position = len(prefix) - len(odd)
    check(code == 0 and '\nWARNING: Feature of ODD at %d has length 84, not 80; left unchanged\n'
          % odd_position in out, 'odd length warned', out)
    after = read(path)
    check(after.startswith(prefix + structure(20, comment(b'after'), b'after')),
          'odd Feature and the next structure untouched')
    appended = [s for s in walk(after, odd_lengths=(odd_position,)) if s[0] >= len(prefix) + 25]
    check([struct.unpack_from('<h', b, 12)[0] for _, _, b, _ in appended] == [50, 2],
          'the pick is appended instead', appended)


def test_switches_and_settings(tmp):
    etc = os.path.join(tmp, 'etc')
    os.mkdir(etc)
    code, out, _ = run(etc=etc)
    check(code == 1 and out.endswith('Usage: NESKAR [switches] InputFilespec [switches]\n\n'
                                     'Switches:\n   /A - Pick all traces (verticals only)\n'
                                     '   /D - Display waveforms on screen\n\n'
                                     '[] = optional, () = default.\n'
                                     'Arguments are not case sensitive.\n'), 'usage', out)
    code, out, _ = run('/A', etc=etc)
    check(code == 1 and 'Usage: NESKAR' in out, 'usage without a file name')

    values = ref.burst_trace(400)
    image = trace_structures('HORI', values, component='N')
    path = os.path.join(tmp, 'h.sud')
    # (switches, INI body, whether the horizontal trace is picked)
    cases = [
        ((), '', False),
        (('/a',), '', True),
        (('-A',), '[NESKAR]\nVERTICALS_ONLY=Y\n', True),
        ((), '[NESKAR]\nverticals_only = n\n', True),
        ((), '[OTHER]\nVERTICALS_ONLY=N\n[NESKAR]\n', False),
        ((), '[NESKAR]\n[END]\nVERTICALS_ONLY=N\n', False),
        ((), '[NESKAR]\n;VERTICALS_ONLY=N\n', False),
    ]
    for switches, ini, picked in cases:
        write(path, image)
        code, out, err = run(*(switches + (path,)), etc=etc, ini=ini)
        grew = len(read(path)) > len(image)
        check(code == 0 and grew == picked, 'horizontal pick with %s %r' % (switches, ini),
              out + err)
    code, out, _ = run('/Q', path, etc=etc)
    check('WARNING: Unrecognized command line switch: /Q\n\n' in out, 'unrecognised switch', out)

    # Settings against the reference: an onset inside the default settle
    # time is picked with SETTLE_TIME cut to nothing (a line without '=').
    values = ref.burst_trace(400, start=100)
    image = trace_structures('SETL', values)
    settings_cases = [
        ('SETTLE_TIME\n', dict(SETTLE_TIME=0.0)),
        ('SETTLE_TIME=0.5\nLTA_HOLD=N\nCODA_WEIGHT=4\nWEIGHT_0=30\n',
         dict(SETTLE_TIME=0.5, LTA_HOLD=False, CODA_WEIGHT=4, WEIGHT_0=30.0)),
        ('SETTLE_TIME=1.0\nCODA_RATIO=2.6\nMINIMUM_LENGTH=0.1\n',
         dict(SETTLE_TIME=1.0, CODA_RATIO=2.6, MINIMUM_LENGTH=0.1)),
        # CODA_WEIGHT is a decimal integer: 1E1 reads as 1, so the weight '2'
        # pick gets no coda search.
        ('SETTLE_TIME=0.5\nWEIGHT_0=1000\nWEIGHT_1=1000\nCODA_WEIGHT=1E1\n',
         dict(SETTLE_TIME=0.5, WEIGHT_0=1000.0, WEIGHT_1=1000.0, CODA_WEIGHT=1)),
        # Windows longer than the trace stop at its ends.
        ('SETTLE_TIME=0.5\nWEIGHTING_WINDOW=1E30\nCODA_WEIGHT=4\n',
         dict(SETTLE_TIME=0.5, WEIGHTING_WINDOW=1e30, CODA_WEIGHT=4)),
    ]
    for ini, settings in settings_cases:
        write(path, image)
        code, out, err = run(path, etc=etc, ini='[NESKAR]\n' + ini)
        result, bodies = expected_features('SETL', values, long_station_id(), 0, **settings)
        got = [bytearray(b) for _, _, b, _ in features(walk(read(path)), len(image))]
        for body in got:
            struct.pack_into('<i', body, 40, 0)
        check(result is not None and [bytes(b) for b in got] == bodies,
              'settings %r' % ini, (result, [b.hex() for b in got]))


def test_seed_channel_codes(tmp):
    """MORIVAN keeps a channel code's band letter as the component letter (H
    for HHZ, HHN and HHE) and the whole code as the long component: a long
    component of three characters is vertical by its last one, the
    orientation letter; any other leaves it to the component letter. When
    verticals only is in force and no trace passes, a warning says so."""
    values = ref.burst_trace(400)
    path = os.path.join(tmp, 'seed.sud')
    etc = os.path.join(tmp, 'etc')
    os.mkdir(etc)
    warning = '\nWARNING: No vertical component found, /A picks all components\n'
    # (component letter, long component, picked with the default settings)
    cases = [
        ('H', 'HHZ', True), ('H', 'HHN', False), ('H', 'HHE', False),
        ('V', 'VHE', False),                     # band V, a horizontal
        ('E', 'ELV', True), ('B', 'BHU', True), ('h', 'hhz', True),
        ('Z', 'HH1', False), ('N', 'HHZ', True),  # the code decides, not the letter
        ('Z', '', True), ('N', '', False), ('V', '', True),
        ('Z', 'Z', True), ('N', 'HZ', False), ('Z', 'HHNZ', True),  # no channel code
    ]
    for component, code, picked in cases:
        image = trace_structures('SEED', values, component=component,
                                 long_id=long_station_id('XX', 'SEED', code))
        what = '%s with long component %r' % (component, code)
        for switches in ((), ('/A',)):
            write(path, image)
            code_, out, err = run(*(switches + (path,)), etc=etc)
            grew = len(read(path)) > len(image)
            warned = warning in out
            check(code_ == 0 and grew == (picked or bool(switches)) and
                  warned == (not picked and not switches) and
                  out.endswith('Saving phase data...\n'),
                  '%s %s: picked %s, warned %s' % (what, switches, grew, warned), out + err)

    # MORIVAN's three components of one station: the vertical alone is
    # picked and saved under its own long identifier, without a warning.
    image = b''.join(layout_piece(label, 0) for label in ('HHN', 'HHZ', 'HHE'))
    write(path, image)
    code_, out, err = run(path, etc=etc)
    saved = {bytes(b[72:80]).rstrip(b'\0')
             for _, _, b, _ in features(walk(read(path)), len(image))}
    check(code_ == 0 and saved == {b'HHZ'} and warning not in out and
          '\nXX:ABC:HHZ ' in out,
          'three components: HHZ picked', (saved, out + err))
    image = b''.join(layout_piece(label, 0) for label in ('HHN', 'HHE'))
    write(path, image)
    code_, out, err = run(path, etc=etc)
    check(code_ == 0 and read(path) == image and
          out.endswith(warning + 'Saving phase data...\n'), 'horizontals alone: warned', out)
    # No trace at all: nothing to warn of.
    image = structure(5, station_comp(station_id('XX', 'ST', 'N'), 1.0, 2.0, 3.0,
                                      long_station_id()))
    write(path, image)
    code_, out, err = run(path, etc=etc)
    check(code_ == 0 and warning not in out, 'a StationComp alone: no warning', out)


def sanitized():
    """True when the binaries were built with the address sanitizer, which
    cannot run under a limit of the address space."""
    with open(os.path.join(BIN, 'neskar'), 'rb') as f:
        return b'__asan_init' in f.read()


def limited_run(path, etc, limit):
    """Runs neskar on path under an address-space limit of limit bytes (none
    in a sanitized build); returns exit code, output and seconds taken."""
    def limit_memory():
        if not sanitized():
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    started = time.monotonic()
    result = subprocess.run([os.path.join(BIN, 'neskar'), path], capture_output=True,
                            timeout=120, env=dict(os.environ, SUDS_ETC=etc),
                            stdin=subprocess.DEVNULL, preexec_fn=limit_memory)
    return result.returncode, result.stdout.decode('latin-1'), time.monotonic() - started


def test_data_block_beyond_the_file(tmp):
    """A tag that announces far more data than the file holds: no more memory
    is asked for than the file can fill, so the run meets the end of the file
    at once, with the messages of any data block cut short."""
    etc = os.path.join(tmp, 'etc')
    os.mkdir(etc)
    sid = station_id('XX', 'BIG', 'Z')
    body = descrip_trace(sid, BEGIN, 'i', 2000000000, RATE, -500.0, 500.0)
    image = (structure(5, station_comp(sid, 45.0, 7.0, 100.0, long_station_id())) +
             struct.pack('<cchii', b'S', b'6', 7, 96, 1600000000) + bytes(body) +
             samples('i', list(range(32))))
    check(len(image) == 292, 'fixture of 292 bytes')
    path = os.path.join(tmp, 'big.sud')
    write(path, image)
    code, out, seconds = limited_run(path, etc, 1 << 30)
    check(code == 1 and seconds < 10 and
          out.endswith('Picking...\n\nWARNING: BIG: 2000000000 samples do not fit the data '
                       'block, using 800000000\n\nERROR: Read error: %s\n       End of file\n\n'
                       % path) and read(path) == image,
          'announced data beyond the file: %.1f s' % seconds, out)


def test_short_memory_halves_the_request(tmp):
    """A trace whose samples do not fit the memory there is: the request is
    halved until it fits, and the trace picked over that many samples."""
    etc = os.path.join(tmp, 'etc')
    os.mkdir(etc)
    count = 100000000
    sid = station_id('XX', 'HUGE', 'Z')
    body = descrip_trace(sid, BEGIN, 'i', count, RATE, -500.0, 500.0)
    path = os.path.join(tmp, 'huge.sud')
    with open(path, 'wb') as f:
        f.write(structure(5, station_comp(sid, 45.0, 7.0, 100.0, long_station_id())) +
                struct.pack('<cchii', b'S', b'6', 7, 96, 2 * count) + bytes(body))
        f.truncate(f.tell() + 2 * count)     # the zero samples, as a sparse file
    if sanitized():
        return
    code, out, seconds = limited_run(path, etc, 256 << 20)
    prefix = 'WARNING: HUGE waveform truncated from %d to ' % count
    lines = [line for line in out.splitlines() if line.startswith(prefix)]
    shortened = int(lines[0][len(prefix):].split()[0]) if len(lines) == 1 else 0
    # Halvings of the count: the count over a power of two.
    halved = shortened > 0 and count % shortened == 0 and \
        bin(count // shortened).count('1') == 1
    check(code == 0 and halved and
          '\nWARNING: Not enough memory for entire waveform, truncating...' in out,
          'memory short: request halved to %d, %.1f s' % (shortened, seconds), out)


def test_failures(tmp):
    etc = os.path.join(tmp, 'etc')
    os.mkdir(etc)
    missing = os.path.join(tmp, 'missing.sud')
    code, out, _ = run(missing, etc=etc)
    check(code == 1 and 'ERROR: Unable to open file: %s' % missing in out, 'missing file', out)

    path = os.path.join(tmp, 'comment.sud')
    image = structure(20, comment(b'no traces'), b'no traces')
    write(path, image)
    code, out, _ = run(path, etc=etc)
    check(code == 1 and out.endswith('\nERROR: Input file contains no waveform data: %s\n' % path),
          'no waveform data', out)
    check(read(path) == image, 'file unchanged without waveform data')

    image += structure(5, station_comp(station_id('XX', 'ST', 'Z'), 1.0, 2.0, 3.0,
                                       long_station_id()))
    write(path, image)
    code, out, _ = run(path, etc=etc)
    check(code == 0 and out.endswith('Saving phase data...\n') and read(path) == image,
          'a StationComp alone: indexed, nothing saved', out)

    broken = trace_structures('BRK', ref.burst_trace(400))[:-100]
    write(path, broken)
    code, out, _ = run(path, etc=etc)
    check(code == 1 and 'ERROR: Read error' in out and read(path) == broken,
          'a data block cut short fails and leaves the file', out)


def vxg_records(data):
    """The records of a plot metafile: (code, values)."""
    out, pos = [], 0
    while pos < len(data):
        code = struct.unpack_from('<h', data, pos)[0]
        if code == 32000:
            out.append((code, struct.unpack_from('<4f', data, pos + 2)))
            pos += 18
        elif code in (32001, 32002):
            out.append((code, struct.unpack_from('<h', data, pos + 2)))
            pos += 4
        elif code == -32767:
            out.append((code, ()))
            pos += 2
        else:
            out.append((code, struct.unpack_from('<2f', data, pos + 2)))
            pos += 10
    return out


def segments(records):
    """(colour, line type, (x0, y0), (x1, y1)) of every drawn segment."""
    colour, line, point, out = None, 0, (0.0, 0.0), []
    for code, values in records:
        if code == 32001:
            colour = values[0]
        elif code == 32002:
            line = values[0]
        elif code == 3:
            point = values
        elif code == 2:
            out.append((colour, line, point, values))
            point = values
    return out


def near(a, b):
    return all(abs(p - q) < 1e-4 for p, q in zip(a, b))


def test_display_plot_mode_3(tmp):
    etc = os.path.join(tmp, 'etc')
    plots = os.path.join(tmp, 'plots')
    os.mkdir(etc)
    os.mkdir(plots)
    saver = os.path.join(tmp, 'save plot')
    with open(saver, 'w') as f:
        f.write('#!/bin/sh\nn=$(ls \'%s\' | wc -l)\ncp "$1" \'%s\'/plot$n.vxg\n' % (plots, plots))
    os.chmod(saver, 0o755)
    ini = '[2.X_VEXIL]\nHARDCOPY=%s\nTEMPDIR=%s\n' % (saver.replace(' ', '\\ '), tmp)
    cases = [('PICK', 400, 1000), ('NONE', 30, 1000), ('WTRE', 120, 1000)]
    image = b''.join(trace_structures(name, ref.burst_trace(a, start=s)) for name, a, s in cases)
    path = os.path.join(tmp, 'display.sud')
    write(path, image)
    code, out, err = run('/D', '/P3', path, etc=etc, ini=ini)
    check(code == 0, 'display run exit', out + err)
    check('Picking...\nSaving phase data...\n' in out, 'no result lines with /D', out)
    names = sorted(os.listdir(plots))
    check(len(names) == 3, 'one plot per picked trace', names)
    if len(names) != 3:
        return
    for (name, amplitude, start), plot in zip(cases, names):
        records = vxg_records(read(os.path.join(plots, plot)))
        check(records[-1] == (-32767, ()), '%s: plot ends' % name)
        drawn = segments(records)
        trigger = [s for s in drawn if s[0] == 8 and s[1] == 7]
        check(len(trigger) == 2 and
              near(trigger[0][2] + trigger[0][3], (0, 1.4166666, 10, 1.4166666)) and
              near(trigger[1][2] + trigger[1][3], (0, 0.5416666, 10, 0.5416666)),
              '%s: threshold lines' % name, trigger)
        result = ref.pick(ref.burst_trace(amplitude, start=start), RATE)
        markers = [s for s in drawn if s[2][1] == 7.75 and s[3][1] == 4.25]
        expected = []
        if result:
            expected.append((4, (result['onset'] * 10 / 3000.0)))
            if result['coda']:
                expected.append((1, result['coda'] * 10 / 3000.0))
        check(len(markers) == len(expected) and
              all(m[0] == c and abs(m[2][0] - x) < 1e-4 and m[2][0] == m[3][0]
                  for m, (c, x) in zip(markers, expected)),
              '%s: P and coda lines' % name, markers)
        ratio = [s for s in drawn if s[0] == 7 and s[2][1] <= 8.0 and s[3][1] <= 8.0 and
                 s[2][0] < 10 and abs(s[3][0] - s[2][0] - 10 / 3000.0) < 1e-5]
        steps = result['onset'] + 40 if result else 2999
        check(len(ratio) >= steps - 1, '%s: ratio curve drawn step by step' % name, len(ratio))

    # /P7 and /P-1 give plot mode 1 (a window; none can open here: each plot
    # says so and the run fails, nothing plotted, the picks saved all the
    # same); /P0 leaves the choice to the plotting library's question.
    for switch in ('/P7', '/P-1'):
        write(path, image)
        code, out, err = run('/D', switch, path, etc=etc)
        check(code == 1 and len(os.listdir(plots)) == 3 and
              out.count('ERROR: CreateWindow() failed: cannot open display\n') == 3 and
              out.endswith('Saving phase data...\n') and read(path) != image,
              '%s draws on screen only' % switch, out + err)
    code, out, err = run('/D', '/P0', path, etc=etc)
    check(code == 1 and 'Choose a plotting mode:' in out, '/P0 asks for the plot mode', out)

    # A settle time longer than the trace: the waveform's zero line is the
    # mean of all its samples, so its first point lies off the centre 6.0.
    values = ref.burst_trace(400)
    write(path, trace_structures('MEAN', values))
    code, out, err = run('/D', '/P3', path, etc=etc, ini=ini + '[NESKAR]\nSETTLE_TIME=1E30\n')
    check(code == 0 and len(os.listdir(plots)) == 4, 'long settle time drawn', out + err)
    x = [ref.f32(v) for v in values]
    mean = ref.f32(sum(float(v) for v in x) / len(x))
    peak = max(abs(v - mean) for v in x)
    first = (x[0] - mean) * (ref.f32(1.75) / peak) + ref.f32(6.0)
    waveform = [s for s in segments(vxg_records(read(os.path.join(plots, 'plot3.vxg'))))
                if s[0] == 7]
    check(waveform and near(waveform[0][2], (0.0, first)), 'mean over the whole trace',
          (waveform[:1], first))


def test_trigger_ratios_the_display_cannot_draw(tmp):
    """A TRIGGER_RATIO or DETRIGGER_RATIO that is not a positive number, or
    whose display scale 3.5 / (3 x ratio) or threshold line is not finite, is
    refused with a warning naming the key and the value, and the value in
    force before it stays: the picks and the plot are those of that value,
    with every coordinate finite. Valid values are drawn as before."""
    etc = os.path.join(tmp, 'etc')
    plots = os.path.join(tmp, 'plots')
    os.mkdir(etc)
    os.mkdir(plots)
    saver = os.path.join(tmp, 'save')
    with open(saver, 'w') as f:
        f.write('#!/bin/sh\ncp "$1" \'%s\'/plot.vxg\n' % plots)
    os.chmod(saver, 0o755)
    vexil = '[2.X_VEXIL]\nHARDCOPY=%s\nTEMPDIR=%s\n' % (saver, tmp)
    image = trace_structures('PICK', ref.burst_trace(400, start=1000))
    path = os.path.join(tmp, 'ratio.sud')

    def display(settings):
        """Output, the threshold lines (y of each) and all coordinates drawn."""
        write(path, image)
        plot = os.path.join(plots, 'plot.vxg')
        if os.path.exists(plot):
            os.remove(plot)
        code, out, err = run('/D', '/P3', path, etc=etc, ini=vexil + '[NESKAR]\n' + settings)
        if code != 0 or not os.path.exists(plot):
            return out + err, None, []
        records = vxg_records(read(plot))
        lines = [s[2][1] for s in segments(records) if s[0] == 8 and s[1] == 7]
        points = [v for code, values in records if code not in (32001, 32002)
                  for v in values]
        return out, lines, points

    def picks():
        """The Features written, their time of pick (the clock) left out."""
        bodies = [bytearray(b) for _, _, b, _ in features(walk(read(path)), len(image))]
        for body in bodies:
            struct.pack_into('<i', body, 40, 0)
        return bodies

    _, default_lines, _ = display('')
    check(default_lines is not None and near(default_lines, (1.4166666, 0.5416666)),
          'default threshold lines', default_lines)
    default_picks = picks()
    check(len(default_picks) == 2, 'P and coda picked', default_picks)
    # (INI lines, the refused key and value as the warning shows them)
    refused = [
        ('TRIGGER_RATIO\n', 'TRIGGER_RATIO', ''),
        ('TRIGGER_RATIO=\n', 'TRIGGER_RATIO', ''),
        ('TRIGGER_RATIO=ABC\n', 'TRIGGER_RATIO', 'ABC'),
        ('TRIGGER_RATIO=0\n', 'TRIGGER_RATIO', '0'),
        ('TRIGGER_RATIO=-0\n', 'TRIGGER_RATIO', '-0'),
        ('TRIGGER_RATIO=1E-45\n', 'TRIGGER_RATIO', '1E-45'),
        ('TRIGGER_RATIO=1E-40\n', 'TRIGGER_RATIO', '1E-40'),
        ('TRIGGER_RATIO=3.4E-39\n', 'TRIGGER_RATIO', '3.4E-39'),
        ('TRIGGER_RATIO=-3\n', 'TRIGGER_RATIO', '-3'),
        ('DETRIGGER_RATIO=-3\n', 'DETRIGGER_RATIO', '-3'),
        ('DETRIGGER_RATIO=0\n', 'DETRIGGER_RATIO', '0'),
        ('DETRIGGER_RATIO=1E-40\n', 'DETRIGGER_RATIO', '1E-40'),
        # The detrigger line of this pair would lie beyond the float range.
        ('TRIGGER_RATIO=1E-30\nDETRIGGER_RATIO=3E9\n', 'DETRIGGER_RATIO', '3E9'),
    ]
    for settings, key, value in refused:
        out, lines, points = display(settings)
        warning = '\nWARNING: Bad value for %s in INI file, ignored: %s\n' % (key, value)
        check(warning in out, 'warning for %r' % settings, out)
        check(all(math.isfinite(v) for v in points) and points, 'finite plot for %r' % settings)
        if 'E-30' not in settings:
            check(lines is not None and near(lines, default_lines) and
                  picks() == default_picks, 'defaults kept for %r' % settings, lines)
    out, lines, _ = display('TRIGGER_RATIO=1E-30\nDETRIGGER_RATIO=3E9\n')
    check(lines is not None and near(lines[:1], (1.4166666,)) and
          abs(lines[1] / (3.5 / 3e-30 * 2) - 1) < 1e-5,
          'a tiny trigger ratio is taken; the detrigger ratio before it stays', lines)

    # The value in force before a refused one stays; valid values as before.
    for settings in ('TRIGGER_RATIO=4\nTRIGGER_RATIO=0\nDETRIGGER_RATIO=1\n',
                     'TRIGGER_RATIO=4\nDETRIGGER_RATIO=1\nDETRIGGER_RATIO=\n'):
        out, lines, _ = display(settings)
        check(lines is not None and near(lines, (1.4166666, 0.25 + 3.5 / 12)),
              'ratio kept over %r' % settings, (lines, out))
    out, lines, _ = display('TRIGGER_RATIO=0.5\nDETRIGGER_RATIO=0.25\n')
    check('WARNING' not in out and lines is not None and
          near(lines, (1.4166666, 0.25 + 3.5 / 1.5 * 0.25)), 'small valid ratios', (lines, out))


def main():
    global BIN
    parser = argparse.ArgumentParser()
    parser.add_argument('--bin', required=True)
    BIN = parser.parse_args().bin
    return run_each_in_tmp(globals())


if __name__ == '__main__':
    sys.exit(main())
