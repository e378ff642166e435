#!/usr/bin/env python3
"""Writes the small seed corpora of the fuzz targets (run once; the files are committed)."""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'scripts'))
from bmp_file import bmp_bytes  # noqa: E402


# The masks of blue, green, red and alpha bytes, in file order (red, green, blue, alpha).
STANDARD_MASKS = (0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)


def bmp(width, height, bits, top_down=False, **layout):
    """A BMP file of a small counting picture; layout as for bmp_file.bmp_bytes."""
    row = width * bits // 8
    file_rows = [bytes((x * 7 + y * 13) & 0xFF for x in range(row)) for y in range(height)]
    rows = file_rows if top_down else file_rows[::-1]  # top row first
    return bmp_bytes(width, height, bits, rows, top_down=top_down, **layout)


def with_offset(data, offset):
    return data[:10] + struct.pack("<I", offset) + data[14:]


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
    # Longer headers, bit fields and compression: the readers' refusals and what passes.
    write(folder, "3x2_32_v4_top_down", bmp(3, 2, 32, top_down=True, info_size=108))
    write(folder, "3x2_32_v5_bitfields", bmp(3, 2, 32, info_size=124, compression=3,
                                             masks=STANDARD_MASKS))
    write(folder, "4x3_32_v4_bitfields_top_down",
          bmp(4, 3, 32, top_down=True, info_size=108, compression=3, masks=STANDARD_MASKS))
    write(folder, "3x2_32_v5_bitfields_no_alpha",
          bmp(3, 2, 32, info_size=124, compression=3, masks=STANDARD_MASKS[:3] + (0,)))
    write(folder, "3x2_32_bitfields_after_40",
          bmp(3, 2, 32, compression=3, masks=STANDARD_MASKS[:3]))
    write(folder, "3x2_32_v5_bitfields_swapped",
          bmp(3, 2, 32, info_size=124, compression=3,
              masks=(0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000)))
    write(folder, "3x2_32_bitfields_after_40_swapped",
          bmp(3, 2, 32, compression=3, masks=(0x0000FF00, 0x00FF0000, 0x000000FF)))
    write(folder, "3x2_24_bitfields", bmp(3, 2, 24, compression=3, masks=STANDARD_MASKS[:3]))
    write(folder, "3x2_32_alpha_bitfields", bmp(3, 2, 32, compression=6, masks=STANDARD_MASKS))
    write(folder, "4x2_8_rle8", bmp(4, 2, 8, compression=1,
                                    payload=bytes([4, 7, 0, 0, 2, 9, 2, 3, 0, 1])))
    write(folder, "4x2_4_rle4", bmp(4, 2, 4, compression=2,
                                    payload=bytes([4, 0x12, 0, 0, 4, 0x34, 0, 1])))
    write(folder, "3x2_jpeg", bmp(3, 2, 0, compression=4, payload=b"\xff\xd8\xff\xd9"))
    write(folder, "3x2_png", bmp(3, 2, 0, compression=5, payload=b"\x89PNG\r\n\x1a\n"))
    write(folder, "3x2_24_offset_0", with_offset(bmp(3, 2, 24), 0))
    write(folder, "3x2_24_v5_offset_in_header", with_offset(bmp(3, 2, 24, info_size=124), 54))
write("foot", "3x2", foot(3, 2))
write("foot", "1x1", foot(1, 1))
write("foot", "0x0", foot(0, 0))


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(
        ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, colour_type, depth, rows, interlace=0, extra=b""):
    """A PNG of the given rows (each already packed, without its filter byte)."""
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, interlace)
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + extra +
            png_chunk(b"IDAT", zlib.compress(raw)) + png_chunk(b"IEND", b""))


write("png", "3x2_rgba8", png(3, 2, 6, 8, [bytes(range(12)), bytes(range(12, 24))]))
write("png", "2x2_grey1", png(2, 2, 0, 1, [b"\x80", b"\x40"]))
write("png", "4x1_indexed_trns", png(4, 1, 3, 8, [b"\x00\x01\x02\x01"],
      extra=png_chunk(b"PLTE", bytes(range(9))) + png_chunk(b"tRNS", b"\x80\xff")))
write("png", "2x1_rgb16", png(2, 1, 2, 16, [bytes(range(12))]))
write("png", "2x2_grey_alpha", png(2, 2, 4, 8, [b"\x10\x20\x30\x40", b"\x50\x60\x70\x80"]))
write("png", "1x1_interlaced", png(1, 1, 0, 8, [b"\x7f"], interlace=1))

for name, words in {
    "compose": ["compose", "face.bmp", "mask.bmp"],
    "compose_options": ["compose", "a.bmp", "b.bmp", "-c", "red", "--invert", "--bleed",
                        "--background", "bg.bmp", "--preview", "p.png", "-o", "x.png"],
    "batch": ["compose", "a.bmp", "b.bmp", "--mask-pattern", "{stem}_mask.bmp", "-o", "out",
              "-f", "png", "-j", "2", "--preview", "{stem}_p.png", "--background=bg.bmp"],
    "info": ["info", "a.png", "b.f", "--max-pixels", "1000000"],
    "convert": ["convert", "a.f", "b.png", "--bleed"],
    "help": ["compose", "--help"],
    "version": ["--version"],
    "unknown": ["compose", "--nope"],
}.items():
    write("arguments", name, b"\0".join(w.encode() for w in words))
