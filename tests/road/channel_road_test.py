"""The road that real three-component recordings take: Mini-SEED records of
HHZ, HHN and HHE of one station (one StationIdentifier for all three, as
MORIVAN writes them) through MORIVAN, joined into one file by KELTRA, then
exported by PELARO and GORVAL and cut in two and joined again by FELDRIN.
One channel cut at 60 s into two Mini-SEED pieces that share their boundary
sample, or both lack it, goes through MORIVAN and FELDRIN back into one
trace that matches the original sample for sample.
Every channel must come through on its own, sample for sample: the MAT files
are read by scipy.io.loadmat, the DAT2 blocks by the CM6 decoder of the
GORVAL tests, the SUDS files by the struct reader of tests/pelaro. The same
for stations ARC01 and ARC02, whose StationIdentifiers both say ARC0.

The Mini-SEED records (4096 bytes, and 512 as most recorders write them)
are packed with struct by the MORIVAN tests' writer (Steim-1 written from
the format's definition) and, when libmseed's fixture tool was built, read
back by libmseed first, so the road starts from records the field's own
library accepts.
"""
import argparse
import os
import subprocess
import sys
import tempfile

import numpy as np
import scipy.io

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'pelaro'))
import suds_fixture as sf  # noqa: E402
sys.path.insert(0, os.path.join(HERE, '..', 'gorval'))
from gorval_test import decode_block, gse_checksum, read_blocks  # noqa: E402
from export_road_test import keltra  # noqa: E402
sys.path.insert(0, os.path.join(HERE, '..', 'morivan'))
import mseed_writer  # noqa: E402
sys.path.insert(0, os.path.join(HERE, '..', 'common'))
from checks import FAILURES as failures, check, run_text as run  # noqa: E402

RATE = 100
T0 = mseed_writer.ticks_of(2003, 6, 15, 14, 30)   # the records' start, in ticks
SECONDS = 20


def seed_records(network, station, channel, samples, record_length, first=0):
    """Mini-SEED records of one channel whose first sample is sample number
    first after T0, sequence numbers from 1, each with a Blockette 1000
    giving its length."""
    records, done, sequence = b'', 0, 1
    while done < len(samples):
        data, count = mseed_writer.record(
            samples[done:], samples[done - 1] if done else samples[0], sequence=sequence,
            start_ticks=T0 + (first + done) * (10000 // RATE), length=record_length,
            network=network,
            station=station, channel=channel, rate=(RATE, 1))
        records += data
        done += count
        sequence += 1
    return records


def walk(seed, count):
    return mseed_writer.random_walk(seed, count, widths=(100, 30000, 5000000))


def check_libmseed(fixture, path, samples):
    if not fixture:
        return
    dump = subprocess.run([fixture, 'dump', path], capture_output=True, text=True)
    lines = dump.stdout.splitlines()
    read = [int(v) for line in lines[1::2] for v in line.split()]
    check(dump.returncode == 0 and read == samples, 'libmseed reads %s back' % path)


def traces_of(path):
    """(long station, long component) -> samples of each DescripTrace."""
    traces = {}
    for struct_type, body, data in sf.read(path):
        if struct_type == 7:
            key = (body[72:88].split(b'\0')[0].decode(), body[88:96].split(b'\0')[0].decode())
            check(key not in traces, '%s: two traces of %s' % (path, key))
            traces[key] = sf.unpack_samples(chr(body[22]), data)
    return traces


def run_road(binary_dir, fixture, work, channels, record_length):
    """channels: [(station, channel, samples)] of network XX."""
    os.mkdir(os.path.join(work, 'events'))
    for station, channel, samples in channels:
        seed = os.path.join(work, '%s.%s.mseed' % (station, channel))
        with open(seed, 'wb') as out:
            out.write(seed_records('XX', station, channel, samples, record_length))
        check_libmseed(fixture, seed, samples)
        code, out = run(os.path.join(binary_dir, 'morivan'), seed, 'events', cwd=work)
        check(code == 0, 'morivan %s: exit %d\n%s' % (seed, code, out))
    events = sorted(os.path.join('events', name) for name in os.listdir(os.path.join(work, 'events'))
                    if not name.upper().endswith('.LOG'))
    check(len(events) == len(channels), 'morivan wrote %s' % events)

    code, out = keltra(binary_dir, '/N', *events, 'joined.sud', cwd=work)
    check(code == 0, 'keltra: exit %d\n%s' % (code, out))
    wanted = {(station, channel): samples for station, channel, samples in channels}
    check(traces_of(os.path.join(work, 'joined.sud')) == wanted,
          'keltra: the joined file holds every channel')

    code, out = run(os.path.join(binary_dir, 'pelaro'), 'joined.sud', cwd=work)
    check(code == 0 and 'WARNING' not in out, 'pelaro: exit %d\n%s' % (code, out))
    for (station, channel), samples in wanted.items():
        name = os.path.join(work, '030615143000-%s-%s.mat' % (station, channel))
        variables = scipy.io.loadmat(name) if os.path.exists(name) else {}
        matrix = variables.get('%s_%s' % (station, channel))
        check(matrix is not None and np.array_equal(matrix[:, 0], samples),
              'pelaro: %s %s comes back sample for sample' % (station, channel))

    code, out = run(os.path.join(binary_dir, 'gorval'), 'joined.sud', cwd=work)
    check(code == 0 and 'WARNING' not in out, 'gorval: exit %d\n%s' % (code, out))
    path = os.path.join(work, 'joined.gse')
    blocks = read_blocks(path) if os.path.exists(path) else []
    exported = {}
    for block in blocks:
        samples, checksum = decode_block(block)
        check(checksum == gse_checksum(samples), 'gorval: checksum of ' + block[0])
        exported[(block[0][29:34].strip(), block[0][35:38].strip())] = samples
    check(exported == wanted, 'gorval: WID2 blocks %s' % sorted(exported))

    # Cut the joined file in two halves and join them again.
    half = SECONDS // 2
    code, out = keltra(binary_dir, '/N', '/I06/15/03,14:30:00', '/L%d' % half,
                       'joined.sud', 'first.sud', cwd=work)
    check(code == 0, 'keltra first half: exit %d\n%s' % (code, out))
    code, out = keltra(binary_dir, '/N', '/I06/15/03,14:30:%02d' % half, '/L%d' % half,
                       'joined.sud', 'second.sud', cwd=work)
    check(code == 0, 'keltra second half: exit %d\n%s' % (code, out))
    done = subprocess.run([os.path.join(binary_dir, 'feldrin'), 'first.sud', 'second.sud',
                           'rejoined.sud'], cwd=work, capture_output=True, text=True, timeout=60)
    check(done.returncode == 0 and 'WARNING' not in done.stderr,
          'feldrin: exit %d\n%s' % (done.returncode, done.stderr))
    rejoined = traces_of(os.path.join(work, 'rejoined.sud'))
    check(rejoined == {key: samples[:SECONDS * RATE] for key, samples in wanted.items()},
          'feldrin: every channel joined sample for sample, got %s' %
          {key: len(samples) for key, samples in rejoined.items()})


def morivan_piece(binary_dir, work, name, samples, first):
    """Converts samples (from sample number first on) of ABC HHZ through
    MORIVAN into a directory of its own; returns the SUDS file it wrote."""
    folder = os.path.join(work, name)
    os.mkdir(folder)
    seed = os.path.join(work, name + '.mseed')
    with open(seed, 'wb') as out:
        out.write(seed_records('XX', 'ABC', 'HHZ', samples, 512, first))
    code, out = run(os.path.join(binary_dir, 'morivan'), seed, folder, cwd=work)
    check(code == 0, 'morivan %s: exit %d\n%s' % (seed, code, out))
    events = [name for name in os.listdir(folder) if not name.upper().endswith('.LOG')]
    check(len(events) == 1, 'morivan wrote %s' % events)
    return os.path.join(folder, events[0]) if events else seed


def run_cut_road(binary_dir, work, shared):
    """Two minutes of one channel cut at 60 s, with the boundary sample in
    both pieces (shared) or in neither: each piece through MORIVAN, then
    FELDRIN, which must drop or pad exactly that one sample."""
    original = walk(11, 120 * RATE)
    cut = 60 * RATE
    if shared:
        first, second, report = original[:cut + 1], original[cut:], '0.01 second overlap'
        joined_expected = original
    else:
        first, second, report = original[:cut], original[cut + 1:], '0.01 second padding'
        joined_expected = original[:cut] + [0] + original[cut + 1:]
    piece1 = morivan_piece(binary_dir, work, 'first', first, 0)
    piece2 = morivan_piece(binary_dir, work, 'second', second, len(original) - len(second))
    done = subprocess.run([os.path.join(binary_dir, 'feldrin'), piece1, piece2, 'joined.sud'],
                          cwd=work, capture_output=True, text=True, timeout=60)
    check(done.returncode == 0 and 'WARNING' not in done.stderr and report in done.stderr,
          'feldrin: exit %d\n%s' % (done.returncode, done.stderr))
    joined = traces_of(os.path.join(work, 'joined.sud')).get(('ABC', 'HHZ'), [])
    wrong = [i for i, (a, b) in enumerate(zip(joined, joined_expected)) if a != b]
    check(len(joined) == len(joined_expected) and not wrong,
          'feldrin: %d samples joined, %d expected, %d differ from the original, first at %s'
          % (len(joined), len(joined_expected), len(wrong), wrong[:1]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bin', required=True)
    parser.add_argument('--fixture', default='')
    args = parser.parse_args()
    count = SECONDS * RATE + 1      # KELTRA's window ends on the last sample
    # The 512-byte records are what most recorders write.
    roads = {
        'three components': (4096, [('ABC', c, walk(i, count))
                                    for i, c in enumerate(['HHZ', 'HHN', 'HHE'])]),
        'two stations cut to one name': (512, [('ARC01', 'HHZ', walk(7, count)),
                                               ('ARC02', 'HHZ', walk(8, count))]),
    }
    for name, (record_length, channels) in roads.items():
        before = len(failures)
        with tempfile.TemporaryDirectory() as work:
            run_road(args.bin, args.fixture, work, channels, record_length)
        print('%s: %s' % (name, 'ok' if len(failures) == before else 'FAILED'))
    for name, shared in [('cut at 60 s, one sample shared', True),
                         ('cut at 60 s, one sample missing', False)]:
        before = len(failures)
        with tempfile.TemporaryDirectory() as work:
            run_cut_road(args.bin, work, shared)
        print('%s: %s' % (name, 'ok' if len(failures) == before else 'FAILED'))
    print('%d failures' % len(failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
