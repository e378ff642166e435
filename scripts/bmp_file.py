"""The one BMP writer of the project's Python scripts (demo, fuzz seeds, benchmark inputs).

Rows are given top row first, width * bits / 8 bytes each, unpadded; the file lays them
out bottom-up or top-down with each row padded to 4 bytes with zeros.
"""
import struct


def bmp_bytes(width, height, bits, rows, top_down=False, info_size=40, drop_last_pad=False,
              compression=0, masks=(), pixels_per_metre=0, payload=None):
    """The bytes of a BMP file.

    info_size: 108 and 124 make the longer information headers (zero-filled).
    drop_last_pad: leaves out the padding after the last row in the file.
    compression: biCompression as it stands; the rows are laid out raw.
    masks: colour masks in file order, written from file offset 54 on: inside a long
        enough information header, else after it, where they push the pixels back.
    pixels_per_metre: both resolution fields.
    payload: when given, replaces the pixel rows.
    """
    pad = bytes((4 - width * bits // 8 % 4) % 4)
    file_rows = rows if top_down else rows[::-1]
    pixels = b''.join(row + (b'' if drop_last_pad and i == len(file_rows) - 1 else pad)
                      for i, row in enumerate(file_rows))
    if payload is not None:
        pixels = payload
    file_height = -height if top_down else height
    headers = bytearray(struct.pack('<IiiHHIIiiII', info_size, width, file_height, 1, bits,
                                    compression, len(pixels), pixels_per_metre,
                                    pixels_per_metre, 0, 0))
    headers += bytes(info_size - 40)
    headers += bytes(max(0, 40 + 4 * len(masks) - len(headers)))
    for i, mask in enumerate(masks):
        struct.pack_into('<I', headers, 40 + 4 * i, mask)
    offset = 14 + len(headers)
    return struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset) + bytes(headers) + pixels


def write_bmp24(path, width, height, rows, pixels_per_metre=2835):
    """A 24-bit bottom-up BMP file at 72 dots per inch; rows as for bmp_bytes."""
    with open(path, 'wb') as out:
        out.write(bmp_bytes(width, height, 24, rows, pixels_per_metre=pixels_per_metre))
