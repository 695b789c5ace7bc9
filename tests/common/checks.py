"""Shared test helper for the script tests that note each failed condition and
go on to the next: FAILURES collects what failed, check() and
check_with_detail() note and print one, run_each_in_tmp() runs a module's
test_ functions each in a fresh directory, finish() ends a script that
keeps its cases in one directory, and run_text() runs a program and returns
its exit code and text output; limited_file_size() stands a file-size
limit in for a full disk."""
import resource
import shutil
import signal
import subprocess
import tempfile

FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL:", what)


def check_with_detail(condition, what, detail=''):
    if not condition:
        FAILURES.append('%s %s' % (what, detail))
        print('FAIL:', what, detail)


def run_each_in_tmp(namespace):
    """Runs every test_ function of namespace (a module's globals()) in
    name order, each given a new temporary directory; prints the count and
    returns the exit code of the script."""
    tests = [value for name, value in sorted(namespace.items()) if name.startswith('test_')]
    for test in tests:
        with tempfile.TemporaryDirectory() as tmp:
            test(tmp)
    print('%d tests, %d failures' % (len(tests), len(FAILURES)))
    return 1 if FAILURES else 0


def finish(root, what):
    """Ends a script test whose cases lie under root: after failures prints
    their count and returns 1, root kept for a look; else removes root,
    prints that all what checks passed and returns 0."""
    if FAILURES:
        print('%d failure(s)' % len(FAILURES))
        return 1
    shutil.rmtree(root)
    print('all %s checks passed' % what)
    return 0


def run_text(binary, *args, cwd, timeout=60):
    """Runs binary with args in cwd; returns (exit code, standard output as text)."""
    done = subprocess.run([binary, *args], cwd=cwd, capture_output=True,
                          text=True, timeout=timeout)
    return done.returncode, done.stdout


def limited_file_size(limit):
    """A preexec function: files may grow to limit bytes, and a write past
    it fails with EFBIG instead of raising SIGXFSZ, as on a full disk."""
    def apply():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return apply
