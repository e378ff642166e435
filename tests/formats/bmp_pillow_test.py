"""BMP files of every common kind, written by Pillow, by ImageMagick and by hand, read as
Pillow reads them, except where libfoot formats reads them otherwise on purpose (each
such case says why and gives the pixels it expects)."""
import struct
import subprocess

from PIL import Image

from pillow_support import check, check_refused, imagemagick, path, pillow_rgba

W, H = 13, 5


def gradient(mode="RGBA"):
    im = Image.new("RGBA", (W, H))
    im.putdata([((x * 19) % 256, (y * 53) % 256, (x * y * 7) % 256, (x * 17 + y * 41) % 256)
                for y in range(H) for x in range(W)])
    return im if mode == "RGBA" else im.convert(mode)


def bmp(width, height, bits, rows=b"", header=40, compression=0, palette=(), masks=(),
        top_down=False, gap=0, colours_used=None):
    """A BMP file: rows top first, unpadded (or, for RLE, the stream as it stands);
    palette as (r, g, b); masks written from file offset 54 on; gap bytes between the
    headers and the pixels."""
    if compression in (1, 2, 4, 5):
        pixels = bytes(rows)
    else:
        stride = (width * bits + 31) // 32 * 4
        file_rows = rows if top_down else rows[::-1]
        pixels = b"".join(r + bytes(stride - len(r)) for r in file_rows)
    if header == 12:
        info = struct.pack("<IHHHH", 12, width, height, 1, bits)
        table = b"".join(bytes((b, g, r)) for r, g, b in palette)
    else:
        used = len(palette) if colours_used is None else colours_used
        info = bytearray(struct.pack("<IiiHHIIiiII", header, width, -height if top_down else height,
                                     1, bits, compression, len(pixels), 2835, 2835, used, 0))
        info += bytes(header - 40)
        info += bytes(max(0, 40 + 4 * len(masks) - len(info)))
        for i, mask in enumerate(masks):
            struct.pack_into("<I", info, 40 + 4 * i, mask)
        table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    offset = 14 + len(info) + len(table) + gap
    return (struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset) + bytes(info) +
            table + bytes(gap) + pixels)


def write(name, data):
    name = path(name)
    with open(name, "wb") as out:
        out.write(data)
    return name


def rgba(pixels):
    return b"".join(bytes(p) for p in pixels)


def scale(v, bits):
    return v * 255 // ((1 << bits) - 1)


# Pillow's own files: 1-bit, grey and colour palettes, 24 bits, and 32 bits without bit
# fields, whose fourth byte is read as alpha (Pillow shows it opaque).
for mode in ("1", "L", "P", "RGB"):
    name = path(f"pillow_{mode}.bmp")
    gradient(mode).save(name)
    check(name, "BMP")
name = path("pillow_RGBA.bmp")
gradient().save(name)
check(name, "BMP", expected_rgba=gradient().tobytes())

# ImageMagick's: OS/2 and Windows headers, every depth it writes, RLE8, 16-bit subtypes.
convert = imagemagick()
if convert:
    gradient().save(path("source.png"))
    gradient("RGB").save(path("source_rgb.png"))
    kinds = {
        "os2_24": (["source_rgb.png"], "BMP2:"),
        "os2_palette": (["source_rgb.png", "-type", "Palette"], "BMP2:"),
        "v3_24": (["source_rgb.png", "-type", "TrueColor"], "BMP3:"),
        "v3_palette8": (["source_rgb.png", "-type", "Palette", "-compress", "None"], "BMP3:"),
        "v3_rle8": (["source_rgb.png", "-type", "Palette", "-compress", "RLE"], "BMP3:"),
        "v3_grey_rle8": (["source_rgb.png", "-colorspace", "Gray", "-type", "Palette"], "BMP3:"),
        "v3_palette4": (["source_rgb.png", "-colors", "16", "-compress", "None"], "BMP3:"),
        "v3_rle8_5_colours": (["source_rgb.png", "-colors", "5", "-compress", "RLE"], "BMP3:"),
        "v3_bilevel": (["source_rgb.png", "-monochrome"], "BMP3:"),
        "v5_24": (["source_rgb.png", "-type", "TrueColor"], "BMP:"),
        "v5_32_alpha": (["source.png", "-type", "TrueColorAlpha"], "BMP:"),
        "v5_565": (["source_rgb.png", "-define", "bmp:subtype=RGB565"], "BMP:"),
        "v5_555": (["source_rgb.png", "-define", "bmp:subtype=RGB555"], "BMP:"),
    }
    for kind, (arguments, prefix) in kinds.items():
        name = path(f"imagemagick_{kind}.bmp")
        subprocess.run([convert] + [path(a) if a.startswith("source") else a for a in arguments] +
                       [prefix + name], check=True)
        check(name, "BMP")

    def words16(name):
        """A 16-bit file's pixels, top row first."""
        with open(name, "rb") as f:
            data = f.read()
        offset = struct.unpack_from("<I", data, 10)[0]
        stride = (W * 2 + 3) // 4 * 4
        return [struct.unpack_from("<H", data, offset + (H - 1 - y) * stride + 2 * x)[0]
                for y in range(H) for x in range(W)]

    # ARGB1555: Pillow reads the colours but drops the alpha bit, which is honoured here.
    name = path("imagemagick_v5_1555.bmp")
    subprocess.run([convert, path("source.png"), "-define", "bmp:subtype=ARGB1555", name],
                   check=True)
    expected = bytearray(pillow_rgba(name)[1])
    expected[3::4] = bytes(255 * (w >> 15) for w in words16(name))
    check(name, "BMP", expected_rgba=bytes(expected))
    # ARGB4444, which Pillow refuses.
    name = path("imagemagick_v5_4444.bmp")
    subprocess.run([convert, path("source.png"), "-define", "bmp:subtype=ARGB4444", name],
                   check=True)
    check(name, "BMP", expected_rgba=rgba(
        (scale(w >> 8 & 15, 4), scale(w >> 4 & 15, 4), scale(w & 15, 4), scale(w >> 12, 4))
        for w in words16(name)))
    # A 32-bit file without bit fields whose fourth byte is alpha, as the library writes it.
    name = path("imagemagick_v3_32.bmp")
    subprocess.run([convert, path("source.png"), "-define", "bmp3:alpha=true", "-type",
                    "TrueColorAlpha", "BMP3:" + name], check=True)
    check(name, "BMP", expected_rgba=gradient().tobytes())

# By hand: the headers and layouts no writer above makes.
colours = [(200, 10, 20), (30, 220, 40), (50, 60, 230), (250, 250, 0), (9, 8, 7)]
indices = [[(x + 2 * y) % 5 for x in range(W)] for y in range(H)]
index_rows = [bytes(r) for r in indices]
for name, data in {
    "top_down_palette8": bmp(W, H, 8, index_rows, palette=colours, top_down=True),
    "palette8_of_5": bmp(W, H, 8, index_rows, palette=colours),
    "palette8_gap": bmp(W, H, 8, index_rows, palette=colours, gap=6),
    "palette4_of_5": bmp(W, H, 4, [bytes(r[x] << 4 | (r[x + 1] if x + 1 < W else 0)
                                          for x in range(0, W, 2)) for r in indices],
                         palette=colours),
    "os2_palette8": bmp(W, H, 8, index_rows, header=12, palette=colours + [(0, 0, 0)] * 251),
}.items():
    check(write(f"{name}.bmp", data), "BMP")

source = gradient().tobytes()
source_pixels = [source[i:i + 4] for i in range(0, len(source), 4)]  # RGBA


def rows_of(layout):
    """The source picture's rows with each pixel laid out by layout(RGBA bytes)."""
    return [b"".join(layout(p) for p in source_pixels[y * W:(y + 1) * W]) for y in range(H)]


rgb_rows = rows_of(lambda p: p[2::-1])
bgra_rows = rows_of(lambda p: p[2::-1] + p[3:])
xbgr_rows = rows_of(lambda p: b"\0" + p[2::-1])
standard = (0xFF0000, 0xFF00, 0xFF)
for name, data in {
    "os2v2_64_24": bmp(W, H, 24, rgb_rows, header=64),
    "v4_108_24_top_down": bmp(W, H, 24, rgb_rows, header=108, top_down=True),
    "v4_108_32_alpha": bmp(W, H, 32, bgra_rows, header=108, compression=3,
                           masks=standard + (0xFF000000,)),
    "v5_124_32_alpha_mask_0": bmp(W, H, 32, bgra_rows, header=124, compression=3,
                                  masks=standard + (0,)),
    "v5_124_32_xbgr": bmp(W, H, 32, xbgr_rows, header=124, compression=3,
                          masks=(0xFF000000, 0xFF0000, 0xFF00, 0)),
}.items():
    check(write(f"{name}.bmp", data), "BMP")

# The 52 and 56-byte headers, 40-byte headers with masks that carry the fourth byte as
# alpha, and masks of other widths: Pillow refuses or drops their alpha.
opaque = rgba(p[:3] + b"\xff" for p in source_pixels)
for name, data, expected in (
        ("v3_32_bitfields_standard", bmp(W, H, 32, bgra_rows, compression=3, masks=standard),
         source),
        ("v3_32_alphabitfields", bmp(W, H, 32, bgra_rows, compression=6,
                                     masks=standard + (0xFF000000,)), source),
        ("header52_32", bmp(W, H, 32, bgra_rows, header=52, compression=3, masks=standard),
         source),
        ("header56_32_alpha", bmp(W, H, 32, bgra_rows, header=56, compression=3,
                                  masks=standard + (0xFF000000,)), source),
        ("header56_32_no_alpha", bmp(W, H, 32, bgra_rows, header=56, compression=3,
                                     masks=standard + (0,)), opaque),
        ("header56_24_bitfields", bmp(W, H, 24, rgb_rows, header=56, compression=3,
                                      masks=standard + (0,)), opaque)):
    check(write(f"{name}.bmp", data), "BMP", expected_rgba=expected)

# 2-10-10-10 and 16-bit 6-5-5 with a 1-bit alpha in the middle: any run of bits scales
# as v * 255 / (2^k - 1).
values = [((x * 97 + y * 31) % 1024, (x * 13 + y * 301) % 1024, (x * 501 + y) % 1024, (x + y) % 4)
          for y in range(H) for x in range(W)]
rows = [b"".join(struct.pack("<I", r << 20 | g << 10 | b | a << 30)
                 for r, g, b, a in values[y * W:(y + 1) * W]) for y in range(H)]
check(write("v5_2_10_10_10.bmp", bmp(W, H, 32, rows, header=124, compression=3,
                                     masks=(0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000))),
      "BMP", expected_rgba=rgba((scale(r, 10), scale(g, 10), scale(b, 10), scale(a, 2))
                                for r, g, b, a in values))
words = [(x * 5 + y * 11) * 331 % 65536 for y in range(H) for x in range(W)]
rows = [b"".join(struct.pack("<H", w) for w in words[y * W:(y + 1) * W]) for y in range(H)]
check(write("v3_16_565_masks.bmp", bmp(W, H, 16, rows, compression=3,
                                      masks=(0xF800, 0x7E0, 0x1F))), "BMP")
check(write("v3_16_6_1_5_5.bmp", bmp(W, H, 16, rows, compression=6,
                                     masks=(0xFC00, 0x1F, 0x3E0, 0x200))),
      "BMP", expected_rgba=rgba((scale(w >> 10, 6), scale(w & 31, 5), scale(w >> 5 & 31, 5),
                                 255 * (w >> 9 & 1)) for w in words))

# RLE4 (which ImageMagick does not write) and RLE8 by hand, 5 x 3: encoded runs
# (one past its row's end, cut there), absolute runs with their padding, early ends of
# line. Pillow shows the pixels an end of line skips in palette entry 0.
rle_palette = [(10, 20, 30), (200, 100, 50), (0, 255, 128), (77, 66, 55)]
for name, bits, compression, stream in (
        ("rle4", 4, 2, [5, 0x12, 0, 0, 0, 4, 0x32, 0x10, 0, 0, 3, 0x33, 0, 0, 0, 1]),
        ("rle4_run_too_long", 4, 2, [9, 0x21, 0, 0, 2, 0x33, 0, 0, 5, 0x13, 0, 1]),
        ("rle8", 8, 1, [2, 3, 0, 3, 1, 2, 0, 0, 0, 0, 0, 3, 2, 2, 1, 0, 0, 0, 6, 1, 0, 1]),
        ("rle8_ends_of_line", 8, 1, [1, 3, 0, 0, 0, 3, 1, 1, 2, 0, 0, 0, 5, 2, 0, 1])):
    check(write(f"{name}.bmp", bmp(5, 3, bits, stream, compression=compression,
                                   palette=rle_palette)), "BMP")


def rle_pixels(indices_bottom_up):
    return rgba(rle_palette[i] + (255,) for row in indices_bottom_up[::-1] for i in row)


# A delta (Pillow 9.4 reads two bytes too many for it), an end of line at the start of a
# row (Pillow ignores it) and an early end of bitmap (Pillow refuses the file): the
# pixels skipped take palette entry 0 all the same.
check(write("rle8_delta.bmp", bmp(5, 3, 8, [2, 1, 0, 2, 2, 1, 1, 3, 0, 0, 5, 2, 0, 1],
                                  compression=1, palette=rle_palette)),
      "BMP", expected_rgba=rle_pixels([[1, 1, 0, 0, 0], [0, 0, 0, 0, 3], [2, 2, 2, 2, 2]]))
check(write("rle8_empty_first_row.bmp", bmp(5, 3, 8, [0, 0, 5, 1, 0, 0, 5, 2, 0, 1],
                                            compression=1, palette=rle_palette)),
      "BMP", expected_rgba=rle_pixels([[0] * 5, [1] * 5, [2] * 5]))
check(write("rle4_early_end.bmp", bmp(5, 3, 4, [3, 0x23, 0, 1], compression=2,
                                      palette=rle_palette)),
      "BMP", expected_rgba=rle_pixels([[2, 3, 2, 0, 0], [0] * 5, [0] * 5]))

# Refused with a reason a user understands.
for name, data, fragment in (
        ("jpeg_inside", bmp(2, 2, 0, b"\xff\xd8\xff\xe0", compression=4), "holds a JPEG"),
        ("png_inside", bmp(2, 2, 0, b"\x89PNG", compression=5), "holds a PNG"),
        ("index_past_palette", bmp(2, 1, 8, [b"\x00\x07"], palette=rle_palette),
         "palette index 7 outside a palette of 4 colours"),
        ("rle8_top_down", bmp(2, 2, 8, [0, 1], compression=1, palette=rle_palette, top_down=True),
         "top-down"),
        ("rle8_truncated", bmp(4, 2, 8, [4, 1, 0, 0, 2], compression=1, palette=rle_palette),
         "premature end of data"),
        ("rows_truncated", bmp(W, H, 24, rgb_rows)[:-50], "premature end of data"),
        ("mask_with_a_hole", bmp(2, 2, 16, [b"\0" * 4] * 2, compression=3,
                                 masks=(0xF00F, 0x7E0, 0x1F)), "not one run of bits"),
        ("huge", bmp(65535, 65535, 24, b"", compression=0)[:54], "more than the limit")):
    check_refused(write(f"{name}.bmp", data), fragment)
