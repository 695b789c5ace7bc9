"""Independent SUDS writer and reader for the waveform-editing tests.

Builds structures byte by byte with `struct` (little-endian, the tag
'S' '6' type length data-length, then body, then data block) and reads
files back the same way, so the tests never rely on the suite's own library.
"""
import calendar
import struct

BODY_SIZE = {1: 12, 5: 108, 6: 32, 7: 96, 10: 80, 20: 8, 30: 64, 31: 114}
STATION_COMP, MUX_DATA, DESCRIP_TRACE, FEATURE, COMMENT = 5, 6, 7, 10, 20
TIME_CORRECTION, INSTRUMENT = 30, 31

SAMPLE_FORM = {'i': '<h', 'q': '<h', 's': '<H', 'u': '<H', 'l': '<i', '2': '<i',
               'f': '<f', 'd': '<d'}


def epoch(year, month, day, hour=0, minute=0, second=0.0):
    """Seconds since 1970 of a GMT date and time."""
    return calendar.timegm((year, month, day, hour, minute, 0, 0, 0, 0)) + second


def f32(value):
    """value rounded to an IEEE single, as a float field holds it."""
    return struct.unpack('<f', struct.pack('<f', value))[0]


def station_id(station, component='Z', network='XX', instrument=0):
    """The 12-byte StationIdentifier; a five-letter name has no terminator."""
    return (network.encode().ljust(4, b'\0')[:4] + station.encode().ljust(5, b'\0')[:5] +
            component.encode() + struct.pack('<h', instrument))


def structure(struct_type, body, data=b''):
    """Tag, body (padded to the type's size) and data block of one structure."""
    size = BODY_SIZE[struct_type]
    body = body.ljust(size, b'\0')
    assert len(body) == size
    return struct.pack('<cchii', b'S', b'6', struct_type, size, len(data)) + body + data


def pack_samples(letter, samples):
    form = SAMPLE_FORM[letter]
    return b''.join(struct.pack(form, value) for value in samples)


def unpack_samples(letter, data):
    form = SAMPLE_FORM[letter]
    size = struct.calcsize(form)
    assert len(data) % size == 0, 'data block not whole samples'
    return [struct.unpack_from(form, data, i)[0] for i in range(0, len(data), size)]


def descrip_trace(station, begin, letter, samples, rate, time_correction=0.0,
                  rate_correction=0.0, component='Z', sample_count=None, data=None):
    """A DescripTrace with its samples. Fields the programs do not touch get
    recognisable values, so that copying them unchanged can be checked."""
    body = bytearray(96)
    body[0:12] = station_id(station, component)
    struct.pack_into('<d', body, 12, begin)
    struct.pack_into('<h', body, 20, 7)
    body[22] = ord(letter)
    body[23] = ord('w')
    struct.pack_into('<hh', body, 24, 11, 12)
    struct.pack_into('<i', body, 28, len(samples) if sample_count is None else sample_count)
    struct.pack_into('<f', body, 32, rate)
    struct.pack_into('<fff', body, 36, -5.0, 5.0, 1.5)
    struct.pack_into('<i', body, 48, 3)
    struct.pack_into('<d', body, 52, time_correction)
    struct.pack_into('<f', body, 60, rate_correction)
    body[64:72] = b'NET\0\0\0\0\0'
    if data is None:
        data = pack_samples(letter, samples)
    return structure(DESCRIP_TRACE, bytes(body), data)


def station_comp(station, letter, component='Z'):
    body = bytearray(108)
    body[0:12] = station_id(station, component)
    struct.pack_into('<hh', body, 12, 90, 0)
    body[43] = ord('v')
    body[44] = ord(letter)
    body[45] = ord('d')
    return structure(STATION_COMP, bytes(body))


def instrument(station, letter, component='Z'):
    body = bytearray(114)
    body[0:12] = station_id(station, component)
    body[19] = ord(letter)
    return structure(INSTRUMENT, bytes(body))


def feature(station, phase_time, number=0, component='Z'):
    body = bytearray(80)
    body[0:12] = station_id(station, component)
    struct.pack_into('<h', body, 12, 50)
    struct.pack_into('<d', body, 24, phase_time)
    struct.pack_into('<i', body, 40, number)
    return structure(FEATURE, bytes(body))


def time_correction(station, seconds):
    body = bytearray(64)
    body[0:12] = station_id(station)
    struct.pack_into('<d', body, 12, seconds)
    return structure(TIME_CORRECTION, bytes(body))


def comment(text):
    data = text.encode()
    return structure(COMMENT, struct.pack('<hhh', 0, 0, len(data)), data)


def mux_data():
    return structure(MUX_DATA, b'XX\0\0')


def write_file(path, *structures):
    with open(path, 'wb') as out:
        out.write(b''.join(structures))


class Struct:
    """One structure read back: type, body bytes, data block bytes."""

    def __init__(self, struct_type, body, data):
        self.type, self.body, self.data = struct_type, body, data

    def station(self):
        return self.body[4:9].rstrip(b'\0').decode()

    # DescripTrace fields.
    def begin(self):
        return struct.unpack_from('<d', self.body, 12)[0]

    def letter(self):
        return chr(self.body[22])

    def count(self):
        return struct.unpack_from('<i', self.body, 28)[0]

    def rate(self):
        return struct.unpack_from('<f', self.body, 32)[0]

    def time_correction(self):
        return struct.unpack_from('<d', self.body, 52)[0]

    def rate_correction(self):
        return struct.unpack_from('<f', self.body, 60)[0]

    def samples(self):
        return unpack_samples(self.letter(), self.data)


def read_file(path):
    """Every structure of a SUDS file; fails on a tag or block cut short."""
    with open(path, 'rb') as stream:
        raw = stream.read()
    result, offset = [], 0
    while offset < len(raw):
        sync, machine, struct_type, length, data_length = struct.unpack_from('<ccHii', raw, offset)
        assert (sync, machine) == (b'S', b'6'), 'out of sync at %d' % offset
        body_end = offset + 12 + length
        data_end = body_end + data_length
        assert data_end <= len(raw), 'structure cut short at %d' % offset
        result.append(Struct(struct_type, raw[offset + 12:body_end], raw[body_end:data_end]))
        offset = data_end
    return result


def traces(path):
    """The DescripTraces of a file by station name."""
    return {s.station(): s for s in read_file(path) if s.type == DESCRIP_TRACE}
