"""Independent SUDS writer for the KORVEN tests.

Packs structures byte by byte with `struct` (little-endian tag 'S' '6',
type, body length, data length, then body and data block), so the fixtures
never come from the suite's own library.
"""
import struct

STATION_IDENT, DESCRIP_TRACE, COMMENT = 1, 7, 20
BODY_SIZE = {STATION_IDENT: 12, DESCRIP_TRACE: 96, COMMENT: 8}
SAMPLE_FORM = {'i': '<h', 'q': '<h', 's': '<H', 'u': '<H', 'l': '<i', '2': '<i',
               'f': '<f', 'd': '<d'}


def structure(struct_type, body, data=b'', body_size=None, data_length=None):
    """Tag, body and data block of one structure; body_size and data_length
    may be given to write a tag that disagrees with what follows."""
    size = BODY_SIZE[struct_type] if body_size is None else body_size
    body = body.ljust(size, b'\0')[:size]
    length = len(data) if data_length is None else data_length
    return struct.pack('<cchii', b'S', b'6', struct_type, size, length) + body + data


def station_id(station, component='Z', network='XX'):
    """The 12-byte StationIdentifier (network 4, station 5, component 1,
    instrument type int16)."""
    return (network.encode().ljust(4, b'\0')[:4] + station.encode().ljust(5, b'\0')[:5] +
            component.encode()[:1] + struct.pack('<h', 0))


def long_station_id(network='', station='', component=''):
    """The 32-byte LongStationIdentifier: texts of 8, 16 and 8 bytes."""
    return (network.encode().ljust(8, b'\0')[:8] + station.encode().ljust(16, b'\0')[:16] +
            component.encode().ljust(8, b'\0')[:8])


def pack_samples(letter, samples):
    return b''.join(struct.pack(SAMPLE_FORM[letter], value) for value in samples)


def descrip_trace(samples, rate=100.0, letter='i', station='STA', component='Z',
                  network='XX', long_id=None, rate_correction=0.0, sample_count=None,
                  data=None, data_length=None, begin=1.0e9):
    """A DescripTrace and its samples. long_id is the 32-byte long identifier
    (empty by default, so the short one names the trace)."""
    body = bytearray(96)
    body[0:12] = station_id(station, component, network)
    struct.pack_into('<d', body, 12, begin)
    body[22] = ord(letter)
    struct.pack_into('<i', body, 28, len(samples) if sample_count is None else sample_count)
    struct.pack_into('<f', body, 32, rate)
    struct.pack_into('<f', body, 60, rate_correction)
    if long_id is not None:
        body[64:96] = long_id
    if data is None:
        data = pack_samples(letter, samples)
    return structure(DESCRIP_TRACE, bytes(body), data, data_length=data_length)


def comment(text):
    body = struct.pack('<hhh', 1, len(text), 0)
    return structure(COMMENT, body, text.encode())


def write(path, *structures):
    with open(path, 'wb') as out:
        for item in structures:
            out.write(item)
