# SPDX-License-Identifier: MIT
"""The rows of the 8-bit grey and RGB PNG pictures the programs write, every
chunk's CRC checked and any of the five row filters undone."""
import struct
import zlib


class PngError(Exception):
    pass


def png_rows(file_name):
    """(width, height, colour type, rows): each row a bytearray of its samples."""
    with open(file_name, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise PngError(f"{file_name}: no PNG signature")
    at, header, stream = 8, None, bytearray()
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body, crc = data[at + 8:at + 8 + length], data[at + 8 + length:at + 12 + length]
        if len(body) != length or len(crc) != 4 or zlib.crc32(kind + body) != int.from_bytes(crc, "big"):
            raise PngError(f"{file_name}: chunk {kind} cut short or damaged")
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            stream += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or interlace != 0 or colour not in (0, 2):
        raise PngError(f"{file_name}: depth {depth}, colour type {colour}, interlace {interlace}")
    step = 3 if colour == 2 else 1
    size = width * step
    raw = zlib.decompress(bytes(stream))
    rows, previous = [], bytearray(size)
    for y in range(height):
        kind, row = raw[y * (size + 1)], bytearray(raw[y * (size + 1) + 1:(y + 1) * (size + 1)])
        for i in range(size):
            a = row[i - step] if i >= step else 0
            b, c = previous[i], previous[i - step] if i >= step else 0
            if kind == 1:
                row[i] = (row[i] + a) & 255
            elif kind == 2:
                row[i] = (row[i] + b) & 255
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                best = min((abs(p - a), 0, a), (abs(p - b), 1, b), (abs(p - c), 2, c))[2]
                row[i] = (row[i] + best) & 255
        rows.append(row)
        previous = row
    return width, height, colour, rows
