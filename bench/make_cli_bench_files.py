#!/usr/bin/env python3
"""Writes the inputs of bench/cli_bench.sh: a large face and mask, and small sprites.

make_cli_bench_files.py big DIR SIZE     DIR/face.bmp and DIR/mask.bmp, SIZE x SIZE
make_cli_bench_files.py sprites DIR N S  DIR/sNNN.bmp and DIR/sNNN_mask.bmp, S x S each

All are 24-bit bottom-up BMP files. The face is a smooth picture with fine detail (so that
PNG compression has real work), the mask a disc with a soft edge and a transparent outside.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'scripts'))
from bmp_file import write_bmp24  # noqa: E402


def face_rows(size, seed):
    # One long pattern row; each picture row is a shifted slice of it, so the picture
    # has structure in both directions without a per-pixel loop.
    period = size * 3 + 3 * 997
    pattern = bytes((int(127 + 120 * math.sin(i * 0.013 + seed)) + (i * 7919 % 13)) & 255
                    for i in range(period + size * 3))
    return [pattern[(y * 3 * 31 + seed) % period:][:size * 3] for y in range(size)]


def mask_rows(size):
    rows = []
    centre = (size - 1) / 2
    radius = size * 0.45
    edge = max(2.0, size / 64)
    for y in range(size):
        dy = y - centre
        span = radius * radius - dy * dy
        if span <= 0:
            rows.append(bytes(size * 3))
            continue
        half = math.sqrt(span)
        inner = max(0, int(centre - half + edge))
        outer = max(0, int(centre - half))
        ramp = bytes(int(255 * (i + 1) / (inner - outer + 1)) for i in range(inner - outer))
        left = bytes(outer) + ramp
        middle = b'\xff' * max(0, size - 2 * len(left))
        row = left + middle + left[::-1]
        row = row[:size].ljust(size, b'\x00')
        rows.append(bytes(b for v in row for b in (v, v, v)))
    return rows


def main():
    kind, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    if kind == 'big':
        size = int(sys.argv[3])
        write_bmp24(os.path.join(folder, 'face.bmp'), size, size, face_rows(size, 1))
        write_bmp24(os.path.join(folder, 'mask.bmp'), size, size, mask_rows(size))
    else:
        count, size = int(sys.argv[3]), int(sys.argv[4])
        mask = mask_rows(size)
        for i in range(count):
            stem = os.path.join(folder, 's%03d' % i)
            write_bmp24(stem + '.bmp', size, size, face_rows(size, i))
            write_bmp24(stem + '_mask.bmp', size, size, mask)


if __name__ == '__main__':
    main()
