"""Independent SUDS writer for the PELARO, GORVAL and BANTREL tests: tags,
bodies and data blocks packed with Python's struct module at the byte
offsets of the SUDS record model, without any of the suite's own code.
Bodies start as zeros; each builder sets the fields a test cares about.
A reader of the same kind takes apart files that another program wrote.
"""
import struct

UNSET_TIME = -2147472000.0
NO_VALUE = -32767

BODY_SIZE = {1: 12, 5: 108, 7: 96, 10: 80, 20: 8}

# Packing letter and width of one sample of each SUDS data type.
SAMPLE_PACK = {'i': 'h', 'q': 'h', 's': 'h', 'u': 'H', 'l': 'i', '2': 'i',
               'f': 'f', 'd': 'd'}


def structure(struct_type, body, data=b'', data_length=None):
    """Tag ('S', '6', type, body length, data length) + body + data block."""
    if data_length is None:
        data_length = len(data)
    return (struct.pack('<cchii', b'S', b'6', struct_type, len(body), data_length)
            + bytes(body) + bytes(data))


def text(value, width):
    raw = value.encode('latin-1') if isinstance(value, str) else bytes(value)
    assert len(raw) <= width, (value, width)
    return raw + b'\0' * (width - len(raw))


def station_id(station, network='unk', component='z', instrument=0):
    return (text(network, 4) + text(station, 5) + text(component, 1)
            + struct.pack('<h', instrument))


def long_station_id(network='', station='', component=''):
    return text(network, 8) + text(station, 16) + text(component, 8)


def station_comp(sid, channel=0, azimuth=NO_VALUE, incidence=NO_VALUE, long_id=None):
    body = bytearray(108)
    body[0:12] = sid
    struct.pack_into('<hh', body, 12, azimuth, incidence)
    struct.pack_into('<h', body, 60, channel)
    body[76:108] = long_id if long_id is not None else long_station_id()
    return structure(5, body)


def pack_samples(letter, values):
    return struct.pack('<%d%s' % (len(values), SAMPLE_PACK[letter]), *values)


def descrip_trace(sid, begin, letter, values, rate=100.0, long_id=None,
                  time_corr=0.0, rate_corr=0.0, samples=None, data=None):
    """A DescripTrace with its data block; samples overrides the stored
    count and data the block, for files whose count and block disagree."""
    body = bytearray(96)
    body[0:12] = sid
    struct.pack_into('<d', body, 12, begin)
    body[22] = ord(letter)
    body[23] = ord('_')
    struct.pack_into('<i', body, 28, len(values) if samples is None else samples)
    struct.pack_into('<f', body, 32, rate)
    struct.pack_into('<d', body, 52, time_corr)
    struct.pack_into('<f', body, 60, rate_corr)
    body[64:96] = long_id if long_id is not None else long_station_id()
    if data is None:
        data = pack_samples(letter, values)
    return structure(7, body, data)


def feature(sid, phase, time, onset='_', motion='_', quality='_'):
    body = bytearray(80)
    body[0:12] = sid
    struct.pack_into('<h', body, 12, phase)
    body[14] = ord(onset)
    body[15] = ord(motion)
    body[18] = ord('_')
    body[19] = ord(quality)
    struct.pack_into('<d', body, 24, time)
    return structure(10, body)


def comment(words):
    raw = words.encode('ascii')
    body = bytearray(8)
    struct.pack_into('<hhh', body, 0, 0, 0, len(raw))
    return structure(20, body, raw)


def write(path, *structures):
    with open(path, 'wb') as stream:
        for piece in structures:
            stream.write(piece)
    return path


def read(path):
    """Every structure of a SUDS file as (type, body, data block); fails on
    a tag or block cut short."""
    with open(path, 'rb') as stream:
        raw = stream.read()
    structures, offset = [], 0
    while offset < len(raw):
        sync, machine, struct_type, length, data_length = struct.unpack_from(
            '<cchii', raw, offset)
        assert (sync, machine) == (b'S', b'6'), 'out of sync at %d' % offset
        body_end = offset + 12 + length
        data_end = body_end + data_length
        assert length >= 0 and data_length >= 0 and data_end <= len(raw), offset
        structures.append((struct_type, raw[offset + 12:body_end], raw[body_end:data_end]))
        offset = data_end
    return structures


def unpack_samples(letter, data):
    size = struct.calcsize('<' + SAMPLE_PACK[letter])
    return list(struct.unpack('<%d%s' % (len(data) // size, SAMPLE_PACK[letter]), data))
