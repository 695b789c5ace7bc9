"""Independent SUDS writer for the ASCII-form tests: packs tags, bodies and
data blocks with Python's struct module at the byte offsets of the record
model, without any of the suite's own code. Every body starts as zeros and
gets each field explicitly, so a test can say exactly which bytes it expects.
"""
import struct

UNSET_TIME = -2147472000
NO_VALUE = -32767

BODY_SIZE = {1: 12, 5: 108, 6: 32, 7: 96, 9: 540, 10: 80, 14: 100, 17: 32,
             20: 8, 23: 16, 32: 46, 33: 32}


def tag(struct_type, body_size, data_length):
    return struct.pack('<cchii', b'S', b'6', struct_type, body_size, data_length)


def structure(struct_type, body, data=b''):
    assert len(body) == BODY_SIZE[struct_type], (struct_type, len(body))
    return tag(struct_type, len(body), len(data)) + bytes(body) + data


def text(value, width):
    raw = value.encode('ascii')
    assert len(raw) <= width
    return raw + b'\0' * (width - len(raw))


def station_id(network, station, component, instrument_type=0):
    return (text(network, 4) + text(station, 5) + component.encode('ascii')
            + struct.pack('<h', instrument_type))


def long_station_id(network='', station='', component=''):
    return text(network, 8) + text(station, 16) + text(component, 8)


def put(body, offset, fmt, *values):
    struct.pack_into('<' + fmt, body, offset, *values)


def descrip_trace(sid, begin, letter, samples, rate, minimum, maximum,
                  long_id=long_station_id(), local_diff=0, descriptor='_',
                  noise=float(NO_VALUE), clipped=NO_VALUE, time_corr=0.0,
                  rate_corr=0.0):
    body = bytearray(96)
    body[0:12] = sid
    put(body, 12, 'd', begin)
    put(body, 20, 'h', local_diff)
    body[22] = ord(letter)
    body[23] = ord(descriptor)
    put(body, 24, 'hh', 0, 0)
    put(body, 28, 'i', samples)
    put(body, 32, 'ffff', rate, minimum, maximum, noise)
    put(body, 48, 'i', clipped)
    put(body, 52, 'd', time_corr)
    put(body, 60, 'f', rate_corr)
    body[64:96] = long_id
    return body


SAMPLE_PACK = {'2': 'i', 'l': 'i', 'i': 'h', 'q': 'h', 's': 'h', 'u': 'H',
               'f': 'f', 'd': 'd'}


def samples(letter, values):
    return struct.pack('<%d%s' % (len(values), SAMPLE_PACK[letter]), *values)


def station_comp(sid, latitude, longitude, elevation, long_id, channel=1,
                 effective=UNSET_TIME):
    body = bytearray(108)
    body[0:12] = sid
    put(body, 12, 'hh', 90, 0)
    put(body, 16, 'dd', latitude, longitude)
    put(body, 32, 'f', elevation)
    body[36:40] = b'_\x00_V'
    put(body, 40, 'h', 0)
    body[42:47] = b'_S1V_'
    body[47] = 0
    put(body, 48, 'fff', 2048.0, 8388607.0, 0.5)
    put(body, 60, 'hh', channel, 1)
    put(body, 64, 'i', effective)
    put(body, 68, 'ff', 0.0, 0.0)
    body[76:108] = long_id
    return body


def feature(sid, phase, onset, motion, phase_time, pick_time, long_id):
    body = bytearray(80)
    body[0:12] = sid
    put(body, 12, 'h', phase)
    body[14] = ord(onset)
    body[15] = ord(motion)
    put(body, 16, 'h', NO_VALUE)
    body[18:22] = b'__0_'
    put(body, 22, 'h', NO_VALUE)
    put(body, 24, 'd', phase_time)
    put(body, 32, 'ff', float(NO_VALUE), float(NO_VALUE))
    put(body, 40, 'i', pick_time)
    put(body, 44, 'hh', 0, NO_VALUE)
    body[48:80] = long_id
    return body


def origin(event_number, origin_time, latitude, longitude, depth, magnitude,
           model='hadley', solution_date=UNSET_TIME):
    body = bytearray(100)
    put(body, 0, 'ih', event_number, 0)
    body[6:12] = b'1F_H_C'
    put(body, 12, 'i', NO_VALUE)
    put(body, 16, 'ddd', origin_time, latitude, longitude)
    put(body, 40, 'ffff', depth, 0.5, 1.25, 0.125)
    body[56:62] = text(model, 6)
    put(body, 62, 'h', 120)
    put(body, 64, 'f', 4.5)
    put(body, 68, 'hhhhhhhh', 3, 3, 3, 1, 1, 1, 2, 2)
    put(body, 84, 'fff', magnitude, 1.0, 0.25)
    put(body, 96, 'i', solution_date)
    return body


def comment(text_bytes):
    body = bytearray(8)
    put(body, 0, 'hhhh', NO_VALUE, NO_VALUE, len(text_bytes), NO_VALUE)
    return body


def channel_set(set_type, network, name, entries, active=UNSET_TIME,
                inactive=UNSET_TIME, long_network='', long_name=''):
    """entries: (instrument, stream, channel, network, station, component, type)."""
    body = bytearray(46)
    put(body, 0, 'hh', set_type, len(entries))
    body[4:8] = text(network, 4)
    body[8:13] = text(name, 5)
    put(body, 14, 'ii', active, inactive)
    body[22:30] = text(long_network, 8)
    body[30:46] = text(long_name, 16)
    data = b''.join(struct.pack('<ihh', e[0], e[1], e[2]) + station_id(e[3], e[4], e[5], e[6])
                    for e in entries)
    return body, data


def calibration(sid, max_gain, normalization, points, begin, end, long_id):
    """points: up to 30 (pole_re, pole_im, zero_re, zero_im); the rest unset."""
    body = bytearray(540)
    body[0:12] = sid
    put(body, 12, 'ff', max_gain, normalization)
    for k in range(30):
        values = points[k] if k < len(points) else (float(NO_VALUE),) * 4
        put(body, 20 + 16 * k, 'ffff', *values)
    put(body, 500, 'ii', begin, end)
    body[508:540] = long_id
    return body


def moment(datatypes):
    body = bytearray(32)
    body[0] = datatypes
    body[1] = ord('_')
    body[2] = ord('_')
    put(body, 4, 'f', 1.5)
    put(body, 8, 'f', 2.0)
    return body
