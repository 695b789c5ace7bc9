"""Writes the SUDS test fixtures with Python's struct module, independently of
the library under test: each file is built from the format's byte layout
(12-byte tag 'S' '6' int16 type, int32 structure length, int32 data length,
then body and data, all little-endian). Usage: make_fixtures.py OUTDIR
"""
import os
import struct
import sys

UNSET_TIME = -2147472000


def tag(struct_type, struct_length, data_length, sync=b'S', machine=b'6'):
    return sync + machine + struct.pack('<hii', struct_type, struct_length, data_length)


def station_id(network, station, component, instrument_type=0):
    return (network.ljust(4, b'\0')[:4] + station.ljust(5, b'\0')[:5] + component +
            struct.pack('<h', instrument_type))


def station_comp(station):
    body = station_id(b'CI', station, b'Z')
    body += struct.pack('<hhddf', 90, 0, 34.5, -118.25, 812.5)
    return body.ljust(108, b'\0')


def descrip_trace(station, data_type, samples, rate):
    """A DescripTrace body with its station, sample letter, count and rate."""
    body = station_id(b'CI', station, b'Z')
    body += struct.pack('<dh', 1.0e9, 0) + data_type + b'_' + struct.pack('<hh', 0, 0)
    body += struct.pack('<if', samples, rate)
    return body.ljust(96, b'\0')


def comment(text):
    return struct.pack('<hhhh', 7, 0, len(text), 0)


def layers_default():
    return struct.pack('<fffffh', *([-32767.0] * 5), -32767).ljust(24, b'\0')


def descrip_trace_default_abcde(samples):
    """What the initialiser gives a DescripTrace, then station ABCDE, 'Z',
    data type 'i' and the sample count set by the writing test."""
    body = b'unk\0' + b'ABCDE' + b'Z' + struct.pack('<h', 0)
    body += struct.pack('<dh', float(UNSET_TIME), -32767) + b'i_' + struct.pack('<hh', 0, 0)
    body += struct.pack('<iffffi', samples, -32767.0, -32767.0, -32767.0, -32767.0, -32767)
    body += struct.pack('<df', 0.0, 0.0) + b'\0' * 32
    assert len(body) == 96
    return body


def feature_default():
    body = b'unk\0' + b'\0' * 5 + b'_' + struct.pack('<h', 0)
    body += struct.pack('<h', 0) + b'__' + struct.pack('<h', -32767) + b'____'
    body += struct.pack('<hdffih', -32767, float(UNSET_TIME), -32767.0, -32767.0, UNSET_TIME, 0)
    body += struct.pack('<h', -32767) + b'\0' * 32
    assert len(body) == 80
    return body


def origin_default():
    body = struct.pack('<ih', -32767, 0) + b'______' + struct.pack('<i', -32767)
    body += struct.pack('<ddd', float(UNSET_TIME), -32767.0, -32767.0)
    body += struct.pack('<ffff', *([-32767.0] * 4)) + b'\0' * 6 + struct.pack('<h', -32767)
    body += struct.pack('<f', -32767.0) + struct.pack('<8h', *([-32767] * 8))
    body += struct.pack('<fffi', -32767.0, -32767.0, -32767.0, UNSET_TIME)
    assert len(body) == 100
    return body


def write(outdir, name, content):
    with open(os.path.join(outdir, name), 'wb') as f:
        f.write(content)


def main():
    outdir = sys.argv[1]
    os.makedirs(outdir, exist_ok=True)

    samples = struct.pack('<5h', 1, -2, 300, -32768, 32767)
    three = (tag(5, 108, 0) + station_comp(b'ABCDE') +
             tag(7, 96, len(samples)) + descrip_trace(b'ABCDE', b'i', 5, 100.0) + samples +
             tag(20, 8, 5) + comment(b'hello') + b'hello')
    write(outdir, 'three.sud', three)                  # tags at 0, 120, 238
    write(outdir, 'empty.sud', b'')
    write(outdir, 'machine5.sud', tag(20, 8, 0, machine=b'5') + comment(b''))
    write(outdir, 'badsync.sud', tag(20, 8, 0, sync=b'X') + comment(b''))
    write(outdir, 'cut_body.sud', tag(20, 8, 0) + comment(b'') + tag(7, 96, 0) + b'\1' * 40)
    write(outdir, 'cut_tag.sud', tag(20, 8, 0) + comment(b'') + b'S6\x07\0\x60')
    # Files shorter than one tag: empty when their bytes begin as a tag does.
    write(outdir, 'short_tag_start.sud', b'S6\x14\0')
    write(outdir, 'short_text.sud', b'hello\n')
    write(outdir, 'short_machine5.sud', b'S5\x14')
    write(outdir, 'descrip_only.sud', tag(7, 96, 0) + descrip_trace(b'ABCDE', b'i', 0, 100.0))
    # A DescripTrace stored with only 40 body bytes, then a Comment.
    write(outdir, 'short_length.sud',
          tag(7, 40, 0) + descrip_trace(b'ABCDE', b'i', 0, 100.0)[:40] +
          tag(20, 8, 0) + comment(b''))

    block = bytes(i % 251 for i in range(100000))
    write(outdir, 'big_data.sud', tag(7, 96, 100000) + descrip_trace(b'BIG', b'i', 50000, 100.0) + block)
    write(outdir, 'big_data_short.sud',
          tag(7, 96, 100000) + descrip_trace(b'BIG', b'i', 50000, 100.0) + block[:99999])

    # Hostile tags: each follows one good Comment at offset 0.
    good = tag(20, 8, 0) + comment(b'')
    write(outdir, 'length541.sud', good + tag(9, 541, 0) + b'\x55' * 600)
    write(outdir, 'length_negative.sud', good + tag(20, -1, 0) + b'\x55' * 64)
    write(outdir, 'data_negative.sud', good + tag(20, 8, -5) + comment(b''))
    write(outdir, 'data_huge.sud', good + tag(20, 8, 0x7FFFFFF0) + comment(b'') + b'abc')
    # Second tag at 20: 20 + 12 + 8 - 40 would send a reader back to 0.
    write(outdir, 'backwards.sud', good + tag(20, 8, -40) + comment(b''))
    # Refused tags with usable lengths at 20, then a good Comment at 40.
    after = tag(20, 8, 5) + comment(b'hello') + b'hello'
    write(outdir, 'machine5_inside.sud', good + tag(20, 8, 0, machine=b'5') + comment(b'') + after)
    write(outdir, 'badsync_inside.sud', good + tag(20, 8, 0, sync=b'X') + comment(b'') + after)

    # What the writing test must produce, byte for byte.
    trace_samples = struct.pack('<3h', 1, -2, 300)
    expected = (tag(19, 24, 0) + layers_default() +
                tag(7, 96, 6) + descrip_trace_default_abcde(3) + trace_samples +
                tag(10, 80, 0) + feature_default() +
                tag(14, 100, 0) + origin_default())
    write(outdir, 'written_expected.sud', expected)


if __name__ == '__main__':
    main()
