"""Test-only Mini-SEED writer: packs int32 samples into Steim-1 data records
with Python's struct module, written from the SEED format's own layout and
without any of the suite's code, so MORIVAN's reading of record lengths,
Blockette 1000, channels, time corrections and start times is checked against
an independent writer (and, where installed, libmseed reads the same bytes).
"""
import calendar
import random
import struct
import time

FRAME = 64
HEADER = 48
BLOCKETTE_1000 = 8


def btime_fields(ticks):
    """(year, day of year, hour, minute, second, ticks) of a time given in
    ticks of 0.0001 s since 1970."""
    seconds, fraction = divmod(ticks, 10000)
    t = time.gmtime(seconds)
    return (t.tm_year, t.tm_yday, t.tm_hour, t.tm_min, t.tm_sec, fraction)


def ticks_of(year, month, day, hour=0, minute=0, second=0, ticks=0):
    return calendar.timegm((year, month, day, hour, minute, second)) * 10000 + ticks


def random_walk(seed, count, widths=(100, 20000, 5000000)):
    """A walk from 0 whose steps reach each of widths, by default so that
    they need 8-, 16- and 32-bit Steim-1 differences."""
    rng = random.Random(seed)
    value, samples = 0, []
    for _ in range(count):
        width = rng.choice(widths)
        value += rng.randint(-width, width)
        samples.append(value)
    return samples


def _steim1_words(differences, capacity):
    """Greedy Steim-1 packing: (code, 32-bit word) pairs for at most capacity
    data words, and the number of differences they hold."""
    words, used = [], 0
    while used < len(differences) and len(words) < capacity:
        rest = differences[used:]
        if len(rest) >= 4 and all(-128 <= d <= 127 for d in rest[:4]):
            words.append((1, struct.unpack(">I", struct.pack(">4b", *rest[:4]))[0]))
            used += 4
        elif len(rest) >= 2 and all(-32768 <= d <= 32767 for d in rest[:2]):
            words.append((2, struct.unpack(">I", struct.pack(">2h", *rest[:2]))[0]))
            used += 2
        else:
            words.append((3, rest[0] & 0xFFFFFFFF))
            used += 1
    return words, used


def record(samples, previous, *, sequence, start_ticks=None, btime=None, length=4096,
           network="XX", station="ABC", location="00", channel="BHZ", rate=(20, 1),
           time_correction=0, activity_flags=0, blockette_1000=True, encoding=10, word_order=1,
           length_exponent=None, little_endian=False):
    """One record holding as many of samples as fit. previous is the sample
    before them (the first difference's base). start_ticks gives the start
    time in ticks of 0.0001 s since 1970, or btime its six BTIME fields as
    they stand; activity_flags 0x02 says the start time already holds the
    time correction. Returns (record bytes, number of samples packed)."""
    order = "<" if little_endian else ">"
    data_offset = 64 if blockette_1000 else HEADER
    frames = (length - data_offset) // FRAME
    differences = [samples[0] - previous] + [b - a for a, b in zip(samples, samples[1:])]
    words, count = _steim1_words(differences, frames * 15 - 2)
    fields = btime if btime is not None else btime_fields(start_ticks)
    year, day, hour, minute, second, fraction = fields

    header = struct.pack(order + "6sc1s5s2s3s2s", b"%06d" % sequence, b"D", b" ",
                         station.encode().ljust(5), location.encode().ljust(2),
                         channel.encode().ljust(3), network.encode().ljust(2))
    header += struct.pack(order + "HHBBBBH", year, day, hour, minute, second, 0, fraction)
    header += struct.pack(order + "Hhh3sBiHH", count, rate[0], rate[1],
                          bytes([activity_flags, 0, 0]), 1 if blockette_1000 else 0, time_correction, data_offset,
                          HEADER if blockette_1000 else 0)
    if blockette_1000:
        exponent = length_exponent if length_exponent is not None else length.bit_length() - 1
        header += struct.pack(order + "HHBBBB", 1000, 0, encoding, word_order, exponent, 0)
    body = bytearray(header.ljust(data_offset, b"\0") + bytes(length - data_offset))

    # Frame 0 holds X0 and Xn in words 1 and 2; data words follow from word 3.
    slots = [(f, w) for f in range(frames) for w in range(1, 16) if (f, w) not in ((0, 1), (0, 2))]
    controls = [0] * frames
    for (code, word), (f, w) in zip(words, slots):
        controls[f] |= code << (30 - 2 * w)
        struct.pack_into(order + "I", body, data_offset + f * FRAME + 4 * w, word)
    for f in range(frames):
        struct.pack_into(order + "I", body, data_offset + f * FRAME, controls[f])
    struct.pack_into(order + "ii", body, data_offset + 4, samples[0], samples[count - 1])
    return bytes(body), count


def channel_records(samples, sequences, *, start_ticks, rate=(20, 1), **fields):
    """Packs samples into consecutive full records of one channel, one per
    sequence number, each starting where the one before ended (start times
    rounded to the tick; rate factor and multiplier both positive).
    Returns [(record bytes, start ticks, its samples)]."""
    rate_hz = rate[0] * rate[1]
    out, used, previous = [], 0, 0
    for sequence in sequences:
        start = start_ticks + round(used * 10000 / rate_hz)
        data, count = record(samples[used:used + 4000], previous, sequence=sequence,
                             start_ticks=start, rate=rate, **fields)
        out.append((data, start, samples[used:used + count]))
        previous = samples[used + count - 1]
        used += count
    return out
