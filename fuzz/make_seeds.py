#!/usr/bin/env python3
"""Writes the small seed corpora of the fuzz targets (run once; the files are committed)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def bmp(width, height, bits, top_down=False, info_size=40, drop_last_pad=False):
    row = width * bits // 8
    pad = (4 - row % 4) % 4
    rows = []
    for y in range(height):
        data = bytes((x * 7 + y * 13) & 0xFF for x in range(row))
        last = y == height - 1
        rows.append(data + (b"" if last and drop_last_pad else b"\0" * pad))
    pixels = b"".join(rows)
    off = 14 + info_size
    info = struct.pack("<IiiHHIIiiII", info_size, width, -height if top_down else height, 1,
                       bits, 0, len(pixels), 0, 0, 0, 0)
    info += b"\0" * (info_size - 40)
    return struct.pack("<2sIHHI", b"BM", off + len(pixels), 0, 0, off) + info + pixels


def foot(width, height):
    pixels = bytes(i & 0xFF for i in range(width * height * 4))
    return struct.pack("<iiiiiI", width, height, width * height, width * height * 4,
                       width * 4, 0) + pixels


def write(folder, name, data):
    path = os.path.join(HERE, "corpus", folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(data)


for folder in ("bmp", "mask"):
    write(folder, "3x2_24_bottom_up", bmp(3, 2, 24))
    write(folder, "3x2_24_top_down", bmp(3, 2, 24, top_down=True))
    write(folder, "5x3_32", bmp(5, 3, 32))
    write(folder, "7x2_24_v5_header", bmp(7, 2, 24, info_size=124))
    write(folder, "1x4_24_no_last_pad", bmp(1, 4, 24, drop_last_pad=True))
    write(folder, "0x3_24", bmp(0, 3, 24))
write("foot", "3x2", foot(3, 2))
write("foot", "1x1", foot(1, 1))
write("foot", "0x0", foot(0, 0))
