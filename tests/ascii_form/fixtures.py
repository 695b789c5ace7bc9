"""The fixtures of the ASCII-form tests, written by the independent writer:
the DescripTrace example of the form, and a file holding every structure
type the suite writes, with values the text form keeps exactly (times on
binary fractions of a second, singles with few digits, full-width texts).
"""
import struct

from suds_writer import (UNSET_TIME, calibration, channel_set, comment, descrip_trace,
                         feature, long_station_id, moment, origin, samples, station_comp,
                         station_id, structure)

# 2003-06-16 14:05:09.5, the example's initial sample time.
EXAMPLE_TIME = 1055772309.5

EXAMPLE_SAMPLES = [3, -1, 0, 12, 52, -37, 8, 7, 6, 5, 4, 3]

EXAMPLE_TEXT = """
$ 7 24 ; DescripTrace structure
BK                             ; network
CMB                            ; station name
Z                              ; component
0                              ; instrument type
06/16/03 14:05:09.500000       ; initial sample time
0                              ; local time diff
i                              ; data type
_                              ; data descriptor
0                              ; digitized by
0                              ; processed by
12                             ; number of samples
100.000000                     ; samples per second
-37.000000                     ; minimum data value
52.000000                      ; maximum data value
-32767.000000                  ; average noise
-32767                         ; num clipped samples
+0.000000                      ; time correction
+0.000000                      ; rate correction
BK                             ; long network
CMB                            ; long station
HHZ                            ; long component
     3     -1      0     12     52    -37      8      7      6      5 
     4      3 
"""


def example_file():
    body = descrip_trace(station_id('BK', 'CMB', 'Z'), EXAMPLE_TIME, 'i', 12, 100.0, -37.0, 52.0,
                         long_station_id('BK', 'CMB', 'HHZ'))
    return structure(7, body, samples('i', EXAMPLE_SAMPLES))


# One trace per data letter, with values that span each letter's range.
TRACE_VALUES = {
    '2': [8388607, -8388608, 0, 1, -1, 42],
    'l': [2147483647, -2147483648, 0, 12, 48, -5, 7],
    'i': [32767, -32768, -1, 0, 1, 2, 3, 4, 5, 6, 7],
    'q': [2047, -2048, 0, 1],
    's': [0, 2048, 4095],
    'u': [0, 32767, 65535, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10],
    'f': [1.5, -0.25, 1234.5, 0.0, -1e-20, 3.0e38],
    'd': [0.1, 1.0 / 3.0, -2.5e-300, 1e300, 0.0, -7.0, 123456789.123456789],
}


def every_type_file():
    """Every structure type the suite writes, Comments included; each
    Comment's text ends with a line feed, as the text form keeps it."""
    parts = []
    first = comment(b'Sample event for the round trip\nsecond line\n')
    parts.append(structure(20, first, b'Sample event for the round trip\nsecond line\n'))
    five = station_id('ABCD', 'PKDHX', 'Z', 3)
    parts.append(structure(5, station_comp(five, 35.945171, -120.541603, 212.5,
                                           long_station_id('BK', 'PKDHX', 'HHZ'),
                                           effective=1041379200)))
    parts.append(structure(5, station_comp(station_id('BK', 'CMB', 'N'), 38.0350, -120.3865,
                                           697.0, long_station_id('BK', 'CMB', 'HHN'))))
    for n, (letter, values) in enumerate(TRACE_VALUES.items()):
        body = descrip_trace(station_id('BK', 'PKDHX', 'Z'), EXAMPLE_TIME + n, letter,
                             len(values), 100.0, -32767.0, 32767.0,
                             long_station_id('BK', 'PKDHX', 'HHZ'))
        parts.append(structure(7, body, samples(letter, values)))
    parts.append(structure(7, descrip_trace(station_id('unk', '', '_'), UNSET_TIME, '_', -32767,
                                            -32767.0, -32767.0, -32767.0)))
    parts.append(structure(10, feature(five, 50, 'i', 'c', EXAMPLE_TIME + 2.25, 1055772312,
                                       long_station_id('BK', 'PKDHX', 'HHZ'))))
    parts.append(structure(10, feature(station_id('BK', 'CMB', 'N'), 100, 'e', '_', UNSET_TIME,
                                       UNSET_TIME, long_station_id())))
    parts.append(structure(14, origin(4711, EXAMPLE_TIME - 3.5, 36.25, -120.75, 8.5, 3.25,
                                      solution_date=1055800000)))
    second = b'Origin from the sample picks\n'
    parts.append(structure(20, comment(second), second))
    cs_body, cs_data = channel_set(1, 'BKAB', 'SETAB', [
        (1001, 1, 1, 'BK', 'CMB', 'Z', 0),
        (1002, 1, 2, 'ABCD', 'PKDHX', 'N', 3),
        (1003, 2, 3, '', '', '_', 0),
    ], active=1041379200, long_network='BKNET', long_name='campaign 2003')
    parts.append(structure(32, cs_body, cs_data))
    points = [(-6.25, 3.125, 0.0, 0.0), (-0.5, -0.125, 1.5, 2.0)]
    parts.append(structure(9, calibration(station_id('BK', 'CMB', 'Z'), 1500.0, 0.75, points,
                                          1041379200, UNSET_TIME,
                                          long_station_id('BK', 'CMB', 'HHZ'))))
    parts.append(structure(17, moment(0x80)))
    return b''.join(parts)


def drop_comments(data):
    """The structures of a SUDS image without its Comments."""
    import struct
    kept, pos = [], 0
    while pos < len(data):
        struct_type, body_size, data_length = struct.unpack_from('<hii', data, pos + 2)
        end = pos + 12 + body_size + data_length
        if struct_type != 20:
            kept.append(data[pos:end])
        pos = end
    return b''.join(kept)


def split_structures(data):
    """(type, bytes) of each structure of a SUDS image."""
    import struct
    out, pos = [], 0
    while pos < len(data):
        struct_type, body_size, data_length = struct.unpack_from('<hii', data, pos + 2)
        end = pos + 12 + body_size + data_length
        out.append((struct_type, data[pos:end]))
        pos = end
    return out


def epoch(year, month, day, hour=0, minute=0, second=0.0):
    """Seconds since 1970 of a proleptic Gregorian date, by Python's own
    calendar (an oracle independent of the suite's time library)."""
    import datetime
    days = (datetime.date(year, month, day) - datetime.date(1970, 1, 1)).days
    return days * 86400 + hour * 3600 + minute * 60 + second


# Times that two-digit years cannot carry, and the real instant whose
# two-digit text is that of the unset time.
TRACE_1964 = epoch(1964, 7, 10, 12, 0, 1.5)
STATION_1964 = int(epoch(1964, 1, 1))
ORIGIN_2100 = epoch(2100, 2, 28, 23, 59, 59.75)
UNSET_LOOKALIKE = epoch(2001, 12, 14)

MOMENT_TENSOR = [2.0, -1.5, 0.25, 3.0, -0.125, 7.5]
COVARIANCE = [0.5, 0.25, 0.125, 1.0, -0.5, 2.0, 0.0, -4.0, 8.0, 16.0]


def tag_and(struct_type, body, data=b''):
    """A structure whose type the shared writer has no body size for."""
    return (struct.pack('<cchii', b'S', b'6', struct_type, len(body), len(data)) +
            bytes(body) + data)


def historic_file():
    """A 1964 trace (and a 32-bit 1964 time), a 2100 Origin, a Feature at
    2001-12-14 00:00:00 next to unset times, a full moment tensor and a full
    covariance matrix."""
    sid = station_id('BK', 'CMB', 'Z')
    parts = [structure(5, station_comp(sid, 38.0350, -120.3865, 697.0,
                                       long_station_id('BK', 'CMB', 'HHZ'),
                                       effective=STATION_1964))]
    trace = descrip_trace(sid, TRACE_1964, 'i', 3, 20.0, -5.0, 9.0,
                          long_station_id('BK', 'CMB', 'HHZ'))
    parts.append(structure(7, trace, samples('i', [9, -5, 1])))
    parts.append(structure(14, origin(1964, ORIGIN_2100, 61.25, -147.5, 25.0, 6.5)))
    parts.append(structure(10, feature(sid, 50, 'i', 'c', UNSET_LOOKALIKE,
                                       int(UNSET_LOOKALIKE), long_station_id())))
    parts.append(structure(10, feature(sid, 100, 'e', '_', UNSET_TIME, UNSET_TIME,
                                       long_station_id())))
    body = bytearray(moment(5))
    struct.pack_into('<6f', body, 8, *MOMENT_TENSOR)
    parts.append(structure(17, body))
    parts.append(tag_and(15, struct.pack('<10f', *COVARIANCE)))
    return b''.join(parts)
