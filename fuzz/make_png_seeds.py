#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the PNG reader's seed pictures into fuzz/png_corpus: one small
picture of each kind the reader takes, made here byte by byte."""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "png_corpus")


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, depth, colour, rows, extra=b"", interlace=0):
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra + chunk(b"IDAT", zlib.compress(raw)) +
            chunk(b"IEND", b""))


SEEDS = {
    "grey8-4x2.png": png(4, 2, 8, 0, [bytes([0, 64, 128, 255]), bytes([32, 96, 160, 224])]),
    "grey16-2x2.png": png(2, 2, 16, 0, [struct.pack(">HH", 0, 65535), struct.pack(">HH", 1000, 40000)]),
    "grey1-8x1.png": png(8, 1, 1, 0, [bytes([0b10110010])]),
    "rgb8-2x2.png": png(2, 2, 8, 2, [bytes([255, 0, 0, 0, 255, 0]), bytes([0, 0, 255, 9, 9, 9])]),
    "rgba16-2x1.png": png(2, 1, 16, 6, [struct.pack(">8H", 65535, 0, 0, 0, 0, 0, 65535, 65535)]),
    "grey-alpha8-2x1.png": png(2, 1, 8, 4, [bytes([100, 0, 200, 255])]),
    "palette-2x2.png": png(2, 2, 8, 3, [bytes([0, 1]), bytes([1, 0])],
                           extra=chunk(b"PLTE", bytes([0, 0, 255, 255, 0, 0])) + chunk(b"tRNS", bytes([128]))),
    "interlaced-4x4.png": png(4, 4, 8, 0, [bytes([i * 16 + j for j in range(4)]) for i in range(4)], interlace=1),
}

os.makedirs(OUT, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
