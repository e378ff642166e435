#!/usr/bin/env python3
"""Writes the seed corpus of the TGA target (fuzz/corpus/tga_format): small files of every
image type, depth, colour map and corner order the reader takes, raw and run-length
encoded, with an ID field and the 2.0 footer. Run once; the files are committed."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = os.path.join(HERE, "corpus", "tga_format")

FOOTER = bytes(8) + b"TRUEVISION-XFILE.\0"


def header(image_type, width, height, depth, descriptor, map_type=0, map_first=0,
           map_length=0, map_bits=0, id_length=0):
    return struct.pack("<BBBHHBHHHHBB", id_length, map_type, image_type, map_first, map_length,
                       map_bits, 0, 0, width, height, depth, descriptor)


def counting(count, size):
    """Count pixels of size bytes, each a little different from the last."""
    return bytes((i * 7 + i // size * 13) & 0xFF for i in range(count * size))


def rle(pixels, size):
    """Run-length packets, allowed to run on across rows: runs of equal pixels, the rest raw."""
    cells = [pixels[i:i + size] for i in range(0, len(pixels), size)]
    out, i = bytearray(), 0
    while i < len(cells):
        run = 1
        while i + run < len(cells) and run < 128 and cells[i + run] == cells[i]:
            run += 1
        if run == 1:
            while i + run < len(cells) and run < 128 and cells[i + run] != cells[i + run - 1]:
                run += 1
            out += bytes([run - 1]) + b"".join(cells[i:i + run])
        else:
            out += bytes([0x80 | (run - 1)]) + cells[i]
        i += run
    return bytes(out)


def with_runs(count, size):
    """Pixels with runs in them, so that RLE gives both kinds of packet."""
    base = counting(count, size)
    return b"".join(base[(i // 5) * size:(i // 5 + 1) * size] if i % 9 < 5 else
                    base[i * size:(i + 1) * size] for i in range(count))


def write(name, data):
    assert len(data) < 4096, name
    with open(os.path.join(FOLDER, name), "wb") as f:
        f.write(data)


os.makedirs(FOLDER, exist_ok=True)
W, H = 7, 5
# True colour and grey of every depth, raw and RLE, from the bottom-left and the top-left.
for image_type, depths in ((2, (15, 16, 24, 32)), (3, (8, 16))):
    for depth in depths:
        size = (depth + 7) // 8
        alpha = {16: 8 if image_type == 3 else 1, 32: 8}.get(depth, 0)
        pixels = with_runs(W * H, size)
        for descriptor in (alpha, alpha | 0x20):
            corner = "top" if descriptor & 0x20 else "bottom"
            write(f"type{image_type}_{depth}_{corner}",
                  header(image_type, W, H, depth, descriptor) + pixels)
            write(f"type{image_type + 8}_{depth}_{corner}",
                  header(image_type + 8, W, H, depth, descriptor) + rle(pixels, size))
# Right to left, from either edge.
for descriptor in (0x10, 0x30):
    write(f"type2_24_right_{descriptor:02x}", header(2, W, H, 24, descriptor) + counting(W * H, 3))
# Colour maps of every entry size, starting at 0 and further on.
for bits in (15, 16, 24, 32):
    entries = 6
    size = (bits + 7) // 8
    colour_map = counting(entries, size)
    for first in (0, 3):
        indexes = bytes(first + (i * 5 // 7) % entries for i in range(W * H))
        attrs = 8 if bits == 32 else 0
        write(f"type1_map{bits}_first{first}",
              header(1, W, H, 8, attrs | 0x20, map_type=1, map_first=first, map_length=entries,
                     map_bits=bits) + colour_map + indexes)
        write(f"type9_map{bits}_first{first}",
              header(9, W, H, 8, attrs, map_type=1, map_first=first, map_length=entries,
                     map_bits=bits) + colour_map + rle(indexes, 1))
# An ID field, a skipped colour map before true-colour pixels, and the 2.0 footer.
write("type2_24_id_field", header(2, W, H, 24, 0, id_length=9) + b"seed file" +
      counting(W * H, 3))
write("type2_24_skipped_map", header(2, W, H, 24, 0, map_type=1, map_length=4, map_bits=24) +
      counting(4, 3) + counting(W * H, 3))
write("type10_32_footer", header(10, W, H, 32, 0x28) + rle(with_runs(W * H, 4), 4) + FOOTER)
# A wider picture whose packets are long and cross rows.
write("type10_24_long_runs", header(10, 200, 3, 24, 0x20) +
      rle(bytes([1, 2, 3]) * 250 + counting(350, 3), 3))
# Near misses the reader refuses: short data, a run past the end, an index past the map.
write("type2_24_short", header(2, W, H, 24, 0) + counting(W * H - 1, 3))
write("type10_24_run_past_end", header(10, 2, 2, 24, 0) + bytes([0x84, 1, 2, 3]))
write("type1_index_past_map", header(1, 2, 1, 8, 0, map_type=1, map_length=2, map_bits=24) +
      counting(2, 3) + bytes([0, 2]))
