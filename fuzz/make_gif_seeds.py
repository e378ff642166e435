#!/usr/bin/env python3
"""Writes the seeds of the gif_format fuzz target (fuzz/corpus/gif_format): small GIF files
made by Pillow, and by hand for what Pillow does not write (an image placed on a larger
screen or reaching past it, no colour map, indices past the map, extensions of every
kind). Run with Debian's Python (/usr/bin/python3, which has Pillow); the files are
committed."""
import io
import os
import struct

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = os.path.join(HERE, "corpus", "gif_format")


def picture(size, colours):
    im = Image.new("RGB", size)
    im.putdata([((x * 37) % 256, (y * 53) % 256, (x * y * 11) % 256)
                for y in range(size[1]) for x in range(size[0])])
    im = im.quantize(colours)
    im.putpalette(im.getpalette()[:3 * colours])  # a colour map of that size, not 256
    return im


def pillow_gif(im, **options):
    out = io.BytesIO()
    im.save(out, "GIF", **options)
    return out.getvalue()


def lzw(indices, code_size=8):
    """LZW data holding each index as a literal code, cleared before the code size would
    grow, in sub-blocks."""
    clear = 1 << code_size
    bits_per_code = code_size + 1
    codes, next_code, first = [clear], clear + 2, True
    for i in indices:
        codes.append(i)
        if not first:
            next_code += 1
        first = False
        if next_code >= (1 << bits_per_code) - 2:
            codes.append(clear)
            next_code, first = clear + 2, True
    codes.append(clear + 1)
    bits = sum(c << (bits_per_code * n) for n, c in enumerate(codes))
    packed = bits.to_bytes((bits_per_code * len(codes) + 7) // 8, "little")
    return bytes([code_size]) + b"".join(bytes([len(packed[k:k + 255])]) + packed[k:k + 255]
                                         for k in range(0, len(packed), 255)) + b"\0"


def colour_map(colours):
    bits = max(1, (len(colours) - 1).bit_length())
    padded = colours + [(0, 0, 0)] * ((1 << bits) - len(colours))
    return 0x80 | (bits - 1), b"".join(bytes(c) for c in padded)


def gif(screen, frames, global_map=None, version=b"89a", extensions=b""):
    """frames: (left, top, width, height, indices, local map or None, transparent or None,
    interlaced)."""
    flags, table = colour_map(global_map) if global_map else (0, b"")
    out = b"GIF" + version + struct.pack("<HHBBB", *screen, flags, 0, 0) + table + extensions
    for left, top, width, height, indices, local, transparent, interlaced in frames:
        if transparent is not None:
            out += b"\x21\xf9\x04\x05\x0a\x00" + bytes([transparent]) + b"\x00"
        flags, table = colour_map(local) if local else (0, b"")
        flags |= 0x40 if interlaced else 0
        out += b"," + struct.pack("<HHHHB", left, top, width, height, flags) + table
        if interlaced:
            rows = [indices[y * width:(y + 1) * width] for y in range(height)]
            order = [y for start, step in ((0, 8), (4, 8), (2, 4), (1, 2))
                     for y in range(start, height, step)]
            indices = [i for y in order for i in rows[y]]
        out += lzw(indices, 2 if max(indices, default=0) < 4 else 8)
    return out + b";"


def write(name, data):
    os.makedirs(FOLDER, exist_ok=True)
    with open(os.path.join(FOLDER, name), "wb") as f:
        f.write(data)


MAP = [(10, 20, 30), (40, 50, 60), (70, 80, 90), (100, 110, 120)]

write("8x8_2_colours", pillow_gif(picture((8, 8), 2), interlace=0))
write("9x11_16_interlaced", pillow_gif(picture((9, 11), 16), interlace=1))
write("12x12_transparent", pillow_gif(picture((12, 12), 8), transparency=2))
frames = [picture((6, 5), 4), picture((6, 5), 4).rotate(180), picture((6, 5), 2)]
out = io.BytesIO()
frames[0].save(out, "GIF", save_all=True, append_images=frames[1:], duration=50, loop=0,
               disposal=2)
write("6x5_animated", out.getvalue())
write("5x4_inside_screen", gif((8, 6), [(2, 1, 5, 4, [i % 4 for i in range(20)], None, None,
                                         False)], MAP))
write("3x3_past_screen", gif((2, 2), [(1, 1, 3, 3, [0, 1, 2, 3, 2, 1, 0, 1, 2], None, 3,
                                       False)], MAP))
write("4x2_no_map", gif((4, 2), [(0, 0, 4, 2, [0, 9, 200, 255, 1, 2, 3, 4], None, 9, False)]))
write("4x1_past_map", gif((4, 1), [(0, 0, 4, 1, [0, 3, 17, 255], None, None, False)],
                          MAP[:2]))
write("3x9_local_interlaced", gif((3, 9), [(0, 0, 3, 9, [y % 2 for y in range(27)],
                                           [(200, 0, 1), (0, 200, 2)], 1, True)], MAP,
                                  version=b"87a"))
comment = b"\x21\xfe\x05hello\x00"
netscape = b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
plain_text = b"\x21\x01\x0c" + bytes(12) + b"\x02hi\x00"
write("2x2_extensions", gif((2, 2), [(0, 0, 2, 2, [0, 1, 2, 3], None, None, False),
                                     (0, 0, 1, 1, [1], None, 0, False)], MAP,
                            extensions=comment + netscape + plain_text))
