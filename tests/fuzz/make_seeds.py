#!/usr/bin/env python3
"""Writes the seed corpus of the high-score file fuzz target: tables as the game writes them and
files damaged in the ways a disk, an editor or another program damages them. Run once from the
source tree; the files are committed.

  tests/fuzz/make_seeds.py
"""
import os
import random

KEY = b"907351"
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "HighScoreFileFuzz")


def rc4(data: bytes, key: bytes = KEY) -> bytes:
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) % 256
        s[i], s[j] = s[j], s[i]
    i = j = 0
    out = bytearray()
    for byte in data:
        i = (i + 1) % 256
        j = (j + s[i]) % 256
        s[i], s[j] = s[j], s[i]
        out.append(byte ^ s[(s[i] + s[j]) % 256])
    return bytes(out)


def table(records) -> bytes:
    return b"".join(name + str(value).encode() + b"\0" for name, value in records)


def main() -> None:
    os.makedirs(OUT, exist_ok=True)
    default = table([(b"AAA", 0)] * 10)
    played = table([(b"ZED", 47250), (b"ACE", 31000), (b"BOB", 20110), (b"AB_", 9870),
                    (b"___", 5000), (b"Q__", 4500), (b"MAX", 1200), (b"AAA", 300),
                    (b"AAA", 10), (b"AAA", 0)])
    high_bytes = table([(bytes([0xC3, 0xA4, 0xFF]), 2147483647), (b"\x01\x7f\x80", 1),
                        (b"\x00\x00\x00", 0)] + [(b"AAA", 0)] * 7)
    rng = random.Random(1)
    seeds = {
        "default": rc4(default),
        "played": rc4(played),
        "high-bytes": rc4(high_bytes),
        "empty": b"",
        "truncated-in-a-name": rc4(played[:13]),
        "truncated-in-a-score": rc4(played[:6]),
        "one-byte": rc4(played[:1]),
        "no-terminators": rc4(played.replace(b"\0", b"")),
        "trailing-records": rc4(played + table([(b"XYZ", 99)] * 3)),
        "long-digit-run": rc4(b"NUM" + b"9" * 200 + b"\0" + default[5:]),
        "wrapping-scores": rc4(table([(b"A32", 4294967296), (b"A31", 2147483648),
                                      (b"NEG", -47)] + [(b"AAA", 0)] * 7)),
        "not-digits": rc4(b"ABC:;/ \xff\0" + default[5:]),
        "plain-text": played,
        "other-key": rc4(played, b"123456"),
        "noise": bytes(rng.randrange(256) for _ in range(300)),
        "bit-flipped": bytes(b ^ (1 << (k % 8)) if k % 11 == 0 else b
                             for k, b in enumerate(rc4(played))),
    }
    for name, data in seeds.items():
        with open(os.path.join(OUT, name + ".bin"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
