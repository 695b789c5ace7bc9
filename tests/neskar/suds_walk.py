"""Independent SUDS reader for the NESKAR tests: walks a file tag by tag with
Python's struct module and insists that every structure is whole, in sync
and (unless a test allows otherwise) of its type's size, and that the last
one ends exactly at the end of the file."""
import struct

from suds_writer import BODY_SIZE

BODY_SIZE = dict(BODY_SIZE)
BODY_SIZE[31] = 114


def walk(data, odd_lengths=()):
    """Returns [(position, type, body, data block)]; raises ValueError on any
    fault. odd_lengths: positions whose stored body length may differ."""
    out = []
    pos = 0
    while pos < len(data):
        if pos + 12 > len(data):
            raise ValueError('tag cut short at %d' % pos)
        sync, machine, kind, length, data_length = struct.unpack_from('<cchii', data, pos)
        if sync != b'S' or machine != b'6':
            raise ValueError('out of sync at %d' % pos)
        if length != BODY_SIZE.get(kind, length) and pos not in odd_lengths:
            raise ValueError('type %d at %d has length %d' % (kind, pos, length))
        end = pos + 12 + length + data_length
        if length < 0 or data_length < 0 or end > len(data):
            raise ValueError('structure at %d overruns the file' % pos)
        body = data[pos + 12:pos + 12 + length]
        out.append((pos, kind, body, data[pos + 12 + length:end]))
        pos = end
    return out
