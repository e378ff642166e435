#!/usr/bin/python3
"""The sprite batch of bench/formats_bench.sh as a Pillow user writes it.

pillow_batch.py OUT-DIR FACE...   for each FACE (a.jpg), opens it and a_mask.png beside it,
                                  puts the mask in as alpha and saves OUT-DIR/a.png at
                                  Pillow's default PNG compression; two worker processes.
"""
import concurrent.futures
import os
import sys

from PIL import Image


def make_sprite(face_name, out_dir):
    stem = os.path.splitext(face_name)[0]
    with Image.open(face_name) as face, Image.open(stem + '_mask.png') as mask:
        face.putalpha(mask)
        face.save(os.path.join(out_dir, os.path.basename(stem) + '.png'))


def main():
    out_dir, faces = sys.argv[1], sys.argv[2:]
    with concurrent.futures.ProcessPoolExecutor(max_workers=2) as pool:
        list(pool.map(make_sprite, faces, [out_dir] * len(faces)))


if __name__ == '__main__':
    main()
