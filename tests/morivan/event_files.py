"""Readers shared by the MORIVAN program tests: the structures of an event
file, read with struct independently of the suite's SUDS library, and the
records of a Mini-SEED file as libmseed reads them (through mseed_fixture).
"""
import struct
import subprocess


def read_suds(path):
    """Returns [(type, body, data)] of every structure of a SUDS file."""
    with open(path, "rb") as f:
        raw = f.read()
    structures, pos = [], 0
    while pos < len(raw):
        sync, machine, kind, body_len, data_len = struct.unpack_from("<cchii", raw, pos)
        assert sync == b"S" and machine == b"6", path
        body = raw[pos + 12:pos + 12 + body_len]
        data = raw[pos + 12 + body_len:pos + 12 + body_len + data_len]
        assert len(data) == data_len, path + ": data block cut short"
        structures.append((kind, body, data))
        pos += 12 + body_len + data_len
    return structures


def text(field):
    return field.split(b"\0", 1)[0].decode("latin-1")


def libmseed_records(fixture, path):
    """[(sequence, start seconds, rate, samples)] as libmseed reads them."""
    out = subprocess.run([fixture, "dump", path], capture_output=True, text=True,
                         check=True).stdout.splitlines()
    records = []
    for header, samples in zip(out[0::2], out[1::2]):
        _, seq, start, rate, count = header.split()
        values = [int(v) for v in samples.split()]
        assert len(values) == int(count)
        records.append((int(seq), int(start) / 1e6, float(rate), values))
    return records
