#!/usr/bin/python3
"""Writes the seeds of the metadata fuzz target into corpus/metadata, and pictures that
carry EXIF and ICC profiles into the JPEG, PNG and WebP targets' corpora (run once with
Debian's /usr/bin/python3, which has Pillow; the files are committed):
    make_metadata_seeds.py BUILD/tests/make_icc_profile
A metadata seed is one byte (even: EXIF, odd: an ICC profile) and the data."""
import io
import os
import subprocess
import sys
import tempfile

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
MAKE_PROFILE = sys.argv[1]


def write(folder, name, data):
    os.makedirs(os.path.join(HERE, "corpus", folder), exist_ok=True)
    with open(os.path.join(HERE, "corpus", folder, name), "wb") as f:
        f.write(data)


def exif(orientation, big_endian=False):
    e = Image.Exif()
    e[0x0112] = orientation
    data = e.tobytes()  # "Exif\0\0" and little-endian TIFF
    if big_endian:
        # The same entry in Motorola order, by hand: header, one IFD of one SHORT entry.
        tiff = (b"MM\0*\0\0\0\x08" + b"\0\x01" + b"\x01\x12\0\x03\0\0\0\x01" +
                orientation.to_bytes(2, "big") + b"\0\0" + b"\0\0\0\0")
        data = b"Exif\0\0" + tiff
    return data


def profile(name):
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, name + ".icc")
        subprocess.run([MAKE_PROFILE, name, out], check=True)
        with open(out, "rb") as f:
            return f.read()


def picture(width, height):
    im = Image.new("RGB", (width, height))
    im.putdata([((x * 40) % 256, (y * 50) % 256, (x * y * 30) % 256)
                for y in range(height) for x in range(width)])
    return im


def saved(im, fmt, **options):
    out = io.BytesIO()
    im.save(out, fmt, **options)
    return out.getvalue()


write("metadata", "exif_6_le", b"\0" + exif(6))
write("metadata", "exif_8_be", b"\0" + exif(8, big_endian=True))
write("metadata", "exif_raw_tiff_3", b"\0" + exif(3)[6:])
write("metadata", "exif_cut", b"\0" + exif(5)[:20])
for name in ("adobe_rgb", "display_p3", "prophoto", "lut_rgb", "grey", "srgb_tabulated"):
    write("metadata", "icc_" + name, b"\1" + profile(name))
write("metadata", "icc_cut", b"\1" + profile("adobe_rgb")[:200])

adobe = profile("adobe_rgb")
write("jpeg_format", "5x3_exif6_adobe.jpg",
      saved(picture(5, 3), "JPEG", exif=exif(6), icc_profile=adobe, quality=90))
write("png_format", "5x3_exif6_adobe.png", saved(picture(5, 3), "PNG", exif=exif(6),
                                                 icc_profile=adobe))
write("webp_format", "5x3_exif6_adobe.webp",
      saved(picture(5, 3), "WEBP", exif=exif(6), icc_profile=adobe, lossless=True))
