#!/usr/bin/env python3
"""Writes the seeds of the bmp_format fuzz target (fuzz/corpus/bmp_format): small BMP files
of every kind the formats layer reads (palettes, bit fields, RLE, every header length)
and a few it refuses. Run once with /usr/bin/python3; the files are committed."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = os.path.join(HERE, "corpus", "bmp_format")

PALETTE = [(10, 20, 30), (200, 100, 50), (0, 255, 128), (77, 66, 55), (9, 8, 7)]
STANDARD = (0xFF0000, 0xFF00, 0xFF)


def bmp(width, height, bits, data, header=40, compression=0, palette=(), masks=(),
        top_down=False, offset=None, colours_used=None):
    """A BMP file: data as the file lays out the pixels (rows padded, in file order, or an
    RLE stream); palette as (r, g, b); masks from file offset 54 on."""
    if header == 12:
        info = bytearray(struct.pack("<IHHHH", 12, width, height, 1, bits))
        table = b"".join(bytes((b, g, r)) for r, g, b in palette)
    else:
        used = len(palette) if colours_used is None else colours_used
        info = bytearray(struct.pack("<IiiHHIIiiII", header, width, -height if top_down else height,
                                     1, bits, compression, len(data), 2835, 2835, used, 0))
        info += bytes(header - 40)
        info += bytes(max(0, 40 + 4 * len(masks) - len(info)))
        for i, mask in enumerate(masks):
            struct.pack_into("<I", info, 40 + 4 * i, mask)
        table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    start = 14 + len(info) + len(table)
    if offset is None:
        offset = start
    return (struct.pack("<2sIHHI", b"BM", start + len(data), 0, 0, offset) + bytes(info) + table +
            bytes(data))


def rows(width, height, bits, seed=0):
    """Counting pixel rows, each padded to 4 bytes."""
    row = (width * bits + 7) // 8
    stride = (width * bits + 31) // 32 * 4
    return b"".join(bytes((seed + x * 7 + y * 13) & 0xFF for x in range(row)) + bytes(stride - row)
                    for y in range(height))


def indices(width, height, bits, colours):
    """Palette indices below colours, packed into padded rows."""
    out = b""
    for y in range(height):
        values = [(x + y) % colours for x in range(width)]
        packed = 0
        for v in values:
            packed = packed << bits | v
        packed <<= (8 - width * bits % 8) % 8
        row = packed.to_bytes((width * bits + 7) // 8, "big")
        out += row + bytes((-len(row)) % 4)
    return out


SEEDS = {
    # Palettes: every depth, OS/2 entries, fewer colours than the depth allows.
    "3x2_1bit": bmp(3, 2, 1, indices(3, 2, 1, 2), palette=PALETTE[:2]),
    "5x3_4bit_of_5": bmp(5, 3, 4, indices(5, 3, 4, 5), palette=PALETTE),
    "4x2_8bit_top_down": bmp(4, 2, 8, indices(4, 2, 8, 5), palette=PALETTE, top_down=True),
    "3x2_8bit_os2": bmp(3, 2, 8, indices(3, 2, 8, 4), header=12, palette=PALETTE[:4]),
    "2x2_8bit_offset_without_palette": bmp(2, 2, 8, indices(2, 2, 8, 3), palette=PALETTE[:3],
                                           offset=54),
    "2x2_8bit_index_past_palette": bmp(2, 2, 8, bytes([0, 4, 0, 0, 1, 2, 0, 0]),
                                       palette=PALETTE[:3]),
    # 16, 24 and 32 bits, with and without bit fields, every header length.
    "3x2_16bit_555": bmp(3, 2, 16, rows(3, 2, 16)),
    "3x2_16bit_565": bmp(3, 2, 16, rows(3, 2, 16), compression=3, masks=(0xF800, 0x7E0, 0x1F)),
    "3x2_16bit_4444_alpha": bmp(3, 2, 16, rows(3, 2, 16, 5), compression=6,
                                masks=(0xF00, 0xF0, 0xF, 0xF000)),
    "3x2_16bit_1555_v5": bmp(3, 2, 16, rows(3, 2, 16, 9), header=124, compression=3,
                             masks=(0x7C00, 0x3E0, 0x1F, 0x8000)),
    "3x2_24bit": bmp(3, 2, 24, rows(3, 2, 24)),
    "3x2_24bit_os2v2_64": bmp(3, 2, 24, rows(3, 2, 24), header=64),
    "2x2_24bit_bitfields_56": bmp(2, 2, 24, rows(2, 2, 24), header=56, compression=3,
                                  masks=STANDARD + (0,)),
    "3x2_32bit_alpha": bmp(3, 2, 32, rows(3, 2, 32)),
    "3x2_32bit_bitfields_40": bmp(3, 2, 32, rows(3, 2, 32), compression=3, masks=STANDARD),
    "3x2_32bit_bitfields_52": bmp(3, 2, 32, rows(3, 2, 32), header=52, compression=3,
                                  masks=STANDARD),
    "3x2_32bit_v4_alpha_top_down": bmp(3, 2, 32, rows(3, 2, 32), header=108, compression=3,
                                       masks=STANDARD + (0xFF000000,), top_down=True),
    "3x2_32bit_v5_10_10_10_2": bmp(3, 2, 32, rows(3, 2, 32, 3), header=124, compression=3,
                                   masks=(0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000)),
    "0x3_24bit": bmp(0, 3, 24, b""),
    # RLE: runs, absolute runs with their padding, end of line, delta, end of bitmap.
    "4x3_rle8_bottom_up": bmp(4, 3, 8, bytes([0, 3, 2, 3, 4, 0, 1, 1, 0, 0, 0, 2, 1, 1, 9, 2,
                                              0, 0, 0, 1]),
                              compression=1, palette=PALETTE),
    "6x2_rle4": bmp(6, 2, 4, bytes([0, 5, 0x12, 0x34, 0x10, 0, 1, 0x20, 0, 0, 7, 0x43, 0, 1]),
                    compression=2, palette=PALETTE),
    "5x2_rle8_early_end": bmp(5, 2, 8, bytes([3, 4, 0, 1]), compression=1, palette=PALETTE),
    # Refused: an embedded JPEG, top-down RLE.
    "2x2_jpeg_inside": bmp(2, 2, 0, b"\xff\xd8\xff\xe0", compression=4),
    "2x2_rle8_top_down": bmp(2, 2, 8, bytes([2, 1, 0, 0, 2, 1, 0, 1]), compression=1,
                             palette=PALETTE, top_down=True),
}

os.makedirs(FOLDER, exist_ok=True)
for name, data in SEEDS.items():
    assert len(data) < 1024, name
    with open(os.path.join(FOLDER, name), "wb") as f:
        f.write(data)
