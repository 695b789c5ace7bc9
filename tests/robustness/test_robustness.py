#!/usr/bin/python3
"""Every program that reads files, fed damaged copies of small valid inputs.

The valid inputs are written here with Python's struct module (SUDS files by
the independent writer suds_writer.py, a Mini-SEED record with hand-packed
Steim-1 frames, plot metafiles, printouts and layer files as plain text).
Each mutation below derives one damaged copy; each program in its row is run
on it in a private directory, stdin from /dev/null, without a display, with
plot mode 3 and a plot queue inside that directory.

A run passes when the program ends by itself within the timeout with exit
code 0 or 1 and no sanitizer report. Outputs are not compared: the programs'
own tests do that. The random seed is fixed, so every run sees the same bytes.
"""
import argparse
import concurrent.futures
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
from suds_writer import (comment, descrip_trace, feature, long_station_id, origin,
                         samples, station_comp, station_id, structure)

TIMEOUT = 10
SANITIZER_MARKS = ('runtime error:', 'AddressSanitizer', 'UndefinedBehaviorSanitizer',
                   'LeakSanitizer')
NAN = float('nan')
INF = float('inf')
SEED = 20240611
HERE = os.path.dirname(os.path.abspath(__file__))


def f32_bytes(value):
    return struct.pack('<f', value)


def patch(data, offset, fmt, *values):
    out = bytearray(data)
    struct.pack_into(fmt, out, offset, *values)
    return bytes(out)


def flipped(data, count, rng):
    out = bytearray(data)
    for _ in range(count):
        out[rng.randrange(len(out))] ^= 1 << rng.randrange(8)
    return bytes(out)


# ---------------------------------------------------------------- SUDS input
# StationComp, DescripTrace with 400 long samples, Feature, Origin, Comment.
BEGIN = 1055772309.5
SID = station_id('XX', 'ABC', 'Z')
LONG_ID = long_station_id('XX', 'ABC', 'HHZ')
TRACE_VALUES = [int(800 * math.sin(k / 7.0)) + (4000 if 200 <= k < 210 else 0)
                for k in range(400)]
COMMENT_TEXT = b'robustness seed file\n'

STATION = structure(5, station_comp(SID, 38.7, -9.1, 112.0, LONG_ID))
TRACE = structure(7, descrip_trace(SID, BEGIN, 'l', len(TRACE_VALUES), 100.0,
                                   float(min(TRACE_VALUES)), float(max(TRACE_VALUES)),
                                   LONG_ID),
                  samples('l', TRACE_VALUES))
FEATURE = structure(10, feature(SID, 50, 'i', 'c', BEGIN + 2.0, -2147472000, LONG_ID))
ORIGIN = structure(14, origin(7, BEGIN, 38.5, -9.0, 10.0, 2.5))
COMMENT = structure(20, comment(COMMENT_TEXT), COMMENT_TEXT)
SUDS = STATION + TRACE + FEATURE + ORIGIN + COMMENT

TRACE_AT = len(STATION)            # tag of the DescripTrace
TRACE_BODY = TRACE_AT + 12         # its body
TRACE_DATA = TRACE_BODY + 96       # its samples
FEATURE_AT = len(STATION + TRACE)
ORIGIN_AT = FEATURE_AT + len(FEATURE)
COMMENT_AT = ORIGIN_AT + len(ORIGIN)


# Which programs run a SUDS mutation. The common kinds of damage ('every')
# go to every reader and to FELDRIN's second input; the rest of a group's
# rows go to `width` of its programs in turn, so that each program meets
# each kind of damage while the run stays short.
SUDS_GROUPS = {  # group: (programs, width)
    'every': (['tovask', 'pelaro', 'bantrel', 'gorval', 'keltra', 'feldrin', 'korven',
               'neskar', 'rotavel'], 9),
    'most': (['tovask', 'pelaro', 'bantrel', 'gorval', 'keltra', 'feldrin', 'korven',
              'neskar', 'rotavel'], 3),
    'wave': (['pelaro', 'gorval', 'keltra', 'korven', 'neskar', 'rotavel'], 4),
    'event': (['tovask', 'bantrel', 'feldrin', 'neskar'], 4),
}


def group_programs(group, row):
    """The programs of the row-th mutation of a group."""
    programs, width = SUDS_GROUPS[group]
    return [programs[(row * width + k) % len(programs)] for k in range(width)]


def suds_mutations():
    """(mutation, program group, damaged file)."""
    rng = random.Random(SEED)
    flips = [flipped(SUDS, 12, rng) for _ in range(3)]
    table = [
        ('valid', 'every', SUDS),
        ('empty file', 'every', b''),
        ('garbage', 'every', bytes(random.Random(SEED + 1).randrange(256) for _ in range(3000))),
        ('truncated in a tag', 'most', SUDS[:TRACE_AT + 5]),
        ('truncated in a body', 'most', SUDS[:TRACE_BODY + 50]),
        ('truncated in samples', 'every', SUDS[:TRACE_DATA + 801]),
        ('truncated in comment text', 'most', SUDS[:COMMENT_AT + 25]),
        ('truncated after 11 bytes', 'most', SUDS[:11]),
        ('12 bits flipped #0', 'every', flips[0]),
        ('12 bits flipped #1', 'most', flips[1]),
        ('12 bits flipped #2', 'most', flips[2]),
        ('trace body size -1', 'most', patch(SUDS, TRACE_AT + 4, '<i', -1)),
        ('trace body size 0x7fffffff', 'every', patch(SUDS, TRACE_AT + 4, '<i', 0x7fffffff)),
        ('trace body size 540', 'most', patch(SUDS, TRACE_AT + 4, '<i', 540)),
        ('trace body size 541', 'most', patch(SUDS, TRACE_AT + 4, '<i', 541)),
        ('trace body size 0', 'most', patch(SUDS, TRACE_AT + 4, '<i', 0)),
        ('tag pointing backwards', 'most', patch(SUDS, TRACE_AT + 8, '<i', -108)),
        ('trace data length -1', 'every', patch(SUDS, TRACE_AT + 8, '<i', -1)),
        ('trace data length 0x7fffffff', 'every', patch(SUDS, TRACE_AT + 8, '<i', 0x7fffffff)),
        ('trace data length 0', 'most', patch(SUDS, TRACE_AT + 8, '<i', 0)),
        ('trace data length 541', 'most', patch(SUDS, TRACE_AT + 8, '<i', 541)),
        ('unknown structure type', 'most', patch(SUDS, FEATURE_AT + 2, '<h', 999)),
        ('bad sync byte', 'most', patch(SUDS, FEATURE_AT, '<c', b'X')),
        ('texts without NULs', 'most', bytes(
            0x41 if (TRACE_BODY <= i < TRACE_BODY + 12 or TRACE_BODY + 64 <= i < TRACE_BODY + 96
                     or 12 <= i < 24 or 88 <= i < 120) else b
            for i, b in enumerate(SUDS))),
        ('second trace count 0x7fffffff', 'every',
         SUDS + patch(TRACE, 12 + 28, '<i', 0x7fffffff)),
    ]
    for value in (0, -1, -0x80000000, 0x7fffffff):
        table.append(('sample count %d' % value, 'wave', patch(SUDS, TRACE_BODY + 28, '<i', value)))
    for value in (0.0, -100.0, NAN, INF, 1e-40, 3e38):
        table.append(('sample rate %r' % value, 'wave', patch(SUDS, TRACE_BODY + 32, '<f', value)))
    for value in (NAN, -1e300):
        table.append(('begin time %r' % value, 'wave', patch(SUDS, TRACE_BODY + 12, '<d', value)))
    for value in (NAN, 3e38):
        table.append(('minimum/maximum %r' % value, 'wave',
                      patch(patch(SUDS, TRACE_BODY + 36, '<f', value), TRACE_BODY + 40, '<f',
                            -value)))
    table.append(('time correction nan', 'wave', patch(SUDS, TRACE_BODY + 52, '<d', NAN)))
    table.append(('rate correction nan', 'wave', patch(SUDS, TRACE_BODY + 60, '<f', NAN)))
    for letter in (b'?', b'\0', b'd'):
        table.append(('data type %r' % letter, 'wave', patch(SUDS, TRACE_BODY + 22, '<c', letter)))
    # Samples that are not numbers once read as floating point.
    table.append(('float samples nan', 'wave', patch(
        patch(SUDS, TRACE_BODY + 22, '<c', b'f'), TRACE_DATA + 8, '<4f', *(NAN, INF, -INF, 3e38))))
    table.append(('feature time nan', 'event', patch(SUDS, FEATURE_AT + 12 + 24, '<d', NAN)))
    for value in (NAN, INF):
        table.append(('origin fields %r' % value, 'event', patch(patch(patch(
            SUDS, ORIGIN_AT + 12 + 16, '<d', value), ORIGIN_AT + 12 + 24, '<d', value),
            ORIGIN_AT + 12 + 40, '<f', value)))
    for value in (-1, 0x7fff, 0):
        table.append(('comment length %d' % value, 'event',
                      patch(SUDS, COMMENT_AT + 12 + 4, '<h', value)))
    table.append(('comment data length 0x7fffffff', 'event',
                  patch(SUDS, COMMENT_AT + 8, '<i', 0x7fffffff)))
    return table


# ------------------------------------------------------ ASCII form (brelin)
def ascii_mutations():
    with open(os.path.join(HERE, '..', '..', 'samples', 'example.txt'), 'rb') as f:
        text = f.read()
    rng = random.Random(SEED + 2)
    lines = text.split(b'\n')
    table = [('valid', lambda: text),
             ('CRLF lines', lambda: text.replace(b'\n', b'\r\n')),
             ('binary garbage', lambda: bytes(random.Random(SEED + 3).randrange(256)
                                              for _ in range(4000))),
             ('NUL bytes', lambda: text.replace(b';', b'\0', 40)),
             ('over-long line', lambda: b'\n'.join(lines[:8] + [b'7' * 20000] + lines[9:])),
             ('over-long header', lambda: b'$ 7 ' + b'9' * 5000 + b'\n' + text),
             ('no final newline', lambda: text.rstrip(b'\n')),
             ('numbers nan', lambda: text.replace(b'100.000000', b'nan       ')),
             ('numbers inf', lambda: text.replace(b'100.000000', b'inf       ')),
             ('numbers 1e999', lambda: text.replace(b'38.712300', b'1e999    ')),
             ('rate 0', lambda: text.replace(b'100.000000', b'0.0')),
             ('rate 1e-40', lambda: text.replace(b'100.000000', b'1e-40')),
             ('sample count huge', lambda: text.replace(b'\n60    ', b'\n2147483647 ', 1)),
             ('sample count -1', lambda: text.replace(b'\n60    ', b'\n-1    ', 1)),
             ('sample count 0', lambda: text.replace(b'\n60    ', b'\n0     ', 1)),
             ('sample values huge', lambda: text.replace(b'   148 ', b' 99999999999999999999 ')),
             ('time text garbage', lambda: text.replace(b'06/16/03 14:05:07.500000',
                                                        b'99/99/99 99:99:nan      ')),
             ('data length huge', lambda: text.replace(b'$ 7 120', b'$ 7 2147483647')),
             ('data length -1', lambda: text.replace(b'$ 7 120', b'$ 7 -1')),
             ('data length 541', lambda: text.replace(b'$ 7 120', b'$ 7 541')),
             ('structure type 99', lambda: text.replace(b'$ 5 0', b'$ 99 0')),
             ('structure type -1', lambda: text.replace(b'$ 5 0', b'$ -1 0')),
             ('header only', lambda: b'$ 7 120 ; DescripTrace structure\n'),
             ('samples cut', lambda: text[:text.index(b'$ 10 0')] if b'$ 10 0' in text else text)]
    for cut in (1, 300, len(text) // 2, len(text) - 5):
        table.append(('truncated at %d' % cut, lambda cut=cut: text[:cut]))
    for k in range(2):
        seeded = flipped(text, 40, rng)
        table.append(('40 bits flipped #%d' % k, lambda data=seeded: data))
    for k in range(1):
        shuffled = list(lines)
        random.Random(SEED + 10 + k).shuffle(shuffled)
        table.append(('lines shuffled #%d' % k, lambda data=b'\n'.join(shuffled): data))
    return table


# ---------------------------------------------------------------- Mini-SEED
def steim1_record(sequence=1, count=100):
    """One 4096-byte record: header, blockette 1000, data from byte 64 as
    Steim-1 frames of four 8-bit differences a word."""
    values = [int(30 * math.sin(k / 5.0)) for k in range(count)]
    diffs = [0] + [values[k] - values[k - 1] for k in range(1, count)]
    words = [diffs[k:k + 4] + [0] * (4 - len(diffs[k:k + 4])) for k in range(0, count, 4)]
    head = (b'%06d' % sequence + b'D ' + b'ABC  ' + b'  ' + b'HHZ' + b'XX'
            + struct.pack('>HHBBBBH', 2003, 166, 14, 30, 12, 0, 5000)
            + struct.pack('>Hhh', count, 100, 1) + b'\0\0\0' + bytes([1])
            + struct.pack('>iHH', 0, 64, 48))
    blockette = struct.pack('>HHBBBB', 1000, 0, 10, 1, 12, 0)
    record = bytearray(head + blockette + b'\0' * (64 - len(head) - len(blockette)))
    frames, index = [], 0
    while index < len(words) or not frames:
        first = not frames
        slots = 13 if first else 15
        chunk = words[index:index + slots]
        index += slots
        control = 0
        body = []
        if first:
            body = [values[0], values[-1]]
        for w, four in enumerate(chunk):
            control |= 1 << (30 - 2 * (w + (3 if first else 1)))
            body.append(struct.unpack('>i', struct.pack('>4b', *four))[0])
        frame = [control] + body + [0] * (15 - len(body))
        frames.append(struct.pack('>I15i', *frame))
    record += b''.join(frames)
    return bytes(record + b'\0' * (4096 - len(record)))


def mseed_mutations():
    one = steim1_record()
    rng = random.Random(SEED + 4)
    table = [('valid', lambda: one),
             ('empty file', lambda: b''),
             ('garbage', lambda: bytes(random.Random(SEED + 5).randrange(256)
                                       for _ in range(8192))),
             ('two records, sequence backwards',
              lambda: steim1_record(2) + steim1_record(1)),
             ('sequence not digits', lambda: b'ABCDEF' + one[6:]),
             ('all control codes 3', lambda: one[:64] + b'\xff' * (4096 - 64))]
    for cut in (10, 47, 100, 4095):
        table.append(('truncated at %d' % cut, lambda cut=cut: one[:cut]))
    table.append(('4097 bytes', lambda: one + b'\0'))
    for value in (0, 3780, 3781, 65535):
        table.append(('sample count %d' % value, lambda v=value: patch(one, 30, '>H', v)))
    for factor, multiplier in ((0, 1), (-1, 1), (32767, 32767), (-32768, -32768), (100, 0),
                               (1, -32768)):
        table.append(('rate factor %d multiplier %d' % (factor, multiplier),
                      lambda f=factor, m=multiplier: patch(patch(one, 32, '>h', f), 34, '>h', m)))
    for value in (0, 47, 4095, 65535):
        table.append(('data offset %d' % value, lambda v=value: patch(one, 44, '>H', v)))
    for name, offset, fmt, value in (('year 0', 20, '>H', 0), ('year 65535', 20, '>H', 65535),
                                     ('day 0', 22, '>H', 0), ('day 400', 22, '>H', 400),
                                     ('hour 99', 24, '>B', 99), ('second 255', 26, '>B', 255),
                                     ('ticks 65535', 28, '>H', 65535),
                                     ('time correction min', 40, '>i', -0x80000000)):
        table.append((name, lambda o=offset, f=fmt, v=value: patch(one, o, f, v)))
    table += [('rate changes inside an event', lambda: steim1_record(1)
               + patch(steim1_record(2), 32, '>h', -5) + steim1_record(3)),
              ('sequence gaps', lambda: steim1_record(1) + steim1_record(999999)
               + steim1_record(5)),
              ('first sample extreme', lambda: patch(one, 68, '>i', 0x7fffffff)),
              ('time jumps back', lambda: steim1_record(1)
               + patch(steim1_record(2), 20, '>H', 1970) + steim1_record(3))]
    table.append(('station without letters', lambda: one[:8] + b'\0/\\:*' + one[13:]))
    for k in range(2):
        seeded = flipped(one, 24, rng)
        table.append(('24 bits flipped #%d' % k, lambda data=seeded: data))
    return table


# ---------------------------------------------- hypocentre printout (quental)
PRT_HEADER = '  DATE    ORIGIN    LAT    N    LONG W    DEPTH    MAG NO GAP  RMS  ERH  ERZ'
PRT_EVENT = ' 030615 1430 12.50 12 30.00  45 15.00  10.25   3.50 12     145  0.12  1.5  2.5'


def prt_mutations():
    base = 'LOCATION RUN\n%s\n%s\n' % (PRT_HEADER, PRT_EVENT)
    ev = PRT_EVENT
    table = [('valid', base), ('CRLF lines', base.replace('\n', '\r\n')),
             ('empty file', ''), ('header only', PRT_HEADER + '\n'),
             ('header without event', 'LOCATION RUN\n%s\n\n' % PRT_HEADER),
             ('no final newline', base.rstrip('\n')),
             ('event cut at 20', '%s\n%s\n' % (PRT_HEADER, ev[:20])),
             ('event cut at 50', '%s\n%s\n' % (PRT_HEADER, ev[:50])),
             ('over-long event line', '%s\n%s\n' % (PRT_HEADER, ev + '9' * 5000)),
             ('over-long header', '%s%s\n%s\n' % (PRT_HEADER, ' X' * 3000, ev)),
             ('fields nan', '%s\n%s\n' % (PRT_HEADER, ev.replace('12.50', '  nan')
                                          .replace('10.25', '  nan').replace('3.50', 'nan '))),
             ('fields inf', '%s\n%s\n' % (PRT_HEADER, ev.replace('10.25', '  inf')
                                          .replace('30.00', ' -inf'))),
             ('fields huge', '%s\n%s\n' % (PRT_HEADER, ev.replace('10.25', '9e999')
                                           .replace('12.50', '1e300'))),
             ('month 99 day 99 hour 99', '%s\n%s\n' % (PRT_HEADER, ' 039999 9999 99.99'
                                                       + ev[18:])),
             ('letters in numbers', '%s\n%s\n' % (PRT_HEADER, ''.join(
                 'x' if c.isdigit() else c for c in ev))),
             ('binary garbage', bytes(random.Random(SEED + 6).randrange(256)
                                      for _ in range(2000)).decode('latin-1')),
             ('NUL in event', '%s\n%s\n' % (PRT_HEADER, ev[:30] + '\0' + ev[31:]))]
    return [(name, lambda t=text: t.encode('latin-1')) for name, text in table]


# ------------------------------------------------- TALMIR layers and settings
STATIONS = 'ABC  45.0   -120.0\n# comment\nDEF 44.5 -119.5 extra\n'
NOTES = '45.2 -120.3 0.1 0 4 A TOWN\n-33.9 18.4 0.1 0 4 FAR AWAY\n'
LINE_TEXT = 'COLOR=3\nLINE=1\nU 44 -121\nD 46 -119\nD 45 -118\n'


def line_record(count, points, line_type=0, colour=5):
    return struct.pack('<cbhi', b'L', line_type, colour, count) + b''.join(
        struct.pack('<2f', lon, lat) for lon, lat in points)


LINE_BINARY = line_record(3, [(-121.0, 44.0), (-119.0, 46.0), (-118.0, 45.0)])


TALMIR_PRINTOUTS = ('valid', 'CRLF lines', 'over-long event line', 'fields nan', 'fields huge',
                    'binary garbage', 'NUL in event')


def talmir_mutations():
    """(mutation, layer files by INI key, settings changed); the printout
    dropped into the event directory is the valid one."""
    garbage = bytes(random.Random(SEED + 9).randrange(256) for _ in range(2000))
    table = [
        ('valid layers, binary lines', {}, {}),
        ('valid layers, text lines', {'LINE_DATA_FILE': LINE_TEXT.encode()}, {}),
        ('stations nan and huge', {'STATION_FILE': b'ABC nan nan\nDEF 1e308 -1e308\n'
                                   b'GHI inf -inf\nJKL 45\nMNO\n'}, {}),
        ('stations over-long line', {'STATION_FILE': b'A' * 5000 + b' 45 -120'}, {}),
        ('stations garbage', {'STATION_FILE': garbage}, {}),
        ('annotations nan', {'ANNOTATION_FILE': b'45 -120 nan nan 4 TEXT\n'
                             b'nan nan 0.1 0 4 TEXT\n45 -120 0.1 0 4\n'}, {}),
        ('annotations huge', {'ANNOTATION_FILE': b'45 -120 1e30 1e30 99999 TEXT\n'
                              b'45 -120 -1e30 inf -99999 TEXT\n45 -120 0.1 0 4 '
                              + b'X' * 3000 + b'\n'}, {}),
        ('annotations garbage', {'ANNOTATION_FILE': b'1' + garbage}, {}),
        ('line count 0x7fffffff', {'LINE_DATA_FILE': line_record(0x7fffffff, [(-121, 44)] * 3)}, {}),
        ('line count -1', {'LINE_DATA_FILE': line_record(-1, [(-121, 44)]) + LINE_BINARY}, {}),
        ('line count 0', {'LINE_DATA_FILE': line_record(0, [(-121, 44)]) + LINE_BINARY}, {}),
        ('line points nan and inf', {'LINE_DATA_FILE': line_record(
            4, [(NAN, NAN), (-120, 45), (INF, -INF), (3e38, -3e38)])}, {}),
        ('line header cut', {'LINE_DATA_FILE': LINE_BINARY[:12]}, {}),
        ('line type and colour extreme', {'LINE_DATA_FILE': line_record(
            2, [(-121, 44), (-119, 46)], -128, -32768) + line_record(
            2, [(-121, 44), (-119, 46)], 127, 32767)}, {}),
        ('text lines damaged', {'LINE_DATA_FILE': b'D 45 -120\nU nan nan\nD inf 1e999\n'
                                b'COLOR=99999\nLINE=-5\nD 1e30 -1e30\nU 45\nD\n'
                                + b'D 45 -120 ' * 500 + b'\n'}, {}),
        ('text lines garbage', {'LINE_DATA_FILE': b'X' + garbage}, {}),
        ('extent nan', {}, {'EXTENT': 'nan'}),
        ('extent 0', {}, {'EXTENT': '0'}),
        ('extent huge', {}, {'EXTENT': '1e30'}),
        ('origin nan', {}, {'ORIGIN_LAT': 'nan', 'ORIGIN_LON': 'inf'}),
        ('origin out of range', {}, {'ORIGIN_LAT': '1e30', 'ORIGIN_LON': '-1e30'}),
        ('grid type 7', {}, {'GRID_TYPE': '7'}),
        ('grid ticks huge', {}, {'GRID_TICKS': '1e30'}),
        ('pen sizes extreme', {}, {'STATION_SIZE': '1e30', 'STATION_TEXT_SIZE': 'nan',
                                   'STATION_COLOR': '99999', 'LATEST_EVENT_COLOR': '-99999'}),
        ('long texts', {}, {'TITLE': 'T' * 400, 'LEGEND_HEADING': 'H' * 400}),
        ('legend classes nan', {}, {'LEGEND_TYPE': '1', 'LEGEND_CLASS': 'nan, nan, 99999'}),
        ('purge nan', {}, {'OLDEST_EVENT': 'nan', 'PURGE_INTERVAL': '-1'}),
        ('grid ticks 0', {}, {'GRID_TICKS': '0'}),
        ('grid ticks nan', {}, {'GRID_TICKS': 'nan'}),
        ('grid ticks -60', {}, {'GRID_TICKS': '-60'}),
        ('extent -5', {}, {'EXTENT': '-5'}),
        ('event database damaged', {'etc/talmir.evn': b'10 = Date Format\n' + garbage
                                    + b'\n99*999+99:99:99.999 nan nan nan nan\n'
                                    + b'03*166+14:30:12.000 +45.0 -120.0 ' + b'9' * 3000
                                    + b'\n'}, {}),
    ]
    return table


# --------------------------------------------------------------- plot metafile
def vxg_window(a, b, c, d):
    return struct.pack('<h4f', 32000, a, b, c, d)


def vxg_pen(tag, x, y):
    return struct.pack('<hff', tag, x, y)


VXG_OPEN = vxg_window(0.0, 0.0, 10.0, 8.0) + struct.pack('<hhhh', 32001, 7, 32002, 0)
VXG_LINES = (vxg_pen(3, 1.0, 1.0) + vxg_pen(2, 9.0, 7.0) + vxg_pen(2, 9.0, 1.0)
             + vxg_pen(13, 2.0, 2.0) + vxg_pen(12, 3.0, 5.0))
VXG_END = struct.pack('<h', -32767)
VXG = VXG_OPEN + VXG_LINES + VXG_END


def vxg_mutations():
    rng = random.Random(SEED + 7)
    table = [('valid', VXG), ('empty file', b''), ('only end', VXG_END),
             ('no end record', VXG_OPEN + VXG_LINES),
             ('unknown tag', VXG_OPEN + struct.pack('<h', 1234) + VXG_LINES + VXG_END),
             ('garbage', bytes(random.Random(SEED + 8).randrange(256) for _ in range(3000)))]
    for cut in (1, 3, 10, len(VXG_OPEN) + 5, len(VXG) - 1):
        table.append(('truncated at %d' % cut, VXG[:cut]))
    for name, win in (('window zero size', (5.0, 5.0, 5.0, 5.0)),
                      ('window nan', (NAN, 0.0, NAN, 8.0)),
                      ('window inf', (-INF, -INF, INF, INF)),
                      ('window reversed', (10.0, 8.0, 0.0, 0.0)),
                      ('window huge', (-3e38, -3e38, 3e38, 3e38)),
                      ('window tiny', (0.0, 0.0, 1e-40, 1e-40))):
        table.append((name, vxg_window(*win) + VXG[18:]))
    for name, point in (('points nan', (NAN, NAN)), ('points inf', (INF, -INF)),
                        ('points huge', (3e38, -3e38)), ('points far', (1e9, -1e9))):
        table.append((name, VXG_OPEN + vxg_pen(3, *point) + vxg_pen(2, 5.0, 5.0)
                      + vxg_pen(2, *point) + vxg_pen(12, *point) + VXG_END))
    for value in (-32768, -1, 255, 32767):
        table.append(('colour %d' % value, VXG_OPEN + struct.pack('<hh', 32001, value)
                      + VXG_LINES + VXG_END))
        table.append(('line type %d' % value, VXG_OPEN + struct.pack('<hh', 32002, value)
                      + VXG_LINES + VXG_END))
    table.append(('ten thousand segments', VXG_OPEN + b''.join(
        vxg_pen(2 if k % 2 else 3, (k % 97) / 10.0, (k % 89) / 11.0) for k in range(10000))
        + VXG_END))
    for k in range(4):
        table.append(('16 bits flipped #%d' % k, flipped(VXG, 16, rng)))
    return [(name, lambda d=data: d) for name, data in table]


DRIVERS = {'nivaro': ['in.vxg', '/Pout.ps'], 'zantel': ['in.vxg', '/Pout.pcl'],
           'mirtano': ['in.vxg', '/Pout.hpg'], 'wendro': ['in.vxg']}
VXG_TWO_DRIVERS = ('valid', 'window zero size', 'window nan', 'window inf', 'window reversed',
                    'window huge', 'window tiny', 'points nan', 'points inf', 'points huge',
                    'points far', 'colour -32768', 'colour 32767', 'line type -32768',
                    'line type 32767')


# ------------------------------------------------------------------ programs
class Case:
    """One run: program, mutation name, the files to write and the arguments."""

    def __init__(self, program, mutation, files, args, ini=None, talmir_ini=None):
        self.program, self.mutation = program, mutation
        self.files, self.args = files, args
        self.ini, self.talmir_ini = ini, talmir_ini


QUORVEL_INI = ('[KORVEN]\nHARDCOPY=D\n[NESKAR]\n[2.X_VEXIL]\n'
               'HARDCOPY={root}/noop.sh\nTEMPDIR={root}/tmp/\nPLOTQUEUE={root}/queue/\n')

# Switches that take the sample-handling programs down other paths, run on
# the damaged rates and counts.
SWITCH_RUNS = [
    ('keltra', ['/T1', '/P5', '{in}', 'out.sud']),
    ('keltra', ['/J1', '/L2', '/B1', '{in}', 'good.sud', 'out.sud']),
    ('rotavel', ['{in}', 'ABC', '/P3', '/X', '/M1e30', '/L1']),
    ('korven', ['{in}', 'ABC:HHZ', '/P3', '/D', '/R0', '/B0']),
    ('feldrin', ['/W0', '{in}', 'good.sud', 'out.sud']),
]
SWITCH_MUTATIONS = ('sample rate nan', 'sample rate 1e-40', 'sample rate 3e+38',
                    'sample count 2147483647')

# Programs fed SUDS files: arguments, with {in} for the damaged file.
SUDS_PROGRAMS = {
    'tovask': ['{in}', 'out.txt'],
    'pelaro': ['{in}'],
    'bantrel': ['{in}', 'out.pha'],
    'gorval': ['{in}'],
    'keltra': ['/N', '{in}', 'out.sud'],
    'feldrin': ['{in}', 'good.sud', 'out.sud'],
    'korven': ['{in}', 'ABC:HHZ', '/P3', '/B50'],
    'neskar': ['/A', '{in}'],
    'rotavel': ['{in}', 'ABC', '/P3', '/L2', '/T2'],
}

def build_cases():
    cases = []
    rows = {}
    for name, group, data in suds_mutations():
        rows[group] = rows.get(group, -1) + 1
        for program in group_programs(group, rows[group]):
            files = {'in.sud': data}
            if program == 'feldrin':
                files['good.sud'] = SUDS
            cases.append(Case(program, name, files, SUDS_PROGRAMS[program], ini=QUORVEL_INI))
        if group == 'every':
            # The damaged file as the second file of the joiner.
            cases.append(Case('feldrin', name + ' (second input)',
                              {'in.sud': data, 'good.sud': SUDS},
                              ['good.sud', '{in}', 'out.sud'], ini=QUORVEL_INI))
        if name in SWITCH_MUTATIONS:
            for program, args in SWITCH_RUNS:
                switches = ' '.join(a for a in args if a.startswith('/'))
                cases.append(Case(program, name + ' ' + switches,
                                  {'in.sud': data, 'good.sud': SUDS}, args, ini=QUORVEL_INI))
    for name, make in ascii_mutations():
        cases.append(Case('brelin', name, {'in.txt': make()}, ['in.txt', 'out.sud']))
    for name, make in mseed_mutations():
        cases.append(Case('morivan', name, {'in.mseed': make()}, ['in.mseed', 'outdir'],
                          ini=QUORVEL_INI))
    for name, make in prt_mutations():
        cases.append(Case('quental', name, {'ev.prt': make(), 'ev.sud': SUDS},
                          ['ev.prt', 'ev.sud']))
        # The same printout dropped into TALMIR's event directory.
        if name in TALMIR_PRINTOUTS:
                cases.append(Case('talmir', name, {'events/ev.prt': make()}, ['/B'],
                              talmir_ini={}))
    for name, layers, settings in talmir_mutations():
        files = {'events/ev.prt': prt_mutations()[0][1](), 'STATION_FILE': STATIONS.encode(),
                 'ANNOTATION_FILE': NOTES.encode(), 'LINE_DATA_FILE': LINE_BINARY}
        files.update(layers)
        keys = {key: '{work}/' + key for key in ('STATION_FILE', 'ANNOTATION_FILE',
                                                 'LINE_DATA_FILE')}
        keys.update(settings)
        cases.append(Case('talmir', name, files, ['/B'], talmir_ini=keys))
    for index, (name, make) in enumerate(vxg_mutations()):
        data = make()
        # The record stream is read by the shared driver frame, so damage to
        # it goes to one driver in turn; damaged numbers go to two in turn.
        names = list(DRIVERS)
        drivers = [names[(2 * index) % 4], names[(2 * index + 1) % 4]] \
            if name in VXG_TWO_DRIVERS else [names[index % 4]]
        for program in drivers:
            cases.append(Case(program, name, {'in.vxg': data}, DRIVERS[program]))
    return cases


# ------------------------------------------------------------------- running
def run_case(bin_dir, root, index, case):
    work = os.path.join(root, '%04d-%s' % (index, case.program))
    for sub in ('etc', 'tmp', 'queue', 'outdir', 'events'):
        os.makedirs(os.path.join(work, sub))
    noop = os.path.join(work, 'noop.sh')
    with open(noop, 'w') as f:
        f.write('#!/bin/sh\nexit 0\n')
    os.chmod(noop, 0o755)
    for name, data in case.files.items():
        with open(os.path.join(work, name), 'wb') as f:
            f.write(data)
    if case.ini:
        with open(os.path.join(work, 'etc', 'quorvel.ini'), 'w') as f:
            f.write(case.ini.format(root=work))
    if case.talmir_ini is not None:
        keys = {'ORIGIN_LAT': '45', 'ORIGIN_LON': '-120', 'EXTENT': '5', 'GRID_TICKS': '60',
                'EVENT_DIR': os.path.join(work, 'events'), 'EVENT_FILE_MASK': '*.*'}
        keys.update({k: v.replace('{work}', work) for k, v in case.talmir_ini.items()})
        with open(os.path.join(work, 'etc', 'talmir.ini'), 'w') as f:
            f.write('[TALMIR]\n' + ''.join('%s = %s\n' % kv for kv in keys.items())
                    + '[2.X_VEXIL]\nHARDCOPY = %s\nTEMPDIR = %s/tmp/\n' % (noop, work))
    env = dict(os.environ)
    for name in ('DISPLAY', 'TMP', 'TMPDIR'):
        env.pop(name, None)
    env['SUDS_ETC'] = os.path.join(work, 'etc')
    args = [a.replace('{in}', next(iter(case.files))) for a in case.args]
    try:
        done = subprocess.run([os.path.join(bin_dir, case.program)] + args, cwd=work, env=env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return 'timed out after %d s' % TIMEOUT
    out = (done.stdout + done.stderr).decode('latin-1')
    problems = []
    if done.returncode not in (0, 1):
        problems.append('exit code %d' % done.returncode)
    elif case.mutation == 'valid' and done.returncode != 0:
        # The undamaged input must go through, or the table tests nothing.
        problems.append('exit code %d on the valid input:\n%s' % (done.returncode, out[-2000:]))
    for mark in SANITIZER_MARKS:
        if mark in out:
            problems.append('sanitizer report:\n' + out[-3000:])
            break
    if not problems:
        shutil.rmtree(work, ignore_errors=True)
    return '; '.join(problems)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bin', required=True)
    parser.add_argument('--only', help='run only this program')
    parser.add_argument('--jobs', type=int, default=min(4, os.cpu_count() or 2))
    args = parser.parse_args()
    args.bin = os.path.abspath(args.bin)
    cases = [c for c in build_cases() if not args.only or c.program == args.only]
    root = tempfile.mkdtemp(prefix='robustness-')
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(lambda item: run_case(args.bin, root, *item),
                                enumerate(cases)))
    failures = [(c, r) for c, r in zip(cases, results) if r]
    for case, problem in failures:
        print('FAIL: %s on "%s": %s' % (case.program, case.mutation, problem))
    print('%d runs, %d failed' % (len(cases), len(failures)))
    if not failures:
        shutil.rmtree(root, ignore_errors=True)
    else:
        print('kept in', root)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
