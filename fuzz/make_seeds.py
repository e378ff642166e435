#!/usr/bin/env python3
"""Writes the small seed corpora of the fuzz targets (run once; the files are committed)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


# The masks of blue, green, red and alpha bytes, in file order (red, green, blue, alpha).
STANDARD_MASKS = (0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)


def bmp(width, height, bits, top_down=False, info_size=40, drop_last_pad=False, compression=0,
        masks=(), payload=None):
    """A BMP file. Masks are written from offset 54 on: inside a long enough information
    header, else after it. Payload, when given, replaces the pixel rows."""
    row = width * bits // 8
    pad = (4 - row % 4) % 4
    rows = []
    for y in range(height):
        data = bytes((x * 7 + y * 13) & 0xFF for x in range(row))
        last = y == height - 1
        rows.append(data + (b"" if last and drop_last_pad else b"\0" * pad))
    pixels = b"".join(rows) if payload is None else payload
    file_height = -height if top_down else height
    headers = bytearray(struct.pack("<IiiHHIIiiII", info_size, width, file_height, 1, bits,
                                    compression, len(pixels), 0, 0, 0, 0))
    headers += b"\0" * (info_size - 40)
    masks_end = 40 + 4 * len(masks)
    headers += b"\0" * max(0, masks_end - len(headers))
    for i, mask in enumerate(masks):
        struct.pack_into("<I", headers, 40 + 4 * i, mask)
    off = 14 + len(headers)
    return struct.pack("<2sIHHI", b"BM", off + len(pixels), 0, 0, off) + bytes(headers) + pixels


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
