"""Embedded colour profiles, against Pillow's ImageCms: JPEG, PNG and WebP files written by
Pillow with Adobe RGB (1998), Display P3 and ProPhoto profiles (and one that is a table
rather than curves and a matrix) come out within a level of
ImageCms.profileToProfile(im, profile, sRGB, RELATIVE_COLORIMETRIC); sRGB-tagged files
byte for byte as untagged ones; profiles that cannot be used give a warning and the pixels
as Pillow reads them; --keep-profile gives the pixels as stored and puts the profile in
the PNG and WebP foot writes, where Pillow finds it.

Pillow cannot make these profiles: make_icc_profile (tests/formats/icc_profiles.cpp, Little
CMS) writes them, found through FOOT_ICC_PROFILE_TOOL. foot itself is found through
FOOT_PROGRAM where it is built."""
import io
import os
import random
import struct
import subprocess
import zlib

from PIL import Image, ImageCms

from pillow_support import DECODE_DUMP, check, fail, path

TOOL = os.environ["FOOT_ICC_PROFILE_TOOL"]
FOOT = os.environ.get("FOOT_PROGRAM")
try:
    RELATIVE = ImageCms.Intent.RELATIVE_COLORIMETRIC
except AttributeError:  # Pillow before 9.1
    RELATIVE = ImageCms.INTENT_RELATIVE_COLORIMETRIC


def profile(name):
    file_name = path(name + ".icc")
    subprocess.run([TOOL, name, file_name], check=True)
    with open(file_name, "rb") as f:
        return f.read()


def picture(size=(48, 32), alpha=False):
    """A grid of colours, greys, saturated colours and noise: the corners of the wide
    gamuts count."""
    rand = random.Random(11)
    pixels = []
    for y in range(size[1]):
        for x in range(size[0]):
            k = (y * size[0] + x) % 600
            if k < 343:
                colour = (k % 7 * 42 + 3, k // 7 % 7 * 42, k // 49 * 42 + 1)
            elif k < 443:
                colour = ((k - 343) * 2,) * 3
            else:
                colour = (rand.randrange(256), rand.randrange(256), rand.randrange(256))
            pixels.append(colour + (((x * 37 + y * 11) % 256),) if alpha else colour)
    im = Image.new("RGBA" if alpha else "RGB", size)
    im.putdata(pixels)
    return im


def decode(file_name, keep=False):
    """(RGBA bytes, warnings) as decode_dump reads the file."""
    run = subprocess.run([DECODE_DUMP] + (["--keep-profile"] if keep else []) + [file_name],
                         capture_output=True, check=False)
    if run.returncode != 0:
        fail(f"{file_name}: {run.stderr.decode(errors='replace').strip()}")
    warnings = [line[len("warning: "):] for line in run.stderr.decode().splitlines()
                if line.startswith("warning: ")]
    pixels = run.stdout.partition(b"\n")[2]
    rgba = bytearray(pixels)
    rgba[0::4], rgba[2::4] = pixels[2::4], pixels[0::4]
    return bytes(rgba), warnings


def pillow_srgb(file_name):
    """What Pillow makes of the file converted from its profile to sRGB, as RGBA."""
    with Image.open(file_name) as im:
        im.load()
        source = ImageCms.ImageCmsProfile(io.BytesIO(im.info["icc_profile"]))
        converted = ImageCms.profileToProfile(im, source, ImageCms.createProfile("sRGB"),
                                              renderingIntent=RELATIVE)
        return converted.convert("RGBA").tobytes()


def pillow_stored(file_name):
    with Image.open(file_name) as im:
        return im.convert("RGBA").tobytes()


def expect_warning(file_name, reason, fmt, reason_begins=False, tolerance=0):
    """The pixels as Pillow reads them (as stored), and the one warning: the reason whole,
    or its start (what Little CMS said follows it)."""
    _, warnings = decode(file_name)
    head = f'"{file_name}": its colour profile cannot be used ({reason}'
    tail = "); colours taken as stored"
    if len(warnings) != 1 or not (
            warnings[0].startswith(head) and warnings[0].endswith(tail)
            if reason_begins else warnings[0] == head + tail):
        fail(f"{file_name}: warnings {warnings}, expected one for ({reason}")
    check(file_name, fmt, tolerance=tolerance)
    print(f"warned: {os.path.basename(file_name)}: {warnings[0]}")


def save(name, im, fmt, icc, **options):
    file_name = path(name)
    if icc is not None:
        options["icc_profile"] = icc
    im.save(file_name, fmt, **options)
    return file_name


wide = {name: profile(name) for name in ("adobe_rgb", "display_p3", "prophoto", "lut_rgb")}

# Converted as Pillow converts them, within a level.
for name, icc in wide.items():
    for fmt, ext, im, options in (
            ("JPEG", "jpg", picture(), {"quality": 95, "subsampling": 0}),
            ("PNG", "png", picture(), {}),
            ("PNG", "png", picture(alpha=True), {}),
            ("WEBP", "webp", picture(alpha=True), {"lossless": True, "exact": True}),
            ("WEBP", "webp", picture(), {"quality": 90})):
        kind = fmt if fmt != "WEBP" else "lossless" if options.get("lossless") else "lossy"
        file_name = save(f"{name}_{im.mode}_{kind}.{ext}", im, fmt, icc, **options)
        check(file_name, "WebP" if fmt == "WEBP" else fmt, tolerance=1,
              expected_rgba=pillow_srgb(file_name))
        pixels, warnings = decode(file_name)
        if warnings:
            fail(f"{file_name}: warnings {warnings}")

# A red that came out washed out: sRGB (224, 48, 48) stored as Adobe RGB's (192, 51, 51).
red = save("adobe_red.png", Image.new("RGB", (1, 1), (192, 51, 51)), "PNG", wide["adobe_rgb"])
check(red, "PNG", tolerance=1, expected_rgba=bytes((224, 48, 48, 255)))

# A profile of some 180 KB, over three APP2 segments of a JPEG.
large = profile("adobe_rgb_large")
file_name = save("adobe_large.jpg", picture(), "JPEG", large, quality=95, subsampling=0)
with open(file_name, "rb") as f:
    if f.read().count(b"ICC_PROFILE\0") < 3:
        fail(f"{file_name}: Pillow wrote the profile in fewer than three segments")
check(file_name, "JPEG", tolerance=1, expected_rgba=pillow_srgb(file_name))

# sRGB profiles (Pillow's, which is Little CMS's, and one with tabulated curves) leave the
# pixels byte for byte as the untagged file's.
srgb_profiles = {"pillow_srgb": ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB")).tobytes(),
                 "srgb_tabulated": profile("srgb_tabulated")}
for fmt, ext, im, options in (("JPEG", "jpg", picture(), {"quality": 90}),
                              ("PNG", "png", picture(alpha=True), {}),
                              ("WEBP", "webp", picture(alpha=True), {"lossless": True})):
    untagged, _ = decode(save(f"untagged.{ext}", im, fmt, None, **options))
    for name, icc in srgb_profiles.items():
        file_name = save(f"{name}.{ext}", im, fmt, icc, **options)
        tagged, warnings = decode(file_name)
        if tagged != untagged or warnings:
            fail(f"{file_name}: not read as the untagged file ({warnings})")
        print(f"as untagged: {os.path.basename(file_name)}")

# Profiles that cannot be used: a warning, the pixels as stored.
expect_warning(save("zeros.png", picture(), "PNG", bytes(100)), "corrupt: ", "PNG",
               reason_begins=True)
expect_warning(save("grey_profile.png", picture(), "PNG", profile("grey")),
               "a grey profile, not an RGB one", "PNG")
expect_warning(save("grey_L.png", picture().convert("L"), "PNG", profile("grey")),
               "a grey profile, not an RGB one", "PNG")
expect_warning(save("adobe_on_L.png", picture().convert("L"), "PNG", wide["adobe_rgb"]),
               "an RGB profile on a greyscale picture", "PNG")
expect_warning(save("adobe_on_cmyk.jpg", picture().convert("CMYK"), "JPEG", wide["adobe_rgb"]),
               "an RGB profile on a CMYK picture", "JPEG", tolerance=2)

# PNG gAMA and cHRM without iCCP are not applied, as Pillow does not apply them.
with open(save("plain.png", picture(), "PNG", None), "rb") as f:
    plain = f.read()
def chunk(tag, data):
    return (struct.pack(">I", len(data)) + tag + data
            + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))
gama = chunk(b"gAMA", struct.pack(">I", 100000))  # gamma 1.0
chrm = chunk(b"cHRM", struct.pack(">8I", 31270, 32900, 64000, 33000, 21000, 71000, 15000,
                                  6000))
with open(path("gama_chrm.png"), "wb") as f:
    f.write(plain[:33] + gama + chrm + plain[33:])
check(path("gama_chrm.png"), "PNG")
if decode(path("gama_chrm.png"))[0] != decode(path("plain.png"))[0]:
    fail("gama_chrm.png: gAMA or cHRM changed the pixels")

# Kept: the pixels as stored, and foot's PNG and WebP outputs carry the profile.
for name in ("adobe_rgb_RGB_JPEG.jpg", "display_p3_RGBA_PNG.png", "prophoto_RGBA_lossless.webp"):
    source = path(name)
    with Image.open(source) as im:
        icc = im.info["icc_profile"]
    kept, warnings = decode(source, keep=True)
    stored = pillow_stored(source)
    if warnings or len(kept) != len(stored) or any(
            abs(a - b) > (1 if name.endswith(".jpg") else 0) for a, b in zip(kept, stored)):
        fail(f"{source}: kept, not the pixels Pillow reads as stored ({warnings})")
    if FOOT is None:
        continue
    for ext in ("png", "webp"):
        out = path(f"kept_{name}.{ext}")
        subprocess.run([FOOT, "convert", "--keep-profile", source, out], check=True)
        with Image.open(out) as written:
            if written.info.get("icc_profile") != icc:
                fail(f"{out}: Pillow finds no profile, or another, in it")
        if pillow_stored(out) != kept:
            fail(f"{out}: not the pixels as stored")
        converted = path(f"converted_{name}.{ext}")
        subprocess.run([FOOT, "convert", source, converted], check=True)
        with Image.open(converted) as written:
            if "icc_profile" in written.info:
                fail(f"{converted}: carries a profile, but its colours are sRGB")
        if pillow_stored(converted) != decode(source)[0]:
            fail(f"{converted}: not the converted pixels")
        print(f"kept: {os.path.basename(out)}")
if FOOT is None:
    print("foot is not built: its outputs are not checked")
