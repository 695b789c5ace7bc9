"""NESKAR writing into its input with others about: a save that fails on a
full disk (a file-size limit stands for it) puts the file back byte for
byte, and the next run gives a file that the independent walker and TOVASK
read whole; a file ending in a fragment is not appended to; a file another
run holds is refused, and runs side by side never double a pick; picks keep
the station name bytes of their trace."""
import argparse
import os
import struct
import subprocess
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
import fcntl  # noqa: E402
import picker_reference as ref  # noqa: E402
import test_neskar as base  # noqa: E402
from suds_walk import walk  # noqa: E402
from suds_writer import feature, long_station_id, station_id, structure  # noqa: E402
from checks import check_with_detail as check, limited_file_size, run_each_in_tmp  # noqa: E402

BIN = ''


def make_etc(tmp):
    etc = os.path.join(tmp, 'etc')
    os.mkdir(etc)
    return etc


def run_limited(path, etc, limit):
    """NESKAR on path with files limited to limit bytes, as on a full disk."""
    env = dict((k, v) for k, v in os.environ.items() if k != 'DISPLAY')
    env['SUDS_ETC'] = etc
    done = subprocess.run([os.path.join(BIN, 'neskar'), path], capture_output=True, timeout=60,
                          env=env, stdin=subprocess.DEVNULL, preexec_fn=limited_file_size(limit))
    return done.returncode, done.stdout.decode('latin-1')


def tovask_reads_whole(path):
    done = subprocess.run([os.path.join(BIN, 'tovask'), path], capture_output=True, timeout=60,
                          stdin=subprocess.DEVNULL)
    text = (done.stdout + done.stderr).decode('latin-1')
    return done.returncode == 0 and 'ERROR' not in text, text


def test_full_disk_puts_the_file_back(tmp):
    """The P pick rewrites a Feature in place, the coda end is appended; the
    disk fills part-way into the append, at once, or at the close. The run
    fails with the write error, and the file is as it was, the rewritten
    Feature too. The next run, with room, saves its picks into a file that
    reads whole."""
    pieces, _, _ = base.build_rewrite_fixture()
    original = b''.join(pieces)
    etc = make_etc(tmp)
    path = os.path.join(tmp, 'full.sud')
    for room in (20, 0, 91):
        base.write(path, original)
        code, out = run_limited(path, etc, len(original) + room)
        check(code == 1 and 'File too large' in out and base.read(path) == original,
              'full disk, %d bytes of room: file put back' % room, out)
    code, out, err = base.run(path, etc=etc)
    after = base.read(path)
    try:
        structures = walk(after)
    except ValueError as fault:
        structures = []
        check(False, 'after the full disk: the file walks whole', str(fault))
    whole, text = tovask_reads_whole(path)
    check(code == 0 and len(base.features(structures, len(original))) == 1 and whole,
          'after the full disk: the next run appends the coda end once, TOVASK reads it',
          out + err + text[-300:])


def test_fragment_not_appended_to(tmp):
    """A file that ends in part of a structure (a tag and part of a body, or
    a data block cut short after the trace) gets the ERROR naming it once
    picks are to be saved, and is left byte for byte; readers would never
    reach picks appended after it."""
    etc = make_etc(tmp)
    trace = base.trace_structures('FRAG', ref.burst_trace(400))
    cut_comment = struct.pack('<cchii', b'S', b'6', 20, 8, 40) + bytes(8) + b'cut'
    for what, tail in (('tag and part of a body', struct.pack('<cchii', b'S', b'6', 10, 80, 0) +
                        bytes(8)),
                       ('data block cut short', cut_comment)):
        path = os.path.join(tmp, 'fragment.sud')
        image = trace + tail
        base.write(path, image)
        code, out, err = base.run(path, etc=etc)
        check(code == 1 and
              out.endswith('Saving phase data...\n\nERROR: File ends in a structure cut short: '
                           '%s\n' % path) and base.read(path) == image,
              'fragment: %s' % what, out + err)


def test_file_held_by_another_run(tmp):
    """While another run holds the file, NESKAR is refused with the ERROR
    naming it and leaves the file alone; once it is free, it picks."""
    etc = make_etc(tmp)
    path = os.path.join(tmp, 'held.sud')
    image = base.trace_structures('HELD', ref.burst_trace(400))
    base.write(path, image)
    with open(path, 'rb') as holder:
        fcntl.flock(holder, fcntl.LOCK_EX)
        code, out, err = base.run(path, etc=etc)
    check(code == 1 and out.endswith('\nERROR: File in use by another program: %s\n' % path) and
          base.read(path) == image, 'held file refused', out + err)
    code, out, err = base.run(path, etc=etc)
    check(code == 0 and len(base.read(path)) > len(image), 'freed file picked', out + err)


def test_runs_side_by_side_never_double(tmp):
    """Two runs started together on one file of eight pickable traces, twenty
    rounds (the race is lost now and then, not every time): every round the
    file holds one P and one coda Feature per trace, as one run leaves it; a
    run that meets the other's hold is refused."""
    etc = make_etc(tmp)
    path = os.path.join(tmp, 'twice.sud')
    image = b''.join(base.trace_structures('TW%d' % i, ref.burst_trace(400)) for i in range(8))
    env = dict((k, v) for k, v in os.environ.items() if k != 'DISPLAY')
    env['SUDS_ETC'] = etc
    for round_number in range(20):
        base.write(path, image)
        start = threading.Barrier(2)
        codes = []

        def one_run():
            start.wait()
            done = subprocess.run([os.path.join(BIN, 'neskar'), path], capture_output=True,
                                  timeout=60, env=env, stdin=subprocess.DEVNULL)
            codes.append((done.returncode, done.stdout.decode('latin-1')))
        runs = [threading.Thread(target=one_run) for _ in range(2)]
        for run in runs:
            run.start()
        for run in runs:
            run.join()
        count = len(base.features(walk(base.read(path))))
        refused = [out for code, out in codes if code != 0]
        check(count == 16 and len(refused) < 2 and
              all('ERROR: File in use by another program: %s\n' % path in out for out in refused),
              'round %d: %d Features' % (round_number, count), codes)


def test_picks_under_the_trace_name(tmp):
    """Names compare without trailing blanks, but a pick is written under the
    station name bytes of its trace: "AB  " picks are "AB  ", new ones and
    one rewritten in place that stood under "AB"; the S pick is untouched."""
    etc = make_etc(tmp)
    path = os.path.join(tmp, 'blanks.sud')
    values = ref.burst_trace(400)
    padded = bytearray(station_id('XX', 'AB', 'Z'))
    padded[4:9] = b'AB  \0'
    trace = bytearray(base.trace_structures('AB', values))
    # Both structures of the trace hold the padded name.
    for position, _, _, _ in walk(bytes(trace)):
        trace[position + 12:position + 24] = padded
    s_pick = structure(10, feature(bytes(padded), 100, 'i', 'u', base.BEGIN + 15.0, 789,
                                   long_station_id()))
    for what, old in (('new picks', b''),
                      ('P rewritten in place', structure(
                          10, feature(station_id('XX', 'AB', 'Z'), 50, 'e', 'd',
                                      base.BEGIN + 3.0, 456, long_station_id())))):
        image = bytes(trace) + s_pick + old
        base.write(path, image)
        code, out, err = base.run(path, etc=etc)
        picks = base.features(walk(base.read(path)))
        names = [body[4:9] for _, _, body, _ in picks]
        check(code == 0 and len(picks) == 3 and names == [b'AB  \0'] * 3,
              'trace "AB  ": %s' % what, names)


def main():
    global BIN
    parser = argparse.ArgumentParser()
    parser.add_argument('--bin', required=True)
    BIN = parser.parse_args().bin
    base.BIN = BIN
    return run_each_in_tmp(globals())


if __name__ == '__main__':
    sys.exit(main())
