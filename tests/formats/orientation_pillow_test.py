"""Pictures with an EXIF orientation (1 to 8) in JPEG, PNG and WebP files, read as
Pillow's ImageOps.exif_transpose shows them: exactly, turned or mirrored the same way;
with --no-auto-orient, as Image.open reads them (as stored). The orientation found is
Pillow's; a broken EXIF block reads as stored."""
import struct
import zlib

from PIL import Image, ImageOps

from pillow_support import check, fail, foot_orientation, path

SAVE = {"jpg": {"quality": 95}, "png": {}, "webp": {"lossless": True}}
FORMATS = {"jpg": "JPEG", "png": "PNG", "webp": "WebP"}


def picture(size=(7, 4)):
    """Every pixel its own colour, wider than high: each turn and mirror shows."""
    im = Image.new("RGB", size)
    im.putdata([(x * 36, y * 60, (x * 7 + y * 29) % 256)
                for y in range(size[1]) for x in range(size[0])])
    return im


def exif_of(orientation):
    exif = Image.Exif()
    exif[0x0112] = orientation
    return exif


def pillow_orientation(name):
    with Image.open(name) as im:
        return im.getexif().get(0x0112, 1)


def check_both_ways(name, fmt):
    check(name, fmt, transform=ImageOps.exif_transpose)
    check(name, fmt, options=["--no-auto-orient"])
    if foot_orientation(name) != pillow_orientation(name):
        fail(f"{name}: orientation {foot_orientation(name)}, Pillow finds "
             f"{pillow_orientation(name)}")


def png_chunks(data):
    at, chunks = 8, []
    while at < len(data):
        size = struct.unpack(">I", data[at:at + 4])[0]
        chunks.append((data[at + 4:at + 8], data[at + 8:at + 8 + size]))
        at += 12 + size
    return chunks


def png_of(chunks):
    out = b"\x89PNG\r\n\x1a\n"
    for kind, data in chunks:
        out += struct.pack(">I", len(data)) + kind + data
        out += struct.pack(">I", zlib.crc32(kind + data))
    return out


for ext, fmt in FORMATS.items():
    for orientation in range(1, 9):
        name = path(f"orientation_{orientation}.{ext}")
        picture().save(name, exif=exif_of(orientation), **SAVE[ext])
        check_both_ways(name, fmt)

# RGBA: the alpha turns with the colours.
name = path("orientation_6_rgba.png")
picture().convert("RGBA").save(name, exif=exif_of(6))
check_both_ways(name, "PNG")

# An animation's first frame on its canvas, turned.
name = path("orientation_8_animation.webp")
picture().save(name, save_all=True, append_images=[picture().rotate(180)], exif=exif_of(8),
               lossless=True)
check_both_ways(name, "WebP")

# eXIf after the image data, where Pillow reads it too.
with open(path("orientation_6.png"), "rb") as f:
    chunks = png_chunks(f.read())
exif = [c for c in chunks if c[0] == b"eXIf"]
others = [c for c in chunks if c[0] != b"eXIf"]
name = path("orientation_6_late_exif.png")
with open(name, "wb") as f:
    f.write(png_of(others[:-1] + exif + others[-1:]))
check_both_ways(name, "PNG")

# Broken EXIF blocks read as stored: a block cut short, and an orientation of 9.
# (Exif.tobytes() puts "Exif\0\0" before the TIFF data that eXIf holds.)
for label, data in [("cut", exif[0][1][:20]), ("nine", exif_of(9).tobytes()[6:])]:
    name = path(f"orientation_{label}.png")
    with open(name, "wb") as f:
        f.write(png_of([others[0], (b"eXIf", data)] + others[1:]))
    if foot_orientation(name) != 1:
        fail(f"{name}: orientation {foot_orientation(name)}, expected 1")
    check(name, "PNG", transform=ImageOps.exif_transpose)
