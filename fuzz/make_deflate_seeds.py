#!/usr/bin/env python3
"""Writes the seed corpus of the deflate block target (fuzz/corpus/deflate_blocks): raw
deflate streams made by zlib at every level and strategy, of one block and of many (flushes
between parts, stored blocks of every length class), and damaged ones: cut short, a
reserved block type, a stored length that fails its check, a distance back past the start,
and bytes after the final block. Run once; the files are committed."""
import os
import random
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = os.path.join(HERE, "corpus", "deflate_blocks")


def deflate(data, level=6, strategy=zlib.Z_DEFAULT_STRATEGY, flushes=()):
    """Raw deflate of data; a flush of the given kind after each (offset, kind)."""
    c = zlib.compressobj(level, zlib.DEFLATED, -15, 9, strategy)
    out, at = b"", 0
    for offset, kind in flushes:
        out += c.compress(data[at:offset]) + c.flush(kind)
        at = offset
    return out + c.compress(data[at:]) + c.flush(zlib.Z_FINISH)


def write(name, data):
    assert len(data) < 4096, name
    with open(os.path.join(FOLDER, name), "wb") as f:
        f.write(data)


os.makedirs(FOLDER, exist_ok=True)
rng = random.Random(5)
text = b"foot, footprep and foot: sprites, masks and frames. " * 40
noise = bytes(rng.randrange(256) for _ in range(1500))
pixels = bytes((x * 3 + y * 7) & 0xFF for y in range(24) for x in range(48))
runs = bytes([7] * 900 + [0] * 300 + [255] * 600)
for name, data in (("text", text), ("noise", noise), ("pixels", pixels), ("runs", runs)):
    for level in (0, 1, 6, 9):
        write(f"{name}-level{level}", deflate(data, level))
    write(f"{name}-fixed", deflate(data, 6, zlib.Z_FIXED))
    write(f"{name}-huffman", deflate(data, 6, zlib.Z_HUFFMAN_ONLY))
    write(f"{name}-rle", deflate(data, 6, zlib.Z_RLE))
    third = len(data) // 3
    write(f"{name}-flushes",
          deflate(data, 6, flushes=((third, zlib.Z_SYNC_FLUSH), (2 * third, zlib.Z_FULL_FLUSH))))
write("empty", deflate(b""))
write("one-byte", deflate(b"x"))
write("empty-fixed", deflate(b"", 6, zlib.Z_FIXED))
# Stored blocks by hand: empty, short and one of 1000 bytes, the last final.
write("stored", b"\x00\x00\x00\xff\xff" + b"\x00\x05\x00\xfa\xffhello" +
      b"\x01" + (1000).to_bytes(2, "little") + (0xFFFF ^ 1000).to_bytes(2, "little") +
      noise[:1000])
# Damaged streams.
good = deflate(text, 6)
write("cut-short", good[: len(good) // 2])
write("cut-last-byte", good[:-1])
write("reserved-type", b"\x07" + good[1:])
write("stored-check-fails", b"\x01\x05\x00\xfa\xfehello")
write("stored-runs-past", b"\x01\xff\x00\x00\xffab")
# Fixed codes: a match of length 3 at distance 1 with nothing written yet, then end.
write("distance-past-start", bytes([0x03, 0x02, 0x00]))
write("bytes-after-final", good + b"\x00\x01\x02\x03")
