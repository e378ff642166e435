#!/usr/bin/env python3
"""Draws footprep's icon: a scalable SVG and the PNG sizes the desktop expects.

The picture says what the tool does: a coloured face whose edge fades out, lying on the
grey checkerboard that shows transparency, on a dark rounded card. The SVG and the PNGs
are drawn from the same shapes; the PNGs by 4 x 4 supersampling, so they need nothing
beyond Python. Usage: python3 scripts/make_icon.py [OUT-DIR] (default app/icons).
"""
import math
import os
import struct
import sys
import zlib

# The shapes, on a 256 x 256 canvas.
CARD = (8, 8, 248, 248, 40)        # left, top, right, bottom, corner radius
BOARD = (36, 36, 220, 220, 20)
CELLS = 4                          # checkerboard cells per side of the board
FACE = (128, 128, 50, 80)          # centre x, y, opaque radius, radius where it ends
CARD_RGB = (0x2E, 0x34, 0x40)
LIGHT_RGB = (0xE5, 0xE9, 0xF0)
DARK_RGB = (0xA8, 0xB0, 0xBE)
FACE_INNER_RGB = (0xFF, 0xB3, 0x47)
FACE_OUTER_RGB = (0xE0, 0x4F, 0x5F)
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def in_rounded_rect(x, y, rect):
    left, top, right, bottom, r = rect
    if x < left or x >= right or y < top or y >= bottom:
        return False
    cx = min(max(x, left + r), right - r)
    cy = min(max(y, top + r), bottom - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def face_at(x, y):
    """The face's colour and opacity at a canvas point: opaque inside the inner radius,
    fading linearly to nothing at the outer one; the colour runs from the inner to the
    outer colour with the distance from the centre."""
    cx, cy, inner, outer = FACE
    d = math.hypot(x - cx, y - cy)
    if d >= outer:
        return None, 0.0
    t = min(d / outer, 1.0)
    rgb = tuple(a + (b - a) * t for a, b in zip(FACE_INNER_RGB, FACE_OUTER_RGB))
    alpha = 1.0 if d <= inner else (outer - d) / (outer - inner)
    return rgb, alpha


def sample(x, y):
    """Premultiplied RGBA (0..1) of the picture at a canvas point."""
    if not in_rounded_rect(x, y, CARD):
        return (0.0, 0.0, 0.0, 0.0)
    rgb = CARD_RGB
    if in_rounded_rect(x, y, BOARD):
        cell = (BOARD[2] - BOARD[0]) / CELLS
        i = int((x - BOARD[0]) // cell)
        j = int((y - BOARD[1]) // cell)
        rgb = LIGHT_RGB if (i + j) % 2 == 0 else DARK_RGB
    colour = [c / 255 for c in rgb]
    face, alpha = face_at(x, y)
    if face is not None:
        colour = [f / 255 * alpha + c * (1 - alpha) for f, c in zip(face, colour)]
    return (colour[0], colour[1], colour[2], 1.0)


def render(size, ss=4):
    scale = 256 / size
    rows = []
    for py in range(size):
        row = bytearray([0])  # filter: none
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(ss):
                for sx in range(ss):
                    x = (px + (sx + 0.5) / ss) * scale
                    y = (py + (sy + 0.5) / ss) * scale
                    s = sample(x, y)
                    for k in range(4):
                        acc[k] += s[k]
            n = ss * ss
            a = acc[3] / n
            if a > 0:
                rgb = [round(min(1.0, acc[k] / n / a) * 255) for k in range(3)]
            else:
                rgb = [0, 0, 0]
            row += bytes(rgb + [round(a * 255)])
        rows.append(bytes(row))
    return png(size, size, b"".join(rows))


def png(width, height, raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def svg():
    def rect(r, fill, extra=""):
        left, top, right, bottom, radius = r
        return (f'<rect x="{left}" y="{top}" width="{right - left}" height="{bottom - top}" '
                f'rx="{radius}" fill="{fill}"{extra}/>')
    hexrgb = lambda c: "#%02x%02x%02x" % c
    cell = (BOARD[2] - BOARD[0]) // CELLS
    cx, cy, inner, outer = FACE
    stop = inner / outer
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <title>footprep</title>
  <defs>
    <pattern id="board" x="{BOARD[0]}" y="{BOARD[1]}" width="{2 * cell}" height="{2 * cell}" patternUnits="userSpaceOnUse">
      <rect width="{2 * cell}" height="{2 * cell}" fill="{hexrgb(DARK_RGB)}"/>
      <rect width="{cell}" height="{cell}" fill="{hexrgb(LIGHT_RGB)}"/>
      <rect x="{cell}" y="{cell}" width="{cell}" height="{cell}" fill="{hexrgb(LIGHT_RGB)}"/>
    </pattern>
    <radialGradient id="face" cx="{cx}" cy="{cy}" r="{outer}" gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="{hexrgb(FACE_INNER_RGB)}"/>
      <stop offset="{stop:.4f}" stop-color="{hexrgb(tuple(round(a + (b - a) * stop) for a, b in zip(FACE_INNER_RGB, FACE_OUTER_RGB)))}"/>
      <stop offset="1" stop-color="{hexrgb(FACE_OUTER_RGB)}" stop-opacity="0"/>
    </radialGradient>
  </defs>
  {rect(CARD, hexrgb(CARD_RGB))}
  {rect(BOARD, "url(#board)")}
  <circle cx="{cx}" cy="{cy}" r="{outer}" fill="url(#face)"/>
</svg>
'''


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "app", "icons")
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "footprep.svg"), "w", encoding="ascii") as f:
        f.write(svg())
    for size in SIZES:
        with open(os.path.join(out, f"footprep-{size}.png"), "wb") as f:
            f.write(render(size))


if __name__ == "__main__":
    main()
