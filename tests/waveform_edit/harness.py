"""Running the built programs from the waveform-editing tests."""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
import bin_unittest  # noqa: E402

BIN = None


def main():
    """Takes --bin from the command line, then runs the unittest cases."""
    bin_unittest.main(sys.modules[__name__])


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
    bin_unittest.refuse_sanitizer_report(program, args, result.err)
    return result


def sanitized(program):
    """True when program was built with the address sanitizer, under which a
    run of tens of thousands of records takes many minutes."""
    with open(os.path.join(BIN, program), 'rb') as stream:
        return b'__asan_init' in stream.read()


class TempDirCase(unittest.TestCase):
    """A test case with its own scratch directory, self.dir."""

    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory()
        self.dir = self._tmp.name

    def tearDown(self):
        self._tmp.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)
