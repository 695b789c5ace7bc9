"""TOVASK and BRELIN on fixtures from the independent writer: the form's
example byte for byte both ways, the fixed point of every structure type in
the three date forms, switches, usage, standard output, unknown types, the
error paths and the faults mended (same file, full-width texts, long lines,
input ending inside a structure, write errors, years that two digits cannot
carry, arrays of singles, values that cannot be read, missing data lines)."""
import argparse
import os
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
import fixtures  # noqa: E402
from suds_writer import (UNSET_TIME, comment, descrip_trace, long_station_id,  # noqa: E402
                         moment, samples, station_id, structure)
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
              b'/dev/full\n       No space left on device\n' in result.stderr,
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


def field_line(text, description):
    """The value text of the field line named description (first one)."""
    for line in text.split('\n'):
        if line[31:] == '; ' + description or line.endswith(' ; ' + description):
            return line[:line.rindex('; ' + description)].rstrip()
    return None


def calendar_text(seconds, layout, full_year):
    """Layout 11 or 12 of a time by Python's own calendar, with the year in
    two digits (2000 or 1900 taken off) or in full."""
    import datetime
    whole = int(seconds // 1)
    moment_ = datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=whole)
    second = moment_.second + (seconds - whole)
    year = moment_.year if full_year else (
        moment_.year - 2000 if moment_.year >= 2000 else moment_.year - 1900)
    year_text = '%04d' % year if full_year else '%02d' % year
    if layout == 11:
        return '%02d/%02d/%s %02d:%02d:%09.6f' % (moment_.month, moment_.day, year_text,
                                                 moment_.hour, moment_.minute, second)
    return '%s*%03d+%02d:%02d:%09.6f' % (year_text, moment_.timetuple().tm_yday, moment_.hour,
                                        moment_.minute, second)


def test_historic_times_and_arrays_round_trip(tmp):
    """A 1964 trace, a 2100 Origin, a Feature at 2001-12-14 00:00:00, unset
    times and full arrays of singles come back byte for byte in every form."""
    source = fixtures.historic_file()
    sud = os.path.join(tmp, 'historic.sud')
    write(sud, source)
    for form, layout in (('DM', 11), ('DJ', 12), ('DU', 0)):
        txt = os.path.join(tmp, 'historic_%s.txt' % form)
        result = run('tovask', '/' + form, sud, txt)
        check(result.returncode == 0, 'tovask /%s historic exit' % form, result.stderr)
        text = read(txt).decode()
        if layout:
            for description, seconds, full in (
                    ('initial sample time', fixtures.TRACE_1964, True),
                    ('effective date', fixtures.STATION_1964, True),
                    ('origin time', fixtures.ORIGIN_2100, True),
                    ('phase time', fixtures.UNSET_LOOKALIKE, True),
                    ('time of pick', fixtures.UNSET_LOOKALIKE, True),
                    ('date solution done', fixtures.UNSET_TIME, False)):
                expected = calendar_text(seconds, layout, full)
                check(field_line(text, description) == expected,
                      '/%s %s text' % (form, description), field_line(text, description))
        check('\n%s ; moment tensor\n' % ' '.join('%f' % v for v in fixtures.MOMENT_TENSOR)
              in text, '/%s moment tensor line' % form, text[-400:])
        check('\n%s ; covariance matrix\n' % ' '.join('%f' % v for v in fixtures.COVARIANCE)
              in text, '/%s covariance line' % form)
        back = os.path.join(tmp, 'historic_%s.sud' % form)
        result = run('brelin', '/X', txt, back)
        check(result.returncode == 0 and result.stderr == b'BRELIN - Win32 Version 2.90\n\n',
              'brelin after /%s historic exit' % form, result.stderr)
        check(read(back) == source, '/%s historic round trip byte for byte' % form,
              [t for t, _ in fixtures.split_structures(read(back))])

    # Without a header (standard output) the month/day form is what BRELIN
    # assumes, so that road must give everything back as well.
    _, result, back = header_less_back(tmp, 'historic_stdout', sud)
    check(result.returncode == 0 and read(back) == source, 'standard output round trip',
          result.stderr)


def test_year_choice_table(tmp):
    """Which times get their year in full: exactly those outside 1970-2069
    and the real instant that would print like the unset time. Each text is
    checked against Python's calendar and comes back exactly."""
    e = fixtures.epoch
    cases = [  # seconds, year in full
        (e(1883, 8, 27, 2, 59, 0.0), True),
        (e(1901, 12, 13, 20, 45, 52.0), True),      # the earliest 32-bit time
        (e(1969, 12, 31, 23, 59, 59.5), True),
        (0.0, False),
        (e(2001, 12, 13, 23, 59, 59.75), False),
        (e(2001, 12, 14), True),
        (e(2001, 12, 14, 0, 0, 1.0), False),
        (e(2069, 12, 31, 23, 59, 59.5), False),
        (e(2070, 1, 1), True),
        (e(2100, 2, 28, 23, 59, 59.75), True),
        (e(50, 6, 1, 12, 0, 0.25), True),
        (UNSET_TIME, False),
    ]
    # Beyond Python's calendar (years 1 to 9999): 1 BC, written with its
    # minus sign, and the year 10000; the texts are checked by hand.
    first_day = e(1, 1, 1)
    beyond = [(first_day - 1.0, '12/31/-001 23:59:59.000000', '-001*366+23:59:59.000000'),
              (first_day + 3652059 * 86400.0, '01/01/10000 00:00:00.000000',
               '10000*001+00:00:00.000000')]
    parts = []
    for seconds in [c[0] for c in cases] + [b[0] for b in beyond]:
        whole = int(seconds // 1)
        pick = whole if -2 ** 31 <= whole < 2 ** 31 else UNSET_TIME
        parts.append(structure(10, fixtures.feature(station_id('BK', 'CMB', 'Z'), 50, 'i', 'c',
                                                    seconds, pick, long_station_id())))
    source = b''.join(parts)
    sud = os.path.join(tmp, 'years.sud')
    write(sud, source)
    for form, layout in (('DM', 11), ('DJ', 12)):
        txt = os.path.join(tmp, 'years_%s.txt' % form)
        run('tovask', '/' + form, sud, txt)
        lines = [line[:31].rstrip() for line in read(txt).decode().split('\n')
                 if line.endswith('; phase time')]
        expected = [calendar_text(seconds, layout, full) for seconds, full in cases]
        expected += [b[1] if layout == 11 else b[2] for b in beyond]
        check(lines == expected, '/%s texts' % form, [(a, b) for a, b in zip(lines, expected)
                                                      if a != b])
        back = os.path.join(tmp, 'years_%s.sud' % form)
        result = run('brelin', '/X', txt, back)
        check(result.returncode == 0 and read(back) == source, '/%s years come back' % form,
              result.stderr)


def test_one_element_array_line(tmp):
    """A field line of singles that holds only its first element, as files
    from before hold, still reads as it did: the rest keep their defaults."""
    text = ('\n$ 17 0 ; Moment structure\n5%s; datatypes\n_%s; constraints\n'
            '_%s; unused\n1.500000%s; scalar moment\n2.000000%s; moment tensor\n'
            % (' ' * 30, ' ' * 30, ' ' * 30, ' ' * 23, ' ' * 23))
    txt = os.path.join(tmp, 'moment.txt')
    write(txt, text.encode())
    back = os.path.join(tmp, 'moment.sud')
    result = run('brelin', '/X', txt, back)
    body = read(back)[12:]
    check(result.returncode == 0 and struct.unpack_from('<6f', body, 8) == (2.0, 0, 0, 0, 0, 0),
          'one-element moment tensor', result.stderr)
    # Three of six is a damaged line, not an older one: the elements given
    # are stored all the same.
    write(txt, text.replace('2.000000       ', '2.0 -1.5 0.25  ').encode())
    result = run('brelin', '/X', txt, back)
    check(result.returncode == 1 and
          b'WARNING: wrong number of values for moment tensor at line: 7\n' in result.stderr and
          struct.unpack_from('<6f', read(back), 20) == (2.0, -1.5, 0.25, 0, 0, 0),
          'three-element moment tensor', result.stderr)


def line_number_of(text, fragment, after=0):
    """1-based number of the first line of text holding fragment, from
    line number after on."""
    lines = text.split('\n')
    for k in range(after, len(lines)):
        if fragment in lines[k]:
            return k + 1
    return None


def header_less_back(tmp, name, sud, *switches):
    """TOVASK's standard output of sud with switches, less its header, saved
    as name.txt and read by BRELIN /X into name.sud. Returns (the text,
    BRELIN's result, the path of name.sud)."""
    body = run('tovask', *switches, sud).stdout.split(b'\n\n', 1)[1]
    txt = os.path.join(tmp, name + '.txt')
    write(txt, body)
    back = os.path.join(tmp, name + '.sud')
    return body.decode(), run('brelin', '/X', txt, back), back


def test_header_less_day_of_year_reported(tmp):
    """Day-of-year text without its header is read in month/day form: every
    time it holds cannot be read, each is named with its line, the run ends
    with exit code 1, and what was written stays."""
    source = fixtures.every_type_file()
    sud = os.path.join(tmp, 'every.sud')
    write(sud, source)
    text, result, back = header_less_back(tmp, 'every_dj', sud, '/DJ')
    stderr = result.stderr.decode()
    time_lines = [k + 1 for k, line in enumerate(text.split('\n'))
                  if '*' in line[:31] and '+' in line[:31]]
    reported = [int(line.rsplit(' ', 1)[1]) for line in stderr.split('\n')
                if line.startswith('WARNING: cannot read ')]
    check(result.returncode == 1 and time_lines and reported == time_lines,
          'header-less /DJ: each time reported with its line', (time_lines, reported, stderr))
    check('WARNING: cannot read initial sample time at line: %d\n'
          % line_number_of(text, '; initial sample time') in stderr, 'field named', stderr)
    structures = fixtures.split_structures(read(back))
    kept = fixtures.split_structures(fixtures.drop_comments(source))
    check(len(structures) == len(kept) and all(
        struct.unpack_from('<d', b, 12 + 12)[0] == UNSET_TIME
        for t, b in structures if t == 7), 'unread times keep the unset time, all written')

    # January days of the year would make valid month/day dates.
    sample = fixtures.EXAMPLE_TEXT.replace('06/16/03 14:05:09.500000', '03*012+14:05:09.500000')
    txt = os.path.join(tmp, 'january.txt')
    write(txt, sample.encode())
    result = run('brelin', '/X', txt, back)
    check(result.returncode == 1 and
          b'WARNING: cannot read initial sample time at line: 7\n' in result.stderr,
          'a January day-of-year text in month/day form', result.stderr)


def test_unreadable_values_reported(tmp):
    """Each value that cannot be read is named with its line and keeps its
    field's default; the run goes on and ends with exit code 1."""
    example = fixtures.EXAMPLE_TEXT
    day_of_year = ';Dateform:    Day-of-year\n' + example.replace(
        '06/16/03 14:05:09.500000', '03*167+14:05:09.500000')
    cases = [  # name, text, the warning, offset and bytes the field keeps
        ('no number', example.replace('100.000000 ', 'fast       '),
         'samples per second at line: 14', 32, struct.pack('<f', -32767.0)),
        ('unshowable time', example.replace('06/16/03 14:05:09.500000', '**/**/** **:**:**.******'),
         'initial sample time at line: 7', 12, struct.pack('<d', UNSET_TIME)),
        ('seconds in month/day form', example.replace('06/16/03 14:05:09.500000',
                                                      '1055772309.500000       '),
         'initial sample time at line: 7', 12, struct.pack('<d', UNSET_TIME)),
        ('small seconds in month/day form', example.replace('06/16/03 14:05:09.500000',
                                                            '12.500000               '),
         'initial sample time at line: 7', 12, struct.pack('<d', UNSET_TIME)),
        ('month/day text in day-of-year form', day_of_year.replace(
            '03*167+14:05:09.500000', '01/16/03 14:05:09.5000'),
         'initial sample time at line: 8', 12, struct.pack('<d', UNSET_TIME)),
        ('bad date', example.replace('06/16/03', '02/30/03'),
         'initial sample time at line: 7', 12, struct.pack('<d', UNSET_TIME)),
        ('data value', example.replace('    12     52', '    12     xx'),
         'data value at line: 24', 96 + 6, struct.pack('<hh', 12, 0)),
        ('short data line', example.replace('     4      3 ', '     4'),
         'data value at line: 25', 96 + 20, struct.pack('<hh', 4, 0)),
    ]
    txt = os.path.join(tmp, 'bad.txt')
    sud = os.path.join(tmp, 'bad.sud')
    for name, text, warning, offset, kept in cases:
        write(txt, text.encode())
        result = run('brelin', '/X', txt, sud)
        out = read(sud)
        check(result.returncode == 1 and
              result.stderr.count(b'WARNING: ') == 1 and
              ('WARNING: cannot read %s\n' % warning).encode() in result.stderr and
              len(out) == len(fixtures.example_file()) and
              out[12 + offset:12 + offset + len(kept)] == kept, name, result.stderr)


def test_missing_data_lines_reported(tmp):
    """Data lines that are not there (the no-data note, or the next
    structure) are reported with their line; the structure keeps the data
    read, the tag says how much, and what follows is converted whole."""
    source = fixtures.every_type_file()
    sud = os.path.join(tmp, 'every.sud')
    write(sud, source)
    text, result, back = header_less_back(tmp, 'every_n', sud, '/N')
    stderr = result.stderr.decode()
    note_lines = [k + 1 for k, line in enumerate(text.split('\n'))
                  if line == ';/NODATA switch in effect, data skipped!']
    reported = [int(line.split('line: ')[1].split(',')[0]) for line in stderr.split('\n')
                if line.startswith('WARNING: data lines missing at line: ')]
    traces = [b for t, b in fixtures.split_structures(fixtures.drop_comments(source))
              if t == 7 and struct.unpack_from('<i', b, 8)[0] > 0]
    check(result.returncode == 1 and reported and len(reported) == len(traces) and
          set(reported) <= set(note_lines), 'header-less /N: each data block reported',
          (note_lines, reported, stderr))
    got = fixtures.split_structures(read(back))
    expected = []
    for t, b in fixtures.split_structures(fixtures.drop_comments(source)):
        if t == 7:
            b = b[:8] + struct.pack('<i', 0) + b[12:108]
        expected.append((t, b))
    check(got == expected, 'header-less /N: fields kept, no data invented',
          [t for t, _ in got])

    # Data lines cut off by the next structure: the values read are kept
    # and the next structure is converted.
    cut = fixtures.EXAMPLE_TEXT.replace('     4      3 \n', '') + fixtures.EXAMPLE_TEXT
    txt = os.path.join(tmp, 'cut.txt')
    write(txt, cut.encode())
    result = run('brelin', '/X', txt, back)
    example = fixtures.example_file()
    first = example[:8] + struct.pack('<i', 20) + example[12:128]
    check(result.returncode == 1 and
          b'WARNING: data lines missing at line: 25, 10 of 12 values read\n' in result.stderr
          and read(back) == first + example, 'data lines cut by the next structure',
          result.stderr)


def main():
    global BIN
    parser = argparse.ArgumentParser()
    parser.add_argument('--bin', required=True)
    BIN = parser.parse_args().bin
    return run_each_in_tmp(globals())


if __name__ == '__main__':
    sys.exit(main())
