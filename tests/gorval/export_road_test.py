"""The road from KELTRA to the exporters: a file whose middle channel lies an
hour before the window is trimmed by KELTRA, which keeps that channel's
StationComp and drops its trace; PELARO and GORVAL must then skip that one
channel with a warning and export the others. The trimmed file is taken
apart by the independent struct reader (tests/pelaro/suds_fixture.py); the
MAT files are loaded with scipy.io.loadmat and the DAT2 blocks decoded by
the CM6 decoder of gorval_test.py, and both must give back its samples.
"""
import argparse
import calendar
import os
import subprocess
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

T0 = calendar.timegm((2003, 6, 16, 10, 0, 0))
# Window 10:01:00 to 10:02:00, given to KELTRA as /I and /L.
WINDOW = ['/I06/16/03,10:01:00', '/L60']
WINDOW_TEXT = '030616100100'

# station, component, channel, data type, start, rate, samples, azimuth;
# OUT ends at 09:00:10, far before the window: no rounding can keep it.
CHANNELS = [
    ('AAA', 'z', 1, 'i', T0, 10.0, [(7 * n) % 2001 - 1000 for n in range(1800)], 90),
    ('OUT', 'n', 2, 'l', T0 - 3600, 10.0, list(range(100)), 0),
    ('CCC', 'e', 3, 'l', T0 + 30, 20.0, [n * 65537 - 10 ** 8 for n in range(3000)], 270),
]


def keltra(binary_dir, *args, cwd):
    done = subprocess.run([os.path.join(binary_dir, 'keltra'), *args], cwd=cwd,
                          stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          timeout=60)
    return done.returncode, done.stdout + done.stderr


def trimmed_traces(path):
    """Station -> samples of each DescripTrace in KELTRA's output, and the
    stations of its StationComps."""
    traces, comps = {}, []
    for struct_type, body, data in sf.read(path):
        station = body[4:9].rstrip(b'\0').decode('latin-1')
        if struct_type == 5:
            comps.append(station)
        elif struct_type == 7:
            traces[station] = sf.unpack_samples(chr(body[22]), data)
    return traces, comps


def test_keltra_then_export(binary_dir, work):
    pieces = []
    for station, component, channel, letter, start, rate, values, azimuth in CHANNELS:
        sid = sf.station_id(station, component=component)
        pieces.append(sf.station_comp(sid, channel=channel, azimuth=azimuth, incidence=0))
        pieces.append(sf.descrip_trace(sid, start, letter, values, rate=rate))
    sf.write(os.path.join(work, 'raw.sud'), *pieces)
    code, out = keltra(binary_dir, '/N', *WINDOW, 'raw.sud', 'cut.sud', cwd=work)
    check(code == 0, 'keltra: exit code %d\n%s' % (code, out))
    check('WARNING: Station OUT, component n, lies outside the window' in out,
          'keltra: no warning of the trace it leaves out\n' + out)
    cut = os.path.join(work, 'cut.sud')
    traces, comps = trimmed_traces(cut)
    # What the exporters meet: OUT's StationComp is kept, its trace is not.
    check(comps == ['AAA', 'OUT', 'CCC'] and sorted(traces) == ['AAA', 'CCC'] and
          all(len(values) > 0 for values in traces.values()),
          'keltra output: StationComps %s, traces %s' % (comps, sorted(traces)))

    code, out = run(os.path.join(binary_dir, 'pelaro'), 'cut.sud', cwd=work)
    check(code == 0, 'pelaro: exit code %d\n%s' % (code, out))
    warning = 'WARNING: station OUT component n has no DescripTrace, channel skipped in: %s' % cut
    check([line for line in out.splitlines() if 'WARNING' in line] == [warning],
          'pelaro: warning\n' + out)
    made = sorted(name for name in os.listdir(work) if name.endswith('.mat'))
    check(made == ['%s-AAA-1.mat' % WINDOW_TEXT, '%s-CCC-3.mat' % WINDOW_TEXT],
          'pelaro: files %s' % made)
    for station, channel in [('AAA', 1), ('CCC', 3)]:
        name = os.path.join(work, '%s-%s-%d.mat' % (WINDOW_TEXT, station, channel))
        if os.path.exists(name) and station in traces:
            matrix = scipy.io.loadmat(name)['%s_%d' % (station, channel)]
            check(np.array_equal(matrix[:, 0], traces[station]),
                  'pelaro: %s samples differ from the trimmed trace' % station)

    code, out = run(os.path.join(binary_dir, 'gorval'), 'cut.sud', cwd=work)
    check(code == 0, 'gorval: exit code %d\n%s' % (code, out))
    check([line for line in out.splitlines() if 'WARNING' in line] == [warning],
          'gorval: warning\n' + out)
    path = os.path.join(work, 'cut.gse')
    blocks = read_blocks(path) if os.path.exists(path) else []
    check([(block[0][29:38], block[0][95:]) for block in blocks] ==
          [('AAA     Z', ' 90.0  0.0'), ('CCC     E', '270.0  0.0')],
          'gorval: WID2 lines %s' % [block[0] for block in blocks])
    for station, block in zip(['AAA', 'CCC'], blocks):
        samples, checksum = decode_block(block)
        check(samples == traces.get(station) and checksum == gse_checksum(samples),
              'gorval: %s samples differ from the trimmed trace' % station)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bin', required=True)
    binary_dir = parser.parse_args().bin
    with tempfile.TemporaryDirectory() as work:
        test_keltra_then_export(binary_dir, work)
    print('%d failures' % len(failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
