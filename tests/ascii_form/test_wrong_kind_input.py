"""TOVASK and BRELIN given an input of the wrong kind (the two names swapped,
a plot metafile, a program): refused before the output is created or
emptied, with a message that names the input in the case it was written.
Inputs of the right kind, also read through a pipe, convert as before.
Fixtures come from the independent writer (common/suds_writer.py, Python's
struct module)."""
import argparse
import os
import resource
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
import fixtures  # noqa: E402
from checks import check_with_detail as check, run_each_in_tmp  # noqa: E402

BIN = ''

# A plot metafile: window, one pen move and draw, end of plot.
METAFILE = (struct.pack('<hffff', 32000, 0.0, 0.0, 10.0, 8.0) + struct.pack('<hff', 3, 1.0, 1.0) +
            struct.pack('<hff', 2, 5.0, 5.0) + struct.pack('<h', -32767))


def run(program, *args, cwd=None, stdin=None):
    return subprocess.run([os.path.join(BIN, program)] + list(args), cwd=cwd, input=stdin,
                          capture_output=True, timeout=60)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def test_tovask_leaves_the_output_of_a_swapped_pair(tmp):
    text = fixtures.EXAMPLE_TEXT.encode()
    write(os.path.join(tmp, 'MixedCase', 'SubDir', 'Example.TXT'), text)
    sud = os.path.join(tmp, 'ev.sud')
    write(sud, fixtures.example_file())
    result = run('tovask', 'MixedCase/SubDir/Example.TXT', 'ev.sud', cwd=tmp)
    check(result.returncode == 1 and
          b'\nERROR: File out of sync: MixedCase/SubDir/Example.TXT\n'
          b'       May not be a SUDS file.\n' in result.stderr,
          'tovask names the text input as written', result.stderr)
    check(read(sud) == fixtures.example_file(), 'tovask leaves the SUDS file named as output')

    new_output = os.path.join(tmp, 'never.txt')
    result = run('tovask', os.path.join(tmp, 'MixedCase', 'SubDir', 'Example.TXT'), new_output)
    check(result.returncode == 1 and not os.path.exists(new_output),
          'tovask creates no output for a bad input', result.stderr)

    # An empty SUDS file is still one: its output holds the header alone.
    empty = os.path.join(tmp, 'empty.sud')
    write(empty, b'')
    out = os.path.join(tmp, 'empty.txt')
    result = run('tovask', empty, out)
    check(result.returncode == 0 and read(out).decode().count('\n') == 6 and
          read(out).startswith(b';TOVASK - Win32 Version 2.90\n'), 'tovask empty input',
          result.stderr)


def test_brelin_refuses_what_is_no_ascii_form(tmp):
    text = fixtures.EXAMPLE_TEXT.encode()
    cases = [
        ('a SUDS file', fixtures.example_file(), 1),
        ('a plot metafile', METAFILE, 1),
        ('a program', read(os.path.join(BIN, 'brelin')), 1),
        ('prose before the structures', b'\n;fine\nA letter, not a form\n' + text, 3),
        ('blank lines before binary bytes', b'\n \t\n\r\n' + METAFILE, 4),
    ]
    for name, data, line in cases:
        source = os.path.join(tmp, 'Input.Dat')
        write(source, data)
        target = os.path.join(tmp, 'Example.txt')
        write(target, text)
        for switches in ([], ['/X']):
            result = run('brelin', *(switches + [source, target]))
            check(result.returncode == 1 and
                  ('\nERROR: input file is not a SUDS ASCII file: %s, line: %d\n'
                   % (source, line)).encode() in result.stderr and
                  read(target) == text, 'brelin %s %s' % (switches, name), result.stderr)
        missing = os.path.join(tmp, 'never.sud')
        result = run('brelin', source, missing)
        check(result.returncode == 1 and not os.path.exists(missing),
              'brelin creates no output from %s' % name, result.stderr)


def test_brelin_takes_what_the_form_may_begin_with(tmp):
    """Comments and blank lines only, the writer's note on an unknown first
    structure, and an input read through a pipe convert as before."""
    sud = os.path.join(tmp, 'out.sud')
    txt = os.path.join(tmp, 'in.txt')
    write(txt, b'\n;one\n  \n;two\n;three')
    result = run('brelin', txt, sud)
    structures = fixtures.split_structures(read(sud))
    check(result.returncode == 0 and [t for t, _ in structures] == [20, 20, 20] and
          structures[1][1][20:] == b'one\n' and structures[2][1][20:] == b'two\nthree',
          'comments only', result.stderr)

    odd = struct.pack('<cchii', b'S', b'6', 40, 4, 0) + b'\1\2\3\4'
    source = os.path.join(tmp, 'odd.sud')
    write(source, odd + fixtures.example_file())
    ascii_form = run('tovask', source).stdout.split(b'\n\n', 1)[1]
    check(ascii_form.startswith(b'\n;Unrecognized struct type: 40, with data length: 0\n:\n$ 7'),
          'the form begins with the unknown-type note', ascii_form[:80])
    write(txt, ascii_form)
    result = run('brelin', '/X', txt, sud)
    check(result.returncode == 0 and read(sud) == fixtures.example_file(),
          'unknown first structure', result.stderr)

    # TOVASK without an output name writes its banner ahead of the form on
    # the standard output; that output, redirected to a file or piped,
    # converts back.
    write(source, fixtures.example_file())
    redirected = run('tovask', source).stdout
    check(redirected.startswith(b'TOVASK - Win32 Version 2.90\n\n\n$ 7 '),
          'tovask writes its banner ahead of the form', redirected[:40])
    write(txt, redirected)
    for name, args, stdin in (('redirected', [txt], None), ('piped', ['/dev/stdin'], redirected)):
        result = run('brelin', '/X', *args, sud, stdin=stdin)
        check(result.returncode == 0 and read(sud) == fixtures.example_file(),
              'tovask standard output %s' % name, result.stderr)

    # A pipe cannot be read twice: the lines read by the check are kept.
    text = b';a comment\n\n' + fixtures.EXAMPLE_TEXT.encode()
    write(txt, text)
    result = run('brelin', txt, sud)
    from_file = fixtures.split_structures(read(sud))[1:]
    piped = os.path.join(tmp, 'piped.sud')
    result = run('brelin', '/dev/stdin', piped, stdin=text)
    check(result.returncode == 0 and fixtures.split_structures(read(piped))[1:] == from_file and
          [t for t, _ in from_file] == [20, 7], 'input through a pipe', result.stderr)


def sanitized():
    """True when the programs were built with the address sanitizer, which
    cannot run under a limit of the address space."""
    return b'__asan_init' in read(os.path.join(BIN, 'brelin'))


def test_brelin_read_ahead_costs_its_bytes(tmp):
    """The lines read ahead before the first structure are held in memory in
    proportion to their bytes: millions of line ends convert within a few
    tens of MB (they once took 157 bytes a line, 1.56 GB for 10 MB)."""
    limit = 64 << 20

    def limit_memory():
        if not sanitized():
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

    def convert(name, data):
        source, target = os.path.join(tmp, name + '.txt'), os.path.join(tmp, name + '.sud')
        write(source, data)
        result = subprocess.run([os.path.join(BIN, 'brelin'), source, target],
                                capture_output=True, timeout=120, preexec_fn=limit_memory)
        structures = fixtures.split_structures(read(target)) if os.path.exists(target) else []
        return result, structures

    result, structures = convert('ends', b'\n' * 4000000)
    check(result.returncode == 0 and [t for t, _ in structures] == [20],
          '4 MB of line ends: the conversion Comment alone', result.stderr[-200:])
    text = fixtures.EXAMPLE_TEXT.encode()
    _, plain = convert('plain', text)
    result, structures = convert('blank', b'\n' * 10000000 + text)
    check(result.returncode == 0 and structures[1:] == plain[1:] and
          [t for t, _ in plain] == [20, 7],
          '10 MB of blank lines ahead of the form', result.stderr[-200:])


def main():
    global BIN
    parser = argparse.ArgumentParser()
    parser.add_argument('--bin', required=True)
    BIN = parser.parse_args().bin
    return run_each_in_tmp(globals())


if __name__ == '__main__':
    sys.exit(main())
