"""BRELIN on damaged text: lines that give too few or too many values, or
values it cannot read, are each named with their line and end the run with
exit code 1, what could be read being stored; and whatever stops the run,
the SUDS file left behind reads to its end (checked by a strict
independent reader and by TOVASK) and holds everything read before the
stop."""
import argparse
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
import fixtures  # noqa: E402
import test_ascii_form as programs  # noqa: E402
from test_ascii_form import read, run, write  # noqa: E402
from suds_writer import channel_set, comment, moment, structure, tag  # noqa: E402
from checks import check_with_detail as check, run_each_in_tmp  # noqa: E402

EXAMPLE = fixtures.EXAMPLE_TEXT
FIRST_DATA_LINE = '     3     -1      0     12     52    -37      8      7      6      5 \n'
LAST_DATA_LINE = '     4      3 \n'


def read_strictly(data):
    """(type, body, data block) of each structure; None when a tag is out of
    sync, has an unknown type, or announces more than the file holds."""
    out, pos = [], 0
    while pos < len(data):
        if pos + 12 > len(data):
            return None
        sync, machine, struct_type, length, data_length = struct.unpack_from('<cchii', data, pos)
        body_end = pos + 12 + length
        end = body_end + data_length
        if ((sync, machine) != (b'S', b'6') or not 0 < struct_type <= 33 or length < 0 or
                data_length < 0 or end > len(data)):
            return None
        out.append((struct_type, data[pos + 12:body_end], data[body_end:end]))
        pos = end
    return out


def field_line(value, name):
    """A field line as the writer gives it: the value in columns 0 to 30,
    or followed by one blank when longer."""
    return '%-30s ; %s\n' % (value, name)


def moment_text(tensor):
    return ('\n$ 17 0 ; Moment structure\n' + field_line('5', 'datatypes') +
            field_line('_', 'constraints') + field_line('_', 'unused') +
            field_line('1.500000', 'scalar moment') + field_line(tensor, 'moment tensor'))


def error_text(matrix):
    return '\n$ 15 0 ; Error structure\n' + field_line(matrix, 'covariance matrix')


def moment_image(tensor):
    body = moment(5)
    struct.pack_into('<%df' % len(tensor), body, 8, *tensor)
    return structure(17, body)


def error_image(matrix):
    return tag(15, 40, 0) + struct.pack('<%df' % len(matrix), *matrix).ljust(40, b'\0')


def numbers(values):
    return ' '.join('%f' % v for v in values)


TENSOR = [2.0, -1.5, 0.25, 3.0, -0.125, 7.5]
MATRIX = [0.5, 0.25, 0.125, 1.0, -0.5, 2.0, 0.0, -4.0, 8.0, 16.0]
UNSET = -32767.0


def test_damaged_lines_reported(tmp):
    """Each damaged line gets one warning with its line number and the run
    ends with exit code 1; what could be read is stored. The forms the
    writer gives, one-element array lines of older files and blank lines
    between structures stay silent."""
    example = fixtures.example_file()
    tail = moment_text(numbers(TENSOR)) + error_text(numbers(MATRIX))
    tail_image = moment_image(TENSOR) + error_image(MATRIX)
    # name, text, the warning (None: none, exit code 0), SUDS image expected
    cases = [
        ('moment tensor of 5', EXAMPLE + moment_text(numbers(TENSOR[:5])),
         'wrong number of values for moment tensor at line: 32',
         example + moment_image(TENSOR[:5])),
        ('moment tensor of 7', EXAMPLE + moment_text(numbers(TENSOR + [9.0])),
         'wrong number of values for moment tensor at line: 32',
         example + moment_image(TENSOR)),
        ('moment tensor with x.5', EXAMPLE + moment_text('1.5 2.5 x.5 4.5 5.5 6.5'),
         'cannot read moment tensor at line: 32', example + moment_image([1.5, 2.5])),
        ('moment tensor with a word after it', EXAMPLE + moment_text(numbers(TENSOR) + ' x'),
         'cannot read moment tensor at line: 32', example + moment_image(TENSOR)),
        ('covariance of 9', moment_text(numbers(TENSOR)) + error_text(numbers(MATRIX[:9])),
         'wrong number of values for covariance matrix at line: 10',
         moment_image(TENSOR) + error_image(MATRIX[:9])),
        ('covariance of 11', moment_text(numbers(TENSOR)) + error_text(numbers(MATRIX + [1.0])),
         'wrong number of values for covariance matrix at line: 10', tail_image),
        ('extra value on the last data line',
         EXAMPLE.replace(LAST_DATA_LINE, LAST_DATA_LINE[:-1] + '    99 \n') + tail,
         'extra data values at line: 25', example + tail_image),
        ('eleventh value on a full data line',
         EXAMPLE.replace(FIRST_DATA_LINE, FIRST_DATA_LINE[:-1] + '    77 \n') + tail,
         'extra data values at line: 24', example + tail_image),
        ('data line after the data', EXAMPLE + '     9 \n' + tail,
         'data line beyond the data at line: 26', example + tail_image),
        ('data line after the data at the end', EXAMPLE + '     9 \n',
         'data line beyond the data at line: 26', example),
        ('one-element lines', moment_text('2.000000') + error_text('0.500000'), None,
         moment_image([2.0]) + error_image([0.5])),
        ('writer forms, blank lines between', EXAMPLE + '\n  \t\n' + tail, None,
         example + tail_image),
        ('blanks after the values', EXAMPLE.replace(LAST_DATA_LINE, '     4      3    \t \n'),
         None, example),
    ]
    txt = os.path.join(tmp, 'damaged.txt')
    sud = os.path.join(tmp, 'damaged.sud')
    for name, text, warning, image in cases:
        write(txt, text.encode())
        result = run('brelin', '/X', txt, sud)
        if warning is None:
            check(result.returncode == 0 and b'WARNING' not in result.stderr, name,
                  result.stderr)
        else:
            check(result.returncode == 1 and result.stderr.count(b'WARNING: ') == 1 and
                  ('\nWARNING: %s\n' % warning).encode() in result.stderr, name, result.stderr)
        check(read(sud) == image, name + ': what could be read is stored',
              read_strictly(read(sud)))


def reads_to_its_end(path, what):
    """Checks that the strict reader and TOVASK read the file to its end;
    returns its structures."""
    structures = read_strictly(read(path))
    check(structures is not None, what + ': strict reader reads to the end')
    result = run('tovask', path, path + '.txt')
    check(result.returncode == 0 and b'ERROR' not in result.stderr,
          what + ': TOVASK reads to the end', result.stderr)
    return structures or []


def test_stopped_run_leaves_readable_file(tmp):
    """Whatever stops the run, each structure written carries the length of
    the data written after it: refused data leaves the fields with no data,
    data cut short the values read."""
    example = fixtures.example_file()
    trace, block = example[12:108], example[108:]

    def with_letter(letter):
        body = bytearray(trace)
        body[22] = ord(letter)
        return bytes(body)

    cs_body, cs_data = channel_set(1, 'BKAB', 'SETAB', [(1001, 1, 1, 'BK', 'CMB', 'Z', 0)],
                                   active=int(fixtures.epoch(2003, 1, 1)))
    cs_text = ('\n$ 32 40 ; ChannelSet structure\n1\n1\nBKAB\nSETAB\n'
               '01/01/03 00:00:00.000000\n12/14/01 00:00:00.000000\n\n\n'
               '; Channel entry #1\n1001\n1\n1\nBK\nCMB\nZ\n0\n')
    cases = [  # name, text, the error, structures expected (type, body, data)
        ('cut after a data line', EXAMPLE + EXAMPLE[:EXAMPLE.index(LAST_DATA_LINE)],
         'ERROR: unexpected end of input file: ',
         [(7, trace, block),
          (7, trace, struct.pack('<10h', *fixtures.EXAMPLE_SAMPLES[:10]))]),
        ('cut inside a data line', EXAMPLE + EXAMPLE[:EXAMPLE.index(LAST_DATA_LINE) - 30],
         'ERROR: unexpected end of input file: ',
         [(7, trace, block),
          (7, trace, struct.pack('<10h', *fixtures.EXAMPLE_SAMPLES[:6], 0, 0, 0, 0))]),
        ('conflicting data lengths',
         EXAMPLE + EXAMPLE.replace('$ 7 24', '$ 7 40').replace('\ni   ', '\nl   ') + EXAMPLE,
         'ERROR: conflicting data lengths (12-10) in struct and struct tag at line: 48',
         [(7, trace, block), (7, with_letter('l'), b'')]),
        ('part of a sample', EXAMPLE.replace('$ 7 24', '$ 7 25'),
         'ERROR: data length 25 is not a whole number of samples', [(7, trace, b'')]),
        ('comment letter', EXAMPLE + EXAMPLE.replace('\ni   ', '\nC   '),
         'ERROR: unsupported data type: C in struct at line: 48',
         [(7, trace, block), (7, with_letter('C'), b'')]),
        ('channel set of fewer entries', cs_text + EXAMPLE,
         'ERROR: inconsistent data length in CHANSET struct at line 18',
         [(32, bytes(cs_body), cs_data)]),
    ]
    txt = os.path.join(tmp, 'stopped.txt')
    sud = os.path.join(tmp, 'stopped.sud')
    for name, text, message, expected in cases:
        write(txt, text.encode())
        result = run('brelin', '/X', txt, sud)
        check(result.returncode == 1 and message.encode() in result.stderr, name, result.stderr)
        got = reads_to_its_end(sud, name)
        check(got == expected, name + ': structures written', got)


def test_refused_no_data_text_leaves_readable_file(tmp):
    """Text that TOVASK wrote without data is refused at its ";No Data:"
    line; the header Comment keeps the text before that line."""
    sud = os.path.join(tmp, 'every.sud')
    write(sud, fixtures.every_type_file())
    txt = os.path.join(tmp, 'nodata.txt')
    run('tovask', '/N', sud, txt)
    header = read(txt).split(b';Dateform:')[0]
    back = os.path.join(tmp, 'nodata.sud')
    result = run('brelin', txt, back)
    check(result.returncode == 1 and b'ERROR: input file converted to ASCII with /NODATA'
          in result.stderr, 'no-data text refused', result.stderr)
    structures = reads_to_its_end(back, 'no-data text')
    expected_text = b''.join(line[1:] + b'\n' for line in header.split(b'\n')
                             if line.startswith(b';'))
    check([t for t, _, _ in structures] == [20, 20] and structures[1][2] == expected_text and
          structures[1][1] == comment(expected_text), 'no-data text: header Comment kept',
          structures)
    check(structures and b'BRELIN - Win32 Version 2.90\nInput file:  ' in structures[0][2],
          'no-data text: conversion Comment first')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bin', required=True)
    programs.BIN = parser.parse_args().bin
    return run_each_in_tmp(globals())


if __name__ == '__main__':
    sys.exit(main())
