"""Programs given an input of another kind than theirs (a plot metafile or a
SUDS file where the other is read, a text, a directory, an empty metafile)
beside files of the user's that the run would write: each ends with exit
code 1 and an ERROR naming the input, and the directory is as it was, no
file created, emptied or changed. The same runs on a good input do write
there, so the comparison is no empty one. Covered: the converters out of
SUDS, the two drawing programs through a hardcopy command that writes a
file, and the four metafile drivers. Fixtures: Python's struct module
(common/suds_writer.py and the metafile records below).
"""
import argparse
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
from suds_writer import (descrip_trace, feature, long_station_id, samples,  # noqa: E402
                         station_comp, station_id, structure)

BEGIN = 1055772309.5
SID = station_id('XX', 'ABC', 'Z')
LONG_ID = long_station_id('XX', 'ABC', 'HHZ')
VALUES = [int(800 * math.sin(k / 7.0)) for k in range(400)]
SUDS = (structure(5, station_comp(SID, 38.7, -9.1, 112.0, LONG_ID)) +
        structure(7, descrip_trace(SID, BEGIN, 'l', len(VALUES), 100.0, float(min(VALUES)),
                                   float(max(VALUES)), LONG_ID), samples('l', VALUES)) +
        structure(10, feature(SID, 50, 'i', 'c', BEGIN + 2.0, -2147472000, LONG_ID)))
VXG = (struct.pack('<h4f', 32000, 0.0, 0.0, 10.0, 8.0) + struct.pack('<hhhh', 32001, 7, 32002, 0) +
       struct.pack('<hff', 3, 1.0, 1.0) + struct.pack('<hff', 2, 9.0, 7.0) +
       struct.pack('<h', -32767))
TEXT = b'%!PS-Adobe-3.0\n%%Pages: 1\nshowpage\n'

# The user's files beside the input, each with its own bytes.
USER_FILES = ['out.txt', 'out.pha', 'in.gse', 'keep.ps', 'keep.pcl', 'keep.hpgl', 'keep.wmf']
QUORVEL_INI = ('[KORVEN]\nHARDCOPY=I\n[2.X_VEXIL]\nHARDCOPY={bin}/nivaro /T0 /P{work}/keep.ps\n'
               'TEMPDIR={work}\nPLOTQUEUE={work}\n')

# program: arguments ({in} is the input), the kind it reads.
PROGRAMS = {
    'tovask': (['{in}', 'out.txt'], 'suds'),
    'bantrel': (['{in}', 'out.pha'], 'suds'),
    'pelaro': (['{in}'], 'suds'),
    'gorval': (['{in}'], 'suds'),
    'korven': (['{in}', 'ABC:HHZ', '/P3', '/B50'], 'suds'),
    'rotavel': (['{in}', 'ABC', '/P3', '/L2', '/T2'], 'suds'),
    'nivaro': (['/Pkeep.ps', '/T0', '{in}'], 'vxg'),
    'zantel': (['/Pkeep.pcl', '/T0', '{in}'], 'vxg'),
    'mirtano': (['/Pkeep.hpgl', '/T0', '{in}'], 'vxg'),
    'wendro': (['{in}', 'keep.wmf'], 'vxg'),
}
GOOD = {'suds': SUDS, 'vxg': VXG}
# Inputs of another kind for each kind read (None: a directory).
WRONG = {
    'suds': [('a plot metafile', VXG), ('a text', TEXT), ('a directory', None),
             ('a text shorter than one tag', b'hello\n')],
    'vxg': [('a SUDS file', SUDS), ('a text', TEXT), ('a directory', None),
            ('an empty file', b'')],
}


def snapshot(work):
    """Every entry of the directory with its bytes (None for a directory)."""
    found = {}
    for root, dirs, files in os.walk(work):
        for name in dirs + files:
            path = os.path.join(root, name)
            if os.path.isdir(path):
                found[path] = None
            else:
                with open(path, 'rb') as f:
                    found[path] = f.read()
    return found


def run(binary, program, args, data, work):
    """Runs program on an input holding data (None: a directory) among the
    user's files. Returns (result, directory before, directory after)."""
    os.makedirs(work)
    for name in USER_FILES:
        with open(os.path.join(work, name), 'wb') as f:
            f.write(b'the user\'s own ' + name.encode() + b'\n')
    with open(os.path.join(work, 'quorvel.ini'), 'w') as f:
        f.write(QUORVEL_INI.format(bin=binary, work=work))
    source = os.path.join(work, 'in.dat')
    if data is None:
        os.mkdir(source)
    else:
        with open(source, 'wb') as f:
            f.write(data)
    before = snapshot(work)
    env = dict(os.environ, SUDS_ETC=work)
    env.pop('DISPLAY', None)
    result = subprocess.run([os.path.join(binary, program)] +
                            [a.replace('{in}', 'in.dat') for a in args],
                            cwd=work, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                            timeout=60)
    return result, before, snapshot(work)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bin', required=True)
    binary = os.path.abspath(parser.parse_args().bin)
    root = tempfile.mkdtemp(prefix='wrong-kind-', dir=os.getcwd())
    failures = []
    for program, (args, kind) in PROGRAMS.items():
        result, before, after = run(binary, program, args, GOOD[kind],
                                    os.path.join(root, program + '-good'))
        if result.returncode != 0 or after == before:
            failures.append('%s on a good input: exit %d, %s' % (
                program, result.returncode, 'nothing written' if after == before else 'written'))
        for index, (what, data) in enumerate(WRONG[kind]):
            work = os.path.join(root, '%s-%d' % (program, index))
            result, before, after = run(binary, program, args, data, work)
            said = result.stdout + result.stderr
            problems = []
            if result.returncode != 1:
                problems.append('exit %d' % result.returncode)
            if b'ERROR' not in said or b'in.dat' not in said:
                problems.append('no ERROR naming the input: %r' % said[-200:])
            changed = sorted(os.path.relpath(p, work) for p in set(before) | set(after)
                             if before.get(p, 0) != after.get(p, 0))
            if changed:
                problems.append('touched %s' % ', '.join(changed))
            if problems:
                failures.append('%s on %s: %s' % (program, what, '; '.join(problems)))
    for failure in failures:
        print('FAIL:', failure)
    print('%d programs, %d failures' % (len(PROGRAMS), len(failures)))
    if not failures:
        shutil.rmtree(root, ignore_errors=True)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
