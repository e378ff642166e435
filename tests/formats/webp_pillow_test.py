"""WebP files written by Pillow, cwebp, img2webp and chunk by chunk (animations whose
first frame does not cover the canvas), read as Pillow reads them: exactly, lossy ones
too, as Pillow decodes with the same libwebp."""
import io
import shutil
import struct
import subprocess

from PIL import Image

from pillow_support import check, check_refused, path


def gradient(mode, size=(23, 7), transparent_colour=False):
    im = Image.new("RGBA", size)
    im.putdata([((x * 11) % 256, (y * 37) % 256, (x * y * 5) % 256, (x * 13 + y * 29) % 256)
                for y in range(size[1]) for x in range(size[0])])
    if transparent_colour:
        # Alpha 0 under a colour of its own, which a lossless file can keep.
        for x in range(0, size[0], 3):
            im.putpixel((x, 1), (x * 9 % 256, 250, 7, 0))
    return im.convert(mode)


def chunk(tag, data):
    return tag + struct.pack("<I", len(data)) + data + b"\0" * (len(data) & 1)


def riff(chunks):
    body = b"WEBP" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def le24(value):
    return struct.pack("<I", value)[:3]


ALPHA_FLAG = 0x10
ANIMATION_FLAG = 0x02


def vp8x(flags, width, height):
    return chunk(b"VP8X", bytes([flags, 0, 0, 0]) + le24(width - 1) + le24(height - 1))


def anim():
    return chunk(b"ANIM", struct.pack("<IH", 0xFF2040C0, 0))  # a background, never drawn


def anmf(x, y, width, height, image_chunks, no_blend=False):
    head = le24(x // 2) + le24(y // 2) + le24(width - 1) + le24(height - 1) + le24(100)
    return chunk(b"ANMF", head + bytes([2 if no_blend else 0]) + b"".join(image_chunks))


def image_chunks(im, **options):
    """The ALPH, VP8 and VP8L chunks of the still file Pillow writes of im."""
    out = io.BytesIO()
    im.save(out, "WEBP", **options)
    data, at, found = out.getvalue(), 12, []
    while at < len(data):
        size = struct.unpack("<I", data[at + 4:at + 8])[0]
        end = at + 8 + size + (size & 1)
        if data[at:at + 4] in (b"ALPH", b"VP8 ", b"VP8L"):
            found.append(data[at:end])
        at = end
    return found


def write(name, data):
    with open(path(name), "wb") as f:
        f.write(data)
    return path(name)


# Still pictures of every kind Pillow writes.
for mode in ("RGB", "RGBA"):
    for lossless in (False, True):
        name = path(f"pillow_{mode}_{'lossless' if lossless else 'lossy'}.webp")
        gradient(mode, transparent_colour=True).save(name, lossless=lossless, quality=80,
                                                     exact=True)
        check(name, "WebP")
name = path("pillow_RGBA_lossless_inexact.webp")
gradient("RGBA", size=(40, 33)).save(name, lossless=True)
check(name, "WebP")

# cwebp: lossy alpha, filtered alpha, sharp YUV, lossless near-exact.
png = path("source.png")
gradient("RGBA", size=(61, 45), transparent_colour=True).save(png)
for label, options in (("q70", ["-q", "70"]),
                       ("alpha_q30", ["-q", "50", "-alpha_q", "30", "-alpha_filter", "best"]),
                       ("sharp_yuv", ["-q", "95", "-sharp_yuv", "-exact"]),
                       ("lossless_exact", ["-lossless", "-exact"]),
                       ("near_lossless", ["-near_lossless", "40"])):
    name = path(f"cwebp_{label}.webp")
    subprocess.run(["cwebp", "-quiet", *options, png, "-o", name], check=True)
    check(name, "WebP")

# Animations: the first frame, on a transparent canvas where it does not reach (Pillow's
# encoder crops the transparent border of the first frame).
frames = [Image.new("RGBA", (30, 20), (0, 0, 0, 0)) for _ in range(3)]
frames[0].paste(gradient("RGBA", size=(11, 9)), (7, 5))
frames[1].paste((10, 200, 30, 255), (0, 0, 30, 20))
frames[2].paste((90, 20, 230, 100), (3, 3, 20, 12))
for lossless in (True, False):
    name = path(f"pillow_animated_{'lossless' if lossless else 'lossy'}.webp")
    frames[0].save(name, save_all=True, append_images=frames[1:], lossless=lossless,
                   quality=70, duration=50)
    check(name, "WebP")
name = path("pillow_animated_rgb.webp")
rgb_frames = [f.convert("RGB") for f in frames]
rgb_frames[0].save(name, save_all=True, append_images=rgb_frames[1:], lossless=True)
check(name, "WebP")

# img2webp: lossless and lossy frames in one file.
second = path("second.png")
gradient("RGBA", size=(61, 45)).transpose(Image.Transpose.FLIP_LEFT_RIGHT).save(second)
name = path("img2webp_mixed.webp")
subprocess.run(["img2webp", "-lossy", "-q", "60", png, "-lossless", second, "-o", name],
               check=True, capture_output=True)
check(name, "WebP")

# Chunk by chunk: a first frame at an offset of a canvas with and without the alpha flag
# (Pillow reads a file without it as RGBX: opaque, the canvas black), frames whose
# rectangle is larger or smaller than their picture (the picture's size counts), a lossy
# frame with an alpha plane, no blending.
small = gradient("RGBA", size=(5, 4), transparent_colour=True)
lossless_frame = image_chunks(small, lossless=True, exact=True)
lossy_frame = image_chunks(small, quality=60)
for label, data in (
        ("offset", riff([vp8x(ALPHA_FLAG | ANIMATION_FLAG, 17, 9), anim(),
                         anmf(6, 4, 5, 4, lossless_frame)])),
        ("offset_no_alpha_flag", riff([vp8x(ANIMATION_FLAG, 17, 9), anim(),
                                       anmf(6, 4, 5, 4, lossless_frame)])),
        ("rectangle_larger", riff([vp8x(ALPHA_FLAG | ANIMATION_FLAG, 17, 9), anim(),
                                   anmf(2, 2, 9, 7, lossless_frame)])),
        ("rectangle_smaller", riff([vp8x(ALPHA_FLAG | ANIMATION_FLAG, 17, 9), anim(),
                                    anmf(2, 2, 3, 2, lossless_frame)])),
        ("lossy_alph_no_blend", riff([vp8x(ALPHA_FLAG | ANIMATION_FLAG, 7, 6), anim(),
                                      anmf(2, 0, 5, 4, lossy_frame, no_blend=True),
                                      anmf(0, 0, 5, 4, lossless_frame)])),
        ("corner", riff([vp8x(ALPHA_FLAG | ANIMATION_FLAG, 9, 8), anim(),
                         anmf(4, 4, 5, 4, lossless_frame)]))):
    check(write(f"chunks_{label}.webp", data), "WebP")

# A lossless bitstream whose header says it uses no alpha although its pixels have some:
# Pillow reads it as RGBX, opaque.
vp8l = bytearray(image_chunks(small, lossless=True, exact=True)[0])
vp8l[8 + 4] &= 0xEF  # the alpha bit, after the signature and 28 bits of size
check(write("vp8l_alpha_unused.webp", riff([bytes(vp8l)])), "WebP")

# Broken files.
whole = open(path("pillow_RGBA_lossless.webp"), "rb").read()
animated = open(path("pillow_animated_lossless.webp"), "rb").read()
bad_version = bytearray(whole)
bad_version[8 + 12 + 4] |= 0xE0  # the VP8L version, the header's top three bits
for name, data, reason in (
        ("cut.webp", whole[:len(whole) - 9], "WebP: "),
        ("cut_animation.webp", animated[:len(animated) - 30], "WebP: premature end of data"),
        ("vp8l_version.webp", bytes(bad_version), "WebP: "),
        ("frame_off_canvas.webp", riff([vp8x(ANIMATION_FLAG, 6, 6), anim(),
                                        anmf(4, 4, 5, 4, lossless_frame)]),
         "WebP: the animation's chunks do not hold together"),
        ("no_frames.webp", riff([vp8x(ANIMATION_FLAG, 6, 6), anim()]), "WebP: ")):
    check_refused(write(name, data), reason)
