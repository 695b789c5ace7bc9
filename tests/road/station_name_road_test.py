"""The road of a station whose name is shorter than the station field: GAP,
three letters, recorded as HHZ at 100 Hz, in Mini-SEED packed by the MORIVAN
tests' struct writer. MORIVAN stores the short name GAP with NUL after it;
the TOVASK-BRELIN round trip gives its file back byte for byte after
BRELIN's own Comment; FELDRIN joins the round-tripped first minute, and an
old-style first minute whose short name is padded with a blank ("GAP ", as
MORIVAN once wrote it, here packed with struct), with the second minute
straight from MORIVAN. PELARO, GORVAL and BANTREL take structures under
either form of the name as one station, and NESKAR picks MORIVAN's vertical
and rewrites an old-style P Feature in place. Files are read with the
struct reader of tests/pelaro.
"""
import argparse
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'pelaro'))
import suds_fixture as sf  # noqa: E402
sys.path.insert(0, os.path.join(HERE, '..', 'morivan'))
import mseed_writer  # noqa: E402
sys.path.insert(0, os.path.join(HERE, '..', 'neskar'))
from picker_reference import burst_trace  # noqa: E402
sys.path.insert(0, os.path.join(HERE, '..', 'common'))
from checks import FAILURES as failures, check  # noqa: E402

RATE = 100
T0 = mseed_writer.ticks_of(2003, 6, 15, 14, 30)   # the first minute's start, in ticks
MINUTE = 60 * RATE
LONG_ID = sf.long_station_id('XX', 'GAP', 'HHZ')
BIN = ''


def run(program, *args, cwd):
    """Runs a program of the suite; returns (exit code, stdout + stderr as text)."""
    done = subprocess.run([os.path.join(BIN, program), *args], cwd=cwd, capture_output=True,
                          text=True, timeout=60, stdin=subprocess.DEVNULL,
                          env=dict(os.environ, SUDS_ETC=cwd))
    return done.returncode, done.stdout + done.stderr


def seed_records(samples, start_ticks):
    """512-byte records of XX.GAP..HHZ, sequence numbers from 1."""
    records, done, sequence = b'', 0, 1
    while done < len(samples):
        data, count = mseed_writer.record(
            samples[done:], samples[done - 1] if done else samples[0], sequence=sequence,
            start_ticks=start_ticks + done * (10000 // RATE), length=512, network='XX',
            station='GAP', channel='HHZ', rate=(RATE, 1))
        records += data
        done += count
        sequence += 1
    return records


def morivan(work, name, samples, start_ticks):
    """MORIVAN's event file of the samples, converted in a directory of its own."""
    seed = os.path.join(work, name + '.mseed')
    with open(seed, 'wb') as f:
        f.write(seed_records(samples, start_ticks))
    os.mkdir(os.path.join(work, name))
    code, out = run('morivan', seed, name, cwd=work)
    events = [n for n in os.listdir(os.path.join(work, name)) if not n.upper().endswith('.LOG')]
    check(code == 0 and len(events) == 1, 'morivan %s: exit %d %s\n%s' % (name, code, events, out))
    return os.path.join(work, name, events[0]) if events else seed


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def tagged(path):
    """(position, type, body, data) of every structure of the file."""
    data, at, out = read(path), 0, []
    while at + 12 <= len(data):
        struct_type, body_length, data_length = struct.unpack_from('<hii', data, at + 2)
        body = data[at + 12:at + 12 + body_length]
        block = data[at + 12 + body_length:at + 12 + body_length + data_length]
        out.append((at, struct_type, body, block))
        at += 12 + body_length + data_length
    return out


def traces(path):
    """The samples of every DescripTrace of the file."""
    return [sf.unpack_samples(chr(body[22]), block)
            for _, struct_type, body, block in tagged(path) if struct_type == 7]


def old_style_minute(samples):
    """The first minute as MORIVAN wrote it while it kept the station
    field's blanks: short name 'GAP ' in StationComp and DescripTrace."""
    sid = sf.station_id('GAP ', network='XX', component='H')
    return [sf.station_comp(sid, long_id=LONG_ID),
            sf.descrip_trace(sid, T0 / 10000, '2', samples, rate=float(RATE), long_id=LONG_ID)]


def test_morivan_tovask_brelin_feldrin(work):
    walk = mseed_writer.random_walk(11, 2 * MINUTE, widths=(100, 30000, 5000000))
    first = morivan(work, 'first', walk[:MINUTE], T0)
    second = morivan(work, 'second', walk[MINUTE:], T0 + 60 * 10000)
    names = {body[4:9] for _, struct_type, body, _ in tagged(first) if struct_type in (5, 7)}
    check(names == {b'GAP\0\0'}, 'morivan: short name GAP, the rest NUL: %s' % names)

    # The ASCII round trip gives MORIVAN's file back after BRELIN's Comment.
    code, out = run('tovask', '/Q', first, 'first.txt', cwd=work)
    check(code == 0, 'tovask: exit %d\n%s' % (code, out))
    code, out = run('brelin', 'first.txt', 'back.sud', cwd=work)
    check(code == 0, 'brelin: exit %d\n%s' % (code, out))
    back = tagged(os.path.join(work, 'back.sud'))
    check(back and back[0][1] == 20 and
          read(os.path.join(work, 'back.sud'))[back[1][0]:] == read(first),
          'round trip: the file back byte for byte after the leading Comment')

    # FELDRIN joins the second minute with the round-tripped first minute
    # and with the old-style one alike.
    sf.write(os.path.join(work, 'old.sud'), *old_style_minute(walk[:MINUTE]))
    for label, head in (('round-tripped', 'back.sud'), ('old-style', 'old.sud')):
        code, out = run('feldrin', head, second, 'joined.sud', cwd=work)
        check(code == 0 and 'Joining: GAP' in out and 'Copying' not in out and
              'WARNING' not in out, 'feldrin %s: exit %d\n%s' % (label, code, out))
        joined = traces(os.path.join(work, 'joined.sud'))
        check(joined == [walk], 'feldrin %s: one trace of both minutes, got %s' %
              (label, [len(t) for t in joined]))


def test_exporters_take_both_forms(work):
    """A file holding an old-style StationComp ('GAP ', channel 5) beside a
    DescripTrace named GAP without long identifiers: one channel."""
    sid_old = sf.station_id('GAP ', network='XX', component='H')
    sid_new = sf.station_id('GAP', network='XX', component='H')
    values = list(range(-50, 50))
    sf.write(os.path.join(work, 'mixed.sud'), sf.station_comp(sid_old, channel=5),
             sf.descrip_trace(sid_new, T0 / 10000, 'l', values))
    code, out = run('pelaro', 'mixed.sud', cwd=work)
    mats = sorted(n for n in os.listdir(work) if n.endswith('.mat'))
    check(code == 0 and 'WARNING' not in out and mats == ['030615143000-GAP-5.mat'],
          'pelaro: one channel named with the StationComp\'s channel: %s\n%s' % (mats, out))
    code, out = run('gorval', 'mixed.sud', cwd=work)
    with open(os.path.join(work, 'mixed.gse')) as f:
        wid2 = [line for line in f if line.startswith('WID2')]
    check(code == 0 and 'WARNING' not in out and len(wid2) == 1,
          'gorval: one channel\n%s%s' % (out, wid2))


def test_neskar_bantrel(work):
    """MORIVAN's vertical is picked by NESKAR; an old-style P Feature of an
    earlier run ('GAP ') is rewritten in place, and BANTREL writes one line
    from the P pick and an old-style S Feature."""
    values = burst_trace(400)
    event = morivan(work, 'event', values, T0)
    sid_old = sf.station_id('GAP ', network='XX', component='H')
    size = len(read(event))
    old_p = sf.feature(sid_old, 50, T0 / 10000 + 1.0)
    old_s = sf.feature(sid_old, 100, T0 / 10000 + 25.5, quality='2')
    with open(event, 'ab') as f:
        f.write(old_p + old_s)
    code, out = run('neskar', event, cwd=work)
    check(code == 0 and 'WARNING: No vertical' not in out and '\nXX:GAP:HHZ ' in out,
          'neskar: HHZ picked\n%s' % out)
    features = [(at, body) for at, struct_type, body, _ in tagged(event) if struct_type == 10]
    phases = [(at, struct.unpack_from('<h', body, 12)[0]) for at, body in features]
    check(phases[:3] == [(size, 50), (size + len(old_p), 100), (size + 2 * len(old_p), 2)] and
          len(phases) == 3, 'neskar: P rewritten in place, coda appended: %s' % phases)
    code, out = run('bantrel', event, 'event.pha', cwd=work)
    with open(os.path.join(work, 'event.pha')) as f:
        lines = f.read().splitlines()
    check(code == 0 and len(lines) == 1 and lines[0][:4] == 'GAP ' and lines[0][5] == 'P' and
          lines[0][36:40] == ' S 2', 'bantrel: one line with P and S: %s\n%s' % (lines, out))


def main():
    global BIN
    parser = argparse.ArgumentParser()
    parser.add_argument('--bin', required=True)
    BIN = os.path.abspath(parser.parse_args().bin)
    tests = [value for name, value in sorted(globals().items()) if name.startswith('test_')]
    for test in tests:
        before = len(failures)
        with tempfile.TemporaryDirectory() as work:
            test(work)
        print('%s: %s' % (test.__name__, 'ok' if len(failures) == before else 'FAILED'))
    print('%d failures' % len(failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
