"""GIF files written by Pillow, ImageMagick and by hand, read as Pillow shows their first
frame: palettes of every size, transparency, interlacing, a first frame smaller than the
screen or reaching past it, a local colour map, indices past the map, no map at all."""
import struct
import subprocess

from PIL import Image

from pillow_support import check, check_refused, imagemagick, path


def picture(size=(29, 21)):
    im = Image.new("RGB", size)
    im.putdata([((x * 9) % 256, (y * 12) % 256, (x * y * 3) % 256)
                for y in range(size[1]) for x in range(size[0])])
    return im


def lzw(indices):
    """LZW data of 9-bit codes holding each index as a literal, cleared before the code
    size would grow, in sub-blocks."""
    codes, next_code, first = [256], 258, True
    for i in indices:
        codes.append(i)
        if not first:
            next_code += 1
        first = False
        if next_code >= 510:
            codes.append(256)
            next_code, first = 258, True
    codes.append(257)
    bits = sum(c << (9 * n) for n, c in enumerate(codes))
    packed = bits.to_bytes((9 * len(codes) + 7) // 8, "little")
    return bytes([8]) + b"".join(bytes([len(packed[k:k + 255])]) + packed[k:k + 255]
                                 for k in range(0, len(packed), 255)) + b"\0"


def colour_map(colours):
    bits = max(1, (len(colours) - 1).bit_length())
    padded = colours + [(0, 0, 0)] * ((1 << bits) - len(colours))
    return 0x80 | (bits - 1), b"".join(bytes(c) for c in padded)


def gif(screen, frames, global_map=None):
    """frames: (left, top, width, height, indices, local map or None, transparent or None)."""
    flags, table = colour_map(global_map) if global_map else (0, b"")
    out = b"GIF89a" + struct.pack("<HHBBB", *screen, flags, 0, 0) + table
    for left, top, width, height, indices, local, transparent in frames:
        if transparent is not None:
            out += b"\x21\xf9\x04\x01\x00\x00" + bytes([transparent]) + b"\x00"
        flags, table = colour_map(local) if local else (0, b"")
        out += b"," + struct.pack("<HHHHB", left, top, width, height, flags) + table
        out += lzw(indices)
    return out + b";"


def write(name, data):
    with open(path(name), "wb") as f:
        f.write(data)
    return path(name)


# Pillow: palettes of 2 to 256 colours, greyscale, interlaced or not, transparency.
for colours in (2, 16, 256):
    im = picture().quantize(colours)
    for interlace in (0, 1):
        name = path(f"pillow_{colours}_{interlace}.gif")
        im.save(name, interlace=interlace)
        check(name, "GIF")
name = path("pillow_L.gif")
picture().convert("L").save(name)
check(name, "GIF")
name = path("pillow_transparent.gif")
picture().quantize(8).save(name, transparency=3)
check(name, "GIF")
# Animated: the first frame only.
frames = [picture().quantize(16), picture().rotate(90).quantize(16), picture().quantize(4)]
name = path("pillow_animated.gif")
frames[0].save(name, save_all=True, append_images=frames[1:], duration=100, loop=0)
check(name, "GIF")

# ImageMagick: a first frame placed on a larger screen, with and without transparency,
# interlaced, and an animation.
convert = imagemagick()
if convert:
    for name, options in (
            ("page", ["-size", "7x5", "xc:#3060a0", "-page", "12x9+3+2"]),
            ("page_transparent", ["-size", "7x5", "xc:#3060a0", "-fill", "#ff0000", "-draw",
                                  "point 1,1", "-transparent", "#ff0000", "-page", "12x9+4+1"]),
            ("interlaced", [path("pillow_256_0.gif"), "-interlace", "GIF"]),
            ("animated", ["-delay", "10", "-size", "6x4", "xc:red", "xc:blue", "xc:green"])):
        target = path(f"imagemagick_{name}.gif")
        subprocess.run([convert] + options + [target], check=True)
        check(target, "GIF")

# By hand: what Pillow shows around and past the first frame.
MAP = [(10, 20, 30), (40, 50, 60), (70, 80, 90), (100, 110, 120)]
cases = {
    "inside_screen": gif((6, 4), [(1, 1, 3, 2, [1, 2, 3, 3, 2, 1], None, None)], MAP),
    "transparent_around": gif((6, 4), [(2, 1, 2, 2, [1, 2, 3, 0], None, 3)], MAP),
    "past_screen": gif((3, 2), [(2, 1, 3, 3, [1, 2, 3] * 3, None, None)], MAP),
    "empty_screen": gif((0, 0), [(0, 0, 2, 2, [3, 2, 1, 0], None, None)], MAP),
    "local_map": gif((3, 1), [(0, 0, 3, 1, [1, 0, 1], [(200, 0, 1), (0, 200, 2)], None)], MAP),
    "index_past_map": gif((5, 1), [(0, 0, 5, 1, [0, 1, 4, 17, 255], None, None)], MAP),
    "no_map": gif((4, 2), [(1, 0, 2, 2, [0, 9, 200, 255], None, 9)]),
    "transparent_past_map": gif((3, 1), [(0, 0, 2, 1, [2, 40], None, 40)], MAP),
    "grey_ramp_map": gif((4, 1), [(0, 0, 4, 1, [0, 1, 2, 3], None, 1)],
                         [(i, i, i) for i in range(4)]),
}
for name, data in cases.items():
    check(write(f"hand_{name}.gif", data), "GIF")

# Pillow refuses these too.
whole = open(path("pillow_16_0.gif"), "rb").read()
check_refused(write("cut.gif", whole[:len(whole) // 2]), "GIF: premature end of data")
check_refused(write("no_pixels.gif", gif((3, 3), [(0, 0, 0, 0, [], None, None)], MAP)),
              "GIF: the first image has no pixels")
