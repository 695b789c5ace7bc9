"""Shared test helper for the unittest-based program tests: takes --bin (the
folder of the built programs) from the command line and runs the script's
test cases, and fails a run whose standard error holds a sanitizer report."""
import argparse
import sys
import unittest


def main(harness):
    """Takes --bin from the command line into harness.BIN, then runs the
    unittest cases of the script that was started."""
    parser = argparse.ArgumentParser()
    parser.add_argument('--bin', required=True)
    args, rest = parser.parse_known_args()
    harness.BIN = args.bin
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


def refuse_sanitizer_report(program, args, err):
    """A sanitizer report fails the test even where exit code 1 is expected."""
    for mark in ('Sanitizer', 'runtime error:'):
        if mark in err:
            raise AssertionError('%s %s: %s' % (program, ' '.join(args), err))
