"""TOVASK and BRELIN on fixtures from the independent writer: the form's
example byte for byte both ways, the fixed point of every structure type in
the three date forms, switches, usage, standard output, unknown types, the
error paths and the faults mended (same file, full-width texts, long lines,
input ending inside a structure, write errors)."""
import argparse
import os
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
import fixtures  # noqa: E402
from suds_writer import (comment, descrip_trace, long_station_id, moment, samples,  # noqa: E402
                         station_id, structure)
from checks import check_with_detail as check, run_each_in_tmp  # noqa: E402

BIN = ''


def run(program, *args, stdin=None):
    return subprocess.run([os.path.join(BIN, program)] + list(args), input=stdin,
                          capture_output=True, timeout=60)


def write(path, data):
    with open(path, 'wb') as f:
        f.write(data)


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def test_example_both_ways(tmp):
    sud = os.path.join(tmp, 'example.sud')
    txt = os.path.join(tmp, 'example.txt')
    write(txt, fixtures.EXAMPLE_TEXT.encode())
    result = run('brelin', '/X', txt, sud)
    check(result.returncode == 0, 'brelin /X example exit', result.stderr)
    expected = fixtures.example_file()
    check(len(expected) == 132 and expected[:12] == bytes.fromhex('533607006000000018000000'),
          'independent example image')
    check(read(sud) == expected, 'brelin /X example bytes')

    write(sud, expected)
    out = os.path.join(tmp, 'example.out')
    result = run('tovask', '/Q', sud, out)
    check(result.returncode == 0, 'tovask /Q example exit', result.stderr)
    check(read(out) == fixtures.EXAMPLE_TEXT.encode(), 'tovask /Q example text', read(out))
    check(result.stdout == b'TOVASK - Win32 Version 2.90\n\n', 'tovask /Q quiet', result.stdout)


def test_fixed_point(tmp):
    source = fixtures.every_type_file()
    sud = os.path.join(tmp, 'every.sud')
    write(sud, source)
    without_comments = fixtures.drop_comments(source)
    for form in ('DM', 'DJ', 'DU'):
        txt = os.path.join(tmp, 'every_%s.txt' % form)
        result = run('tovask', '/' + form, sud, txt)
        check(result.returncode == 0, 'tovask /%s exit' % form, result.stderr)
        back = os.path.join(tmp, 'back_%s.sud' % form)
        result = run('brelin', txt, back)
        check(result.returncode == 0, 'brelin after /%s exit' % form, result.stderr)
        structures = fixtures.split_structures(read(back))
        check([t for t, _ in structures[:2]] == [20, 20], '/%s two added Comments' % form)
        check(b''.join(b for _, b in structures[2:]) == source, '/%s fixed point' % form)
        header_text = structures[1][1][20:]
        check(header_text.startswith(b'TOVASK - Win32 Version 2.90\nInput file:  ') and
              b'Dateform' not in header_text and b'No Data' not in header_text,
              '/%s header Comment text' % form, header_text)
        conversion = structures[0][1]
        check(b'BRELIN - Win32 Version 2.90\nInput file:  /' in conversion and
              struct.unpack_from('<h', conversion, 16)[0] == len(conversion) - 20,
              '/%s conversion Comment' % form)

        killed = os.path.join(tmp, 'killed_%s.sud' % form)
        result = run('brelin', '-x', txt, killed)
        check(result.returncode == 0, 'brelin /X after /%s exit' % form, result.stderr)
        check(read(killed) == without_comments, '/%s with /X fixed point' % form)


def test_date_forms_and_unset_time(tmp):
    sud = os.path.join(tmp, 'every.sud')
    write(sud, fixtures.every_type_file())
    cases = [('/DM', '12/14/01 00:00:00.000000', '06/16/03 14:05:09.500000', 'Month/Day'),
             ('/dj', '01*348+00:00:00.000000', '03*167+14:05:09.500000', 'Day-of-year'),
             ('-Du', '-2147472000', '1055772309.500000', 'Unformatted')]
    for switch, unset, begin, name in cases:
        result = run('tovask', switch, sud, os.path.join(tmp, 'forms.txt'))
        text = read(os.path.join(tmp, 'forms.txt')).decode()
        check(result.returncode == 0, switch + ' exit')
        check((';Dateform:    %s\n' % name) in text, switch + ' dateform line')
        check(('\n%-31s; effective date\n' % unset) in text, switch + ' unset time', unset)
        check(('\n%-31s; initial sample time\n' % begin) in text, switch + ' sample time')
    stamp = text.split('\n')[3]
    check(stamp.startswith(';Converted @  ') and '/' in stamp, 'unformatted stamp in month/day')


def test_switches_usage_and_arguments(tmp):
    result = run('tovask')
    usage = (b'TOVASK - Win32 Version 2.90\n\n'
             b'Usage: TOVASK [switches] inputfile [outputfile] [switches]\n\n'
             b'Switches:\n'
             b'   /N  = No data, extract structs only. (OFF)\n'
             b'   /C  = Extract comment structs only. (OFF)\n'
             b'   /Q  = Quiet, no verbose output. (VERBOSE)\n'
             b'  (/DM)= Use month/day format for date/time.\n'
             b'   /DJ = Use day-of-year ("Julian day") format for date/time.\n'
             b'   /DU = Use unformatted date/time, seconds since 01/01/70 00:00:00.000.\n\n'
             b'   inputfile  = SUDS 1.x input data data file to convert.\n'
             b'   outputfile = ASCII output file, if omitted, output to stdout.\n\n'
             b'[] = optional, () = default.\n'
             b'Arguments are not case sensitive.\n')
    check(result.returncode == 1 and result.stdout == usage, 'tovask usage', result.stdout)
    result = run('brelin', 'only_one.txt')
    check(result.returncode == 1 and result.stdout ==
          b'Usage: BRELIN [switches] inputfile outputfile [switches]\n\nSwitches:\n'
          b'   /X  = Kill comment structs. (OFF)\n\n'
          b'   inputfile  = ASCII data file from TOVASK.\n'
          b'   outputfile = SUDS 1.51 data file.\n\n'
          b'[] = optional, () = default.\nArguments are not case sensitive.\n',
          'brelin usage', result.stdout)
    check(result.stderr == b'BRELIN - Win32 Version 2.90\n\n', 'brelin banner on stderr')

    sud = os.path.join(tmp, 'example.sud')
    write(sud, fixtures.example_file())
    out = os.path.join(tmp, 'sw.txt')
    result = run('tovask', '/Z', sud, '-q', out, 'third', '/D', '/dx')
    check(result.returncode == 0, 'tovask mixed switches exit')
    check(b'WARNING: Unrecognized command line switch: /Z\n' in result.stderr and
          b'WARNING: Unrecognized command line argument: third\n' in result.stderr and
          b'/dx' not in result.stderr and b'/D\n' not in result.stderr,
          'tovask warnings', result.stderr)
    check(read(out) == fixtures.EXAMPLE_TEXT.encode(), '/D alone keeps month/day')

    back = os.path.join(tmp, 'sw.sud')
    result = run('brelin', '-Y', out, back, 'extra')
    check(result.returncode == 0 and
          b'WARNING: Unrecognized command line switch: -Y\n' in result.stderr and
          b'WARNING: Unrecognized command line argument: extra\n' in result.stderr,
          'brelin warnings', result.stderr)


def test_standard_output_mode(tmp):
    sud = os.path.join(tmp, 'example.sud')
    write(sud, fixtures.example_file())
    result = run('tovask', sud)
    check(result.returncode == 0 and result.stdout ==
          b'TOVASK - Win32 Version 2.90\n\n' + fixtures.EXAMPLE_TEXT.encode(),
          'stdout mode: banner, empty line, form, no header or progress', result.stdout)

    out = os.path.join(tmp, 'verbose.txt')
    result = run('tovask', sud, out)
    check(b'Input file:  %s\nOutput file: %s\n\n' % (sud.encode(), out.encode()) in result.stdout
          and b'\r' + b' ' * 57 + b'\rProcessing struct: 1, 24, DescripTrace' in result.stdout,
          'verbose progress', result.stdout)


def test_no_data_and_comments_only(tmp):
    sud = os.path.join(tmp, 'every.sud')
    write(sud, fixtures.every_type_file())
    out = os.path.join(tmp, 'nodata.txt')
    result = run('tovask', '/N', sud, out)
    text = read(out).decode()
    check(result.returncode == 0 and ';No Data:     TRUE\n' in text and
          'long component\n;/NODATA switch in effect, data skipped!\n' in text and
          '; Channel entry #3\n' in text and '     3     -1' not in text, '/N output')
    back = os.path.join(tmp, 'nodata.sud')
    for switches in ([], ['/X']):
        result = run('brelin', *(switches + [out, back]))
        check(result.returncode == 1 and
              b'\nERROR: input file converted to ASCII with /NODATA switch,\n'
              b'       file contains structures only, no data: ' in result.stderr,
              'brelin refuses a /NODATA file %s' % switches, result.stderr)

    result = run('tovask', '/C', '/Q', sud, out)
    text = read(out).decode()
    check(result.returncode == 0 and '$' not in text and
          text.startswith('\n;Sample event for the round trip\n;second line\n') and
          '\n;Origin from the sample picks\n; Channel entry #1\n1001 ' in text and
          'PKDHX                          ; Station ID\n' in text,
          '/C writes comments and channel entries only', text)


def test_unknown_types(tmp):
    odd = struct.pack('<cchii', b'S', b'6', 40, 4, 2) + b'\1\2\3\4' + b'\5\6'
    sud = os.path.join(tmp, 'odd.sud')
    write(sud, odd + fixtures.example_file())
    result = run('tovask', sud)
    check(result.returncode == 0 and result.stdout.endswith(
        b'\n;Unrecognized struct type: 40, with data length: 2\n:' +
        fixtures.EXAMPLE_TEXT.encode()), 'tovask unknown type', result.stdout)

    txt = os.path.join(tmp, 'odd.txt')
    write(txt, b'\n$ 99 4 ; Mystery structure\n1\n2\n-$ 3\n' + fixtures.EXAMPLE_TEXT.encode())
    back = os.path.join(tmp, 'odd_back.sud')
    result = run('brelin', '/X', txt, back)
    check(result.returncode == 0 and result.stderr.count(b'WARNING: unrecognized struct type') == 1
          and b'WARNING: unrecognized struct type: 99 at line 2\n' in result.stderr and
          read(back) == fixtures.example_file(), 'brelin unknown type', result.stderr)


def test_value_forms(tmp):
    """Edge values of fields and data items, both ways."""
    trace_u = descrip_trace(station_id('BK', 'CMB', 'Z'), 0.0, 'u', 2, 1.0, 0.0, 0.0)
    # Infinity and NaN keep their item's width, so the value after them comes back.
    trace_f = descrip_trace(station_id('BK', 'CMB', 'Z'), 0.0, 'f', 3, 1.0, 0.0, 0.0)
    trace_d = descrip_trace(station_id('BK', 'CMB', 'Z'), 0.0, 'd', 3, 1.0, 0.0, 0.0)
    body16 = bytes(range(0x78, 0x88))
    image = (structure(7, trace_u, samples('u', [65535, 0])) + structure(17, moment(0x80)) +
             structure(7, trace_f, samples('f', [float('nan'), float('inf'), 2.5])) +
             structure(7, trace_d, samples('d', [float('-inf'), 2.5, float('nan')])) +
             struct.pack('<cchii', b'S', b'6', 29, 12, 17) + struct.pack('<hhHhh', 1, 2, 0xFFFF, 0, 0) +
             b'__' + body16 + b'\x80')
    sud = os.path.join(tmp, 'values.sud')
    write(sud, image)
    result = run('tovask', sud)
    text = result.stdout.decode()
    check('65535     0 \n\n' in text, "'u' items", text)
    check('\nffffff80                       ; datatypes\n' in text, 'code 4 as ffffff80')
    check('\n65535                          ; device flags\n' in text, 'code 15 unsigned')
    check('\n           +nan            +inf +2.5000000e+000 \n\n' in text, "'f' non-finite items")
    check('\n                    -inf +2.5000000000000000e+000 ' + ' ' * 20 + '+nan \n\n' in text,
          "'d' non-finite items")
    check('78 79 7A 7B 7C 7D 7E 7F 80 81 82 83 84 85 86 87 \n80 \n' in text, '17 hex bytes')
    txt = os.path.join(tmp, 'values.txt')
    write(txt, result.stdout.split(b'\n\n', 1)[1])
    back = os.path.join(tmp, 'values_back.sud')
    result = run('brelin', '/X', txt, back)
    check(result.returncode == 0 and read(back) == image, 'edge values come back', result.stderr)


def test_same_file_refused(tmp):
    sud = os.path.join(tmp, 'same.sud')
    write(sud, fixtures.example_file())
    link = os.path.join(tmp, 'same_link.sud')
    os.symlink(sud, link)
    hard = os.path.join(tmp, 'same_hard.sud')
    os.link(sud, hard)
    for output in (sud, './same.sud', link, hard):
        result = subprocess.run([os.path.join(BIN, 'tovask'), sud, output], cwd=tmp,
                                capture_output=True)
        check(result.returncode == 1 and
              b'ERROR: input and output file cannot be the same file!\n' in result.stderr,
              'tovask same file ' + output)
    check(read(sud) == fixtures.example_file(), 'tovask same file left intact')

    txt = os.path.join(tmp, 'same.txt')
    write(txt, fixtures.EXAMPLE_TEXT.encode())
    txt_link = os.path.join(tmp, 'same_txt_link')
    os.symlink(txt, txt_link)
    for output in (txt, 'same.txt', '../%s/same.txt' % os.path.basename(tmp), txt_link):
        result = subprocess.run([os.path.join(BIN, 'brelin'), 'same.txt', output], cwd=tmp,
                                capture_output=True)
        check(result.returncode == 1 and
              b'ERROR: input and output cannot be the same file!\n' in result.stderr,
              'brelin same file ' + output)
    check(read(txt) == fixtures.EXAMPLE_TEXT.encode(), 'brelin same file left intact')


def test_text_reading(tmp):
    """Long lines read whole, CRLF lines, empty input, blank network lines."""
    long_text = 'x' * 1000
    txt = os.path.join(tmp, 'long.txt')
    write(txt, ('\n;%s\n;%s$ 7 in the text\r\n' % (long_text, long_text)).encode() +
          fixtures.EXAMPLE_TEXT.replace('\n', '\r\n').encode())
    sud = os.path.join(tmp, 'long.sud')
    result = run('brelin', txt, sud)
    structures = fixtures.split_structures(read(sud))
    check(result.returncode == 0 and [t for t, _ in structures] == [20, 20, 7] and
          structures[1][1][20:] == ('%s\n%s$ 7 in the text\n' % (long_text, long_text)).encode()
          and structures[2][1] == fixtures.example_file(), 'long and CRLF lines', result.stderr)

    deep = os.path.join(tmp, 'd' * 200, 'e' * 200)
    os.makedirs(deep)
    deep_sud = os.path.join(deep, 'long_path.sud')
    result = run('brelin', txt, deep_sud)
    conversion = fixtures.split_structures(read(deep_sud))[0][1]
    check(result.returncode == 0 and
          (b'Output file: %s\n' % deep_sud.encode()) in conversion, 'long output path kept whole')

    empty = os.path.join(tmp, 'empty.txt')
    write(empty, b'')
    result = run('brelin', empty, sud)
    structures = fixtures.split_structures(read(sud))
    check(result.returncode == 0 and [t for t, _ in structures] == [20], 'empty input')
    result = run('brelin', '/x', empty, sud)
    check(result.returncode == 0 and read(sud) == b'', 'empty input with /X')


def test_input_errors(tmp):
    sud = os.path.join(tmp, 'err.sud')
    txt = os.path.join(tmp, 'err.txt')
    example = fixtures.EXAMPLE_TEXT
    cases = [
        ('ends inside the fields', example[:example.index('100.000000')],
         b'ERROR: unexpected end of input file: '),
        ('ends inside the data', example[:example.index('     4      3')],
         b'ERROR: unexpected end of input file: '),
        ('conflicting lengths', example.replace('$ 7 24', '$ 7 40').replace('\ni   ', '\nl   '),
         b'\nERROR: conflicting data lengths (12-10) in struct and struct tag at line: 23\n'),
        ('part of a sample', example.replace('$ 7 24', '$ 7 25'),
         b'ERROR: data length 25 is not a whole number of samples'),
        ('comment text as a trace', example.replace('\ni   ', '\nC   '),
         b'\nERROR: unsupported data type: C in struct at line: 23\n'),
    ]
    for name, text, message in cases:
        write(txt, text.encode())
        result = run('brelin', '/X', txt, sud)
        check(result.returncode == 1 and message in result.stderr, 'brelin ' + name,
              result.stderr)

    result = run('brelin', os.path.join(tmp, 'missing.txt'), sud)
    check(result.returncode == 1 and b'ERROR: unable to open: ' in result.stderr, 'brelin no input')
    result = run('tovask', os.path.join(tmp, 'missing.sud'), txt)
    check(result.returncode == 1 and b'ERROR: Unable to open file: ' in result.stderr,
          'tovask no input', result.stderr)
    write(sud, fixtures.example_file())
    result = run('tovask', sud, os.path.join(tmp, 'no_dir', 'out.txt'))
    check(result.returncode == 1 and b'ERROR: unable to open: ' in result.stderr,
          'tovask output not opened')
    write(sud, b'not a SUDS file at all')
    result = run('tovask', sud, txt)
    check(result.returncode == 1 and b'\nERROR: File out of sync: ' in result.stderr,
          'tovask bad file', result.stderr)


def test_write_errors(tmp):
    sud = os.path.join(tmp, 'big.sud')
    body = descrip_trace(station_id('BK', 'CMB', 'Z'), 0.0, 'l', 200000, 1.0, 0.0, 0.0)
    write(sud, structure(7, body, samples('l', list(range(200000)))))
    result = run('tovask', sud, '/dev/full')
    check(result.returncode == 1 and b'\nERROR: write error to: /dev/full\n' in result.stderr,
          'tovask full disk', result.stderr)
    reader = subprocess.Popen([os.path.join(BIN, 'tovask'), sud], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE)
    reader.stdout.read(100)
    reader.stdout.close()
    error = reader.stderr.read()
    check(reader.wait(timeout=60) == 1 and b'\nERROR: write error to: \n' in error,
          'tovask closed pipe', error)

    txt = os.path.join(tmp, 'big.txt')
    run('tovask', sud, txt)
    for switches in ([], ['/X']):
        result = run('brelin', *(switches + [txt, '/dev/full']))
        check(result.returncode == 1 and b'\nERROR: ' in result.stderr and
              b'/DEV/FULL\n       No space left on device\n' in result.stderr,
              'brelin full disk %s' % switches, result.stderr)


def test_counts_that_do_not_fit(tmp):
    """Counts from the file never read past their block; odd letters go out
    as bytes and come back the same."""
    short = descrip_trace(station_id('BK', 'CMB', 'Z'), 0.0, 'i', 1000, 1.0, 0.0, 0.0)
    negative = descrip_trace(station_id('BK', 'CMB', 'Z'), 0.0, 'l', -5, 1.0, 0.0, 0.0)
    cs_body = bytearray(46)
    struct.pack_into('<hh', cs_body, 0, 1, 300)
    sud = os.path.join(tmp, 'counts.sud')
    write(sud, structure(7, short, samples('i', [1, 2, 3])) +
          structure(7, negative, samples('l', [9])) +
          tag_and(32, bytes(cs_body), struct.pack('<ihh', 7, 1, 2) + station_id('XX', 'YY', 'Z')))
    result = run('tovask', sud)
    text = result.stdout.decode()
    check(result.returncode == 0 and '     1      2      3 \n' in text and
          '; Channel entry #1\n' in text and '; Channel entry #2' not in text and
          result.stderr.count(b'WARNING: ') == 3, 'counts cut to their blocks', result.stderr)

    odd = descrip_trace(station_id('BK', 'CMB', 'Z'), 0.0, 'x', 3, 1.0, 0.0, 0.0)
    image = structure(7, odd, b'\x01\x02\xfe')
    write(sud, image)
    result = run('tovask', sud)
    check(result.stdout.endswith(b'01 02 FE \n'), 'odd letter as bytes', result.stdout)
    txt = os.path.join(tmp, 'odd.txt')
    write(txt, result.stdout.split(b'\n\n', 1)[1])
    back = os.path.join(tmp, 'odd.sud')
    result = run('brelin', '/X', txt, back)
    check(result.returncode == 0 and read(back) == image, 'odd letter back', result.stderr)


def test_hostile_text(tmp):
    """Malformed text ends with a message or a harmless structure, never a
    crash (the sanitizer build runs this too)."""
    texts = [
        '$\n', '$ 99999999999999999999 7\n', '$ 7 99999999999999999999\n' + 'x\n' * 40,
        '$ 32 40\n' + '2\n' * 12 + '; head\n', '$ 9\n' + 'nan + i\n' * 80,
        '$ 6 8\n' + '-\n' * 10, '\x00;$\n;\x00\n$ 5 0\n' + ';\n' * 40,
        fixtures.EXAMPLE_TEXT.replace('     3', '9' * 40),
    ]
    txt = os.path.join(tmp, 'hostile.txt')
    sud = os.path.join(tmp, 'hostile.sud')
    for text in texts:
        write(txt, text.encode())
        result = run('brelin', txt, sud)
        check(result.returncode in (0, 1) and b'runtime error' not in result.stderr and
              b'AddressSanitizer' not in result.stderr, 'hostile text %r' % text[:30],
              result.stderr[-300:])


def tag_and(struct_type, body, data):
    return struct.pack('<cchii', b'S', b'6', struct_type, len(body), len(data)) + body + data


def test_comment_text_forms(tmp):
    text = b'ab\ncd\x10ef\n'
    sud = os.path.join(tmp, 'comment.sud')
    write(sud, structure(20, comment(text), text))
    result = run('tovask', sud)
    check(result.stdout.endswith(b'\n\n;ab\n;cd\x10;ef\n'), 'comment lines', result.stdout)


def main():
    global BIN
    parser = argparse.ArgumentParser()
    parser.add_argument('--bin', required=True)
    BIN = parser.parse_args().bin
    return run_each_in_tmp(globals())


if __name__ == '__main__':
    sys.exit(main())
