#!/usr/bin/env python3
"""Writes the demo working directory: Skin/bk.bmp, a face and a mask bitmap, Output/.

Every picture is drawn here from code, as 24-bit bottom-up BMP files.
"""
import math
import os
import sys

from bmp_file import write_bmp24


def picture_rows(width, height, pixel):
    """pixel(x, y) -> (r, g, b) with y = 0 the top row; the rows of bytes, top row first."""
    return [bytes(v for x in range(width) for v in reversed(pixel(x, y))) for y in range(height)]


def clamp(v):
    return max(0, min(255, int(v)))


def background(x, y):
    # A sky that darkens downwards, with a pale checkerboard to show what shows through.
    light = (x // 16 + y // 16) % 2 == 0
    base = 40 if light else 0
    return (clamp(90 + base + y * 0.3), clamp(150 + base + y * 0.2), clamp(220 - y * 0.2))


FACE_W, FACE_H = 220, 200
CX, CY, R = FACE_W / 2, FACE_H / 2, 88


def face(x, y):
    dx, dy = x - CX, y - CY
    d = math.hypot(dx, dy)
    eye = math.hypot(abs(dx) - 32, dy + 22) < 13
    mouth = 30 < d < 44 and dy > 12 and abs(dx) < 40
    if eye or mouth:
        return (40, 20, 60)
    if d < R:
        shade = 1 - d / (R * 2.2)
        return (clamp(255 * shade), clamp(200 * shade), clamp(40 * shade))
    return (160, 40, 170)  # cut away by the mask


def mask(x, y):
    # Every channel is 0 outside the disc, so each one, and their average (the window's
    # default), cuts the face out cleanly; inside it they differ.
    d = math.hypot(x - CX, y - CY)
    if d >= R:
        return (0, 0, 0)
    hard = 255                                                 # red: the disc, cut sharply
    soft = clamp(255 * min(1.0, (R - d) / 30))                # green: an edge fading out
    ramp = clamp(255 * (0.8 + 0.2 * x / (FACE_W - 1)))        # blue: fainter to the left
    return (hard, soft, ramp)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'demo')
    os.makedirs(os.path.join(root, 'Skin'), exist_ok=True)
    os.makedirs(os.path.join(root, 'Output'), exist_ok=True)
    write_bmp24(os.path.join(root, 'Skin', 'bk.bmp'), 249, 241, picture_rows(249, 241, background))
    write_bmp24(os.path.join(root, 'face.bmp'), FACE_W, FACE_H, picture_rows(FACE_W, FACE_H, face))
    write_bmp24(os.path.join(root, 'mask.bmp'), FACE_W, FACE_H, picture_rows(FACE_W, FACE_H, mask))
    open(os.path.join(root, 'Output', '.gitkeep'), 'a').close()


if __name__ == '__main__':
    main()
