#!/usr/bin/env python3
"""Writes the seeds of the jpeg_format fuzz target (fuzz/corpus/jpeg_format): small JPEG
files of every kind the reader takes, made by Pillow and, where the machine has it,
libjpeg-turbo's cjpeg. Run with Debian's Python (/usr/bin/python3, which has Pillow); the
files are committed."""
import io
import os
import shutil
import struct
import subprocess
import tempfile

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = os.path.join(HERE, "corpus", "jpeg_format")


def picture(size, mode="RGB"):
    im = Image.new("RGB", size)
    im.putdata([((x * 37) % 256, (y * 53) % 256, (x * y * 11) % 256)
                for y in range(size[1]) for x in range(size[0])])
    return im.convert(mode)


def jpeg(im, **options):
    out = io.BytesIO()
    im.save(out, "JPEG", **options)
    return out.getvalue()


def segments(data):
    """The marker segments before the first scan: (marker, whole segment bytes)."""
    at, found = 2, []
    while data[at + 1] != 0xDA:
        length = struct.unpack(">H", data[at + 2:at + 4])[0]
        found.append((data[at + 1], data[at:at + 2 + length]))
        at += 2 + length
    return found


def with_adobe(data, transform):
    """The file without its JFIF segment and with an Adobe one naming the transform."""
    adobe = b"\xff\xee" + struct.pack(">H", 14) + b"Adobe" + struct.pack(">HHHB", 100, 0, 0,
                                                                          transform)
    head = b"".join(seg for marker, seg in segments(data) if marker not in (0xE0, 0xEE))
    rest = data[2 + sum(len(seg) for _, seg in segments(data)):]
    return b"\xff\xd8" + adobe + head + rest


def write(name, data):
    os.makedirs(FOLDER, exist_ok=True)
    with open(os.path.join(FOLDER, name), "wb") as f:
        f.write(data)


write("8x8_ycbcr_420", jpeg(picture((8, 8)), quality=50))
write("13x7_ycbcr_422", jpeg(picture((13, 7)), quality=40, subsampling=1))
write("9x9_ycbcr_444", jpeg(picture((9, 9)), quality=30, subsampling=0))
write("1x1", jpeg(picture((1, 1))))
write("16x16_progressive", jpeg(picture((16, 16)), quality=40, progressive=True))
write("8x8_grey", jpeg(picture((8, 8), "L"), quality=50))
write("8x8_grey_progressive", jpeg(picture((8, 8), "L"), quality=50, progressive=True))
write("8x8_optimized", jpeg(picture((8, 8)), quality=50, optimize=True))
cmyk = jpeg(picture((8, 8), "CMYK"), quality=40)
write("8x8_cmyk", cmyk)
write("8x8_ycck", with_adobe(cmyk, 2))
write("8x8_cmyk_progressive", jpeg(picture((8, 8), "CMYK"), quality=40, progressive=True))
write("8x8_rgb_adobe", with_adobe(jpeg(picture((8, 8)), quality=50, subsampling=0), 0))
exif = Image.Exif()
exif[0x0112] = 6
write("8x8_orientation_6", jpeg(picture((8, 8)), quality=50, exif=exif.tobytes()))

cjpeg = shutil.which("cjpeg")
if cjpeg:
    with tempfile.TemporaryDirectory() as scratch:
        source = os.path.join(scratch, "source.ppm")
        picture((12, 10)).save(source)
        for name, options in (("arithmetic", ["-arithmetic"]),
                              ("arithmetic_progressive", ["-arithmetic", "-progressive"]),
                              ("restart", ["-restart", "1B"])):
            target = os.path.join(scratch, name + ".jpg")
            subprocess.run([cjpeg, "-quality", "40"] + options + ["-outfile", target, source],
                           check=True)
            with open(target, "rb") as f:
                write("12x10_" + name, f.read())
