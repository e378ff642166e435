#!/usr/bin/python3
"""Writes the seeds of the webp_format fuzz target into corpus/webp_format (run once with
Debian's /usr/bin/python3, which has Pillow; the files are committed): small still files
of each compression, with alpha and metadata chunks, and animations, some put together
chunk by chunk so that the first frame lies at an offset of a larger canvas."""
import io
import os
import struct
import subprocess
import tempfile

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = os.path.join(HERE, "corpus", "webp_format")

ALPHA_FLAG = 0x10
ANIMATION_FLAG = 0x02


def picture(width, height, mode="RGBA"):
    im = Image.new("RGBA", (width, height))
    im.putdata([((x * 40) % 256, (y * 50) % 256, (x * y * 30) % 256, (x * 60 + y * 20) % 256)
                for y in range(height) for x in range(width)])
    return im.convert(mode)


def chunk(tag, data):
    return tag + struct.pack("<I", len(data)) + data + b"\0" * (len(data) & 1)


def riff(chunks):
    body = b"WEBP" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def le24(value):
    return struct.pack("<I", value)[:3]


def vp8x(flags, width, height):
    return chunk(b"VP8X", bytes([flags, 0, 0, 0]) + le24(width - 1) + le24(height - 1))


def anim():
    return chunk(b"ANIM", struct.pack("<IH", 0xFF000000, 0))


def anmf(x, y, width, height, image, flags=0):
    head = le24(x // 2) + le24(y // 2) + le24(width - 1) + le24(height - 1) + le24(40)
    return chunk(b"ANMF", head + bytes([flags]) + b"".join(image))


def pillow(im, **options):
    out = io.BytesIO()
    im.save(out, "WEBP", **options)
    return out.getvalue()


def image_chunks(data):
    """The ALPH, VP8 and VP8L chunks of a still file."""
    at, found = 12, []
    while at < len(data):
        size = struct.unpack("<I", data[at + 4:at + 8])[0]
        end = at + 8 + size + (size & 1)
        if data[at:at + 4] in (b"ALPH", b"VP8 ", b"VP8L"):
            found.append(data[at:end])
        at = end
    return found


def cwebp(im, *options):
    with tempfile.TemporaryDirectory() as folder:
        png, out = os.path.join(folder, "in.png"), os.path.join(folder, "out.webp")
        im.save(png)
        subprocess.run(["cwebp", "-quiet", *options, png, "-o", out], check=True)
        with open(out, "rb") as f:
            return f.read()


def write(name, data):
    assert len(data) < 4096, name
    with open(os.path.join(FOLDER, name), "wb") as f:
        f.write(data)


os.makedirs(FOLDER, exist_ok=True)
write("lossless_rgba_7x5.webp", pillow(picture(7, 5), lossless=True, exact=True))
write("lossless_rgb_9x4.webp", pillow(picture(9, 4, "RGB"), lossless=True))
write("lossy_rgb_16x16.webp", pillow(picture(16, 16, "RGB"), quality=40))
write("lossy_rgba_8x8.webp", pillow(picture(8, 8), quality=40))
write("lossy_alpha_q20_12x6.webp", cwebp(picture(12, 6), "-q", "30", "-alpha_q", "20",
                                         "-alpha_filter", "best"))
write("near_lossless_10x6.webp", cwebp(picture(10, 6), "-near_lossless", "20"))
write("metadata_4x3.webp", pillow(picture(4, 3), lossless=True, exif=b"Exif\0\0MM\0*",
                                  icc_profile=b"\0" * 40))
frames = [picture(8, 6), picture(8, 6).rotate(90),
          picture(8, 6).transpose(Image.Transpose.FLIP_TOP_BOTTOM)]
write("animated_lossless_8x6.webp", pillow(frames[0], save_all=True, append_images=frames[1:],
                                           lossless=True))
write("animated_lossy_8x6.webp", pillow(frames[0], save_all=True, append_images=frames[1:],
                                        quality=30))
small = image_chunks(pillow(picture(3, 2), lossless=True, exact=True))
lossy = image_chunks(pillow(picture(4, 2), quality=30))
write("animated_offset_alpha.webp", riff([vp8x(ANIMATION_FLAG | ALPHA_FLAG, 9, 7), anim(),
                                          anmf(4, 2, 3, 2, small), anmf(0, 0, 4, 2, lossy, 2)]))
write("animated_offset_opaque.webp", riff([vp8x(ANIMATION_FLAG, 9, 7), anim(),
                                           anmf(6, 4, 3, 2, small, 1)]))
vp8l = bytearray(small[0])
vp8l[12] &= 0xEF  # the lossless header's alpha bit
write("lossless_alpha_bit_clear.webp", riff([bytes(vp8l)]))
