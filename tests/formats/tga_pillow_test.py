"""TGA files written by Pillow and by ImageMagick, read as Pillow reads them; those Pillow
cannot read (15-bit pixels, 15 and 32-bit colour maps, a true-colour file carrying a colour
map) as ImageMagick reads them, or as Pillow reads the same picture stored plainly."""
import struct
import subprocess

from PIL import Image

from pillow_support import check, check_refused, imagemagick, path


def gradient(mode, size=(23, 7)):
    im = Image.new("RGBA", size)
    im.putdata([((x * 11) % 256, (y * 37) % 256, (x * y * 5) % 256, (x * 13 + y * 29) % 256)
                for y in range(size[1]) for x in range(size[0])])
    return im.convert(mode)


def header(image_type, width, height, depth, descriptor, map_type=0, map_first=0,
           map_length=0, map_bits=0, id_length=0):
    return struct.pack("<BBBHHBHHHHBB", id_length, map_type, image_type, map_first, map_length,
                       map_bits, 0, 0, width, height, depth, descriptor)


def write(name, data):
    name = path(name)
    with open(name, "wb") as f:
        f.write(data)
    return name


def imagemagick_rgba(file_name):
    # ImageMagick keeps the rows in the file's order and notes the origin; -auto-orient
    # turns the picture upright.
    return subprocess.run([imagemagick(), file_name, "-auto-orient", "-depth", "8", "rgba:-"],
                          capture_output=True, check=True).stdout


# Pillow's own: every mode it writes, raw and RLE, from the bottom and from the top.
for mode in ("RGBA", "RGB", "L", "LA", "P"):
    for rle in (False, True):
        for orientation in (-1, 1):
            name = path(f"pillow_{mode}_{'rle' if rle else 'raw'}_{orientation}.tga")
            gradient(mode).save(name, compression="tga_rle" if rle else None,
                                orientation=orientation)
            check(name, "TGA")


# Pillow's packets end with each row; these run on across row ends, as TGA allows, after an
# ID field. Pillow reads raw packets across rows but refuses runs ("buffer overrun"): the
# pixels are those of the picture written.
def rle_across_rows(pixels, size):
    """Run-length packets of the pixels (size bytes each) taken as one long row."""
    cells = [pixels[i:i + size] for i in range(0, len(pixels), size)]
    out, i = bytearray(), 0
    while i < len(cells):
        run = 1
        while i + run < len(cells) and run < 128 and cells[i + run] == cells[i]:
            run += 1
        if run > 1:
            out += bytes([0x80 | (run - 1)]) + cells[i]
        else:
            while i + run < len(cells) and run < 128 and cells[i + run] != cells[i + run - 1]:
                run += 1
            out += bytes([run - 1]) + b"".join(cells[i:i + run])
        i += run
    return bytes(out)


wide = gradient("RGB", (300, 3))
wide.paste((10, 20, 30), (200, 0, 300, 1))  # a run from row 0 into row 1
wide.paste((10, 20, 30), (0, 1, 100, 2))
raw = wide.convert("RGB").tobytes("raw", "BGR")
name = write("across_rows_rle.tga",
             header(10, 300, 3, 24, 0x20, id_length=5) + b"libft" + rle_across_rows(raw, 3))
check(name, "TGA", expected_rgba=wide.convert("RGBA").tobytes())

# Pillow reads a colour-map index past the map as grey; it is refused here.
data = bytearray(open(path("pillow_P_raw_-1.tga"), "rb").read())
data[5:7] = struct.pack("<H", 4)  # a map of 4 colours; the pixels' indexes run higher
check_refused(write("index_past_map.tga", bytes(data[:18 + 12] + data[18 + 768:])),
              "outside a map of 4 colours")
check_refused(write("truncated.tga", open(path("pillow_RGBA_raw_-1.tga"), "rb").read()[:200]),
              "premature end of data")
check_refused(write("rle_past_end.tga", header(10, 2, 1, 24, 0) + bytes([0x83, 1, 2, 3])),
              "RLE run past the end of the picture")

# A true-colour file with a colour map before its pixels, which is skipped: Pillow refuses
# it, and reads the file without the map.
plain = path("plain_rgb.tga")
gradient("RGB").save(plain)
body = open(plain, "rb").read()[18:]
with_map = write("rgb_with_map.tga",
                 header(2, 23, 7, 24, 0, map_type=1, map_length=3, map_bits=24) + bytes(9) + body)
check(with_map, "TGA", expected_rgba=gradient("RGB").convert("RGBA").tobytes())

if imagemagick():
    base = path("base.png")
    gradient("RGBA", (40, 9)).save(base)
    variants = {
        "rgba": [],
        "rgba_rle": ["-compress", "RLE"],
        "rgb": ["-alpha", "off"],
        "palette": ["-alpha", "off", "-type", "Palette"],
        "palette_rle": ["-alpha", "off", "-type", "Palette", "-compress", "RLE"],
        "grey": ["-alpha", "off", "-type", "Grayscale"],
        "grey_rle": ["-alpha", "off", "-type", "Grayscale", "-compress", "RLE"],
        # 16-bit 5-5-5; with alpha ImageMagick gives 1 attribute bit and sets the top bit,
        # which Pillow (and so this reader) does not read.
        "555": ["-alpha", "off", "-depth", "5"],
        "555_alpha_rle": ["-depth", "5", "-compress", "RLE"],
        "top_left": ["-orient", "TopLeft"],
        "top_right": ["-define", "tga:image-origin=TopRight"],
        "bottom_right": ["-alpha", "off", "-define", "tga:image-origin=BottomRight"],
    }
    for label, args in variants.items():
        name = path(f"magick_{label}.tga")
        subprocess.run([imagemagick(), base] + args + [name], check=True)
        check(name, "TGA")

    # What Pillow cannot read, against ImageMagick.
    px = [0x8000 | 4 << 10 | 5 << 5 | 6, 31 << 10 | 1 << 5 | 2, 0x7FFF, 0]
    by_hand = {
        "true_colour_15.tga": header(2, 2, 2, 15, 0) + struct.pack("<4H", *px),
        "map_15.tga": header(1, 2, 2, 8, 0, map_type=1, map_length=4, map_bits=15)
        + struct.pack("<4H", *px) + bytes([3, 2, 1, 0]),
        "map_32_rle.tga": header(9, 3, 2, 8, 0x28, map_type=1, map_first=1, map_length=3,
                                 map_bits=32)
        + bytes([1, 2, 3, 4, 50, 60, 70, 0, 9, 9, 9, 255]) + bytes([0x82, 1, 0x02, 2, 3, 2]),
    }
    for label, data in by_hand.items():
        name = write(label, data)
        check(name, "TGA", expected_rgba=imagemagick_rgba(name))
