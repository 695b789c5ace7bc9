"""Running the built programs from the waveform-editing tests."""
import argparse
import os
import subprocess
import sys
import tempfile
import unittest

BIN = None


def main():
    """Takes --bin from the command line, then runs the unittest cases."""
    global BIN
    parser = argparse.ArgumentParser()
    parser.add_argument('--bin', required=True)
    args, rest = parser.parse_known_args()
    BIN = args.bin
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


class Result:
    def __init__(self, completed):
        self.code = completed.returncode
        self.out = completed.stdout.decode('latin-1')
        self.err = completed.stderr.decode('latin-1')


def run(program, args, stdin=b'', cwd=None):
    """Runs program with args; stdin bytes answer its questions."""
    completed = subprocess.run([os.path.join(BIN, program)] + list(args), input=stdin,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=cwd,
                               timeout=60)
    result = Result(completed)
    # A sanitizer report must fail the test even where exit code 1 is expected.
    for mark in ('Sanitizer', 'runtime error:'):
        if mark in result.err:
            raise AssertionError('%s %s: %s' % (program, ' '.join(args), result.err))
    return result


class TempDirCase(unittest.TestCase):
    """A test case with its own scratch directory, self.dir."""

    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory()
        self.dir = self._tmp.name

    def tearDown(self):
        self._tmp.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)
