#!/usr/bin/env python3
"""Writes the seed corpus of the recording file fuzz target: recordings as the game writes them,
with input of every kind, and files damaged, cut and foreign. Run once from the source tree; the
files are committed. played.rec beside them is a short game recorded by the game itself.

  tests/fuzz/make_recording_seeds.py
"""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "RecordingFileFuzz")
VERSION = b"1.0.0"
FORMAT = 2
# Format 3 keeps the reads of the table's file between the frames.
TABLE_READS_FORMAT = 3
# Format 4 names the version of the game's rules in its header, after the format.
RULES_FORMAT = 4
RULES = 1


def varint(value: int) -> bytes:
    out = bytearray()
    while value >= 0x80:
        out.append((value & 0x7F) | 0x80)
        value >>= 7
    out.append(value)
    return bytes(out)


def header(version: bytes = VERSION, seed: int = 7, table: bytes = b"", kind: int = 1,
           fmt: int = FORMAT, rules: int = RULES) -> bytes:
    head = b"SWRKRPLY" + struct.pack("<H", fmt)
    if fmt >= RULES_FORMAT:
        head += struct.pack("<H", rules)
    head += bytes([len(version)]) + version
    head += struct.pack("<IBI", seed, kind, len(table)) + table
    return head + struct.pack("<I", zlib.crc32(head))


def chunk(raw: bytes) -> bytes:
    packed = zlib.compress(raw, 9)
    return struct.pack("<III", len(packed), len(raw), zlib.crc32(raw)) + packed


def events(*evs: bytes) -> bytes:
    return varint(len(evs)) + b"".join(evs)


def frame(delta: int, *evs: bytes) -> bytes:
    return b"F" + varint(delta) + events(*evs)


def main() -> None:
    os.makedirs(OUT, exist_ok=True)
    every_kind = [
        bytes([1]) + varint(38), bytes([2]) + varint(38), bytes([3]) + varint(0x20AC),
        bytes([4]), bytes([5]), bytes([6, 1, 1]),
        bytes([7, 1]) + struct.pack("<ff", -1.0, 0.25), bytes([8, 1, 5]), bytes([9, 1, 5]),
        bytes([10]),
    ]
    start = b"S" + varint(120) + events(bytes([6, 0, 1]))
    frames = b"".join(frame(12 if i % 6 else 11) for i in range(40))
    table = bytes(range(50))
    finished = header(table=table) + chunk(start + frames) + chunk(
        frame(12, *every_kind) + frames + b"E" + varint(81))
    seeds = {
        "finished": finished,
        "unfinished": header(table=table) + chunk(start + frames),
        "no-table": header(kind=0) + chunk(start + frame(0) + b"E" + varint(1)),
        "cut": finished[:-7],
        "header-only": header(),
        "other-version": header(version=b"0.9.0") + chunk(start + frame(1) + b"E" + varint(1)),
        "bit-flipped": bytes(b ^ 4 if k == 60 else b for k, b in enumerate(finished)),
        "empty": b"",
        # Reads of the table: as before, readable with its bytes, missing with a failed store,
        # unreadable.
        "table-reads": header(table=table, fmt=TABLE_READS_FORMAT) + chunk(
            start + b"T\x00" + frame(12) + b"T\x02" + varint(5) + b"table" + frame(12)
            + b"T\x05" + b"T\x03" + frames + b"E" + varint(42)),
        # The rules in the header: this game's, by another program; and other rules.
        "rules": header(version=b"2.0.0", table=table, fmt=RULES_FORMAT) + chunk(
            start + b"T\x00" + frame(12, *every_kind) + frames + b"E" + varint(41)),
        "other-rules": header(fmt=RULES_FORMAT, rules=RULES + 1) + chunk(
            start + frame(1) + b"E" + varint(1)),
    }
    for name, data in seeds.items():
        with open(os.path.join(OUT, name + ".rec"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
