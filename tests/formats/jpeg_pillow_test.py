"""JPEG files written by Pillow, ImageMagick and libjpeg-turbo's cjpeg (where the machine has
them), read as Pillow reads them: every subsampling, progressive and arithmetic coding,
restart markers, greyscale, CMYK and YCCK, odd sizes, and the EXIF orientation applied
as ImageOps.exif_transpose applies it (orientation_pillow_test.py has all eight)."""
import random
import shutil
import subprocess

from PIL import Image, ImageOps

from pillow_support import check, check_refused, imagemagick, path


def picture(size=(45, 29)):
    """Gradients with noise, so that every DCT coefficient and the chroma upsampling count."""
    rand = random.Random(7)
    im = Image.new("RGB", size)
    im.putdata([((x * 251 // size[0] + rand.randrange(40)) % 256,
                 (y * 241 // size[1] + rand.randrange(40)) % 256,
                 (x * y + rand.randrange(90)) % 256)
                for y in range(size[1]) for x in range(size[0])])
    return im


def save(name, im, **options):
    file_name = path(name)
    im.save(file_name, "JPEG", **options)
    return file_name


# Pillow: its subsamplings (4:4:4, 4:2:2, 4:2:0), qualities, progressive, optimised tables.
for subsampling in (0, 1, 2):
    for quality in (30, 95):
        check(save(f"pillow_{subsampling}_{quality}.jpg", picture(), subsampling=subsampling,
                   quality=quality), "JPEG", tolerance=2)
check(save("pillow_progressive.jpg", picture(), progressive=True), "JPEG", tolerance=2)
check(save("pillow_optimized.jpg", picture(), optimize=True), "JPEG", tolerance=2)
for size in ((1, 1), (17, 1), (1, 23), (33, 18)):
    check(save(f"pillow_{size[0]}x{size[1]}.jpg", picture(size)), "JPEG", tolerance=2)
check(save("pillow_L.jpg", picture().convert("L")), "JPEG", tolerance=2)
check(save("pillow_L_progressive.jpg", picture().convert("L"), progressive=True), "JPEG",
      tolerance=2)
check(save("pillow_CMYK.jpg", picture().convert("CMYK")), "JPEG", tolerance=2)
check(save("pillow_CMYK_progressive.jpg", picture().convert("CMYK"), progressive=True), "JPEG",
      tolerance=2)

# Turned by its EXIF orientation, as viewers show it; as stored with --no-auto-orient.
exif = Image.Exif()
exif[0x0112] = 6
turned = save("pillow_orientation_6.jpg", picture(), exif=exif.tobytes())
check(turned, "JPEG", tolerance=2, transform=ImageOps.exif_transpose)
check(turned, "JPEG", tolerance=2, options=["--no-auto-orient"])

# ImageMagick: its own defaults, progressive, greyscale, CMYK (written as YCCK), and 4:1:1.
convert = imagemagick()
if convert:
    source = path("source.png")
    picture().save(source)
    for name, options in (("default", []), ("progressive", ["-interlace", "Plane"]),
                          ("gray", ["-colorspace", "Gray"]), ("cmyk", ["-colorspace", "CMYK"]),
                          ("411", ["-sampling-factor", "4x1,1x1,1x1"]),
                          ("cmyk_progressive", ["-colorspace", "CMYK", "-interlace", "Plane"])):
        target = path(f"imagemagick_{name}.jpg")
        subprocess.run([convert, source] + options + [target], check=True)
        check(target, "JPEG", tolerance=2)

# cjpeg: arithmetic coding, restart markers, RGB stored as RGB.
cjpeg = shutil.which("cjpeg")
if cjpeg:
    source = path("source.ppm")
    picture().save(source)
    for name, options in (("arithmetic", ["-arithmetic"]), ("restart", ["-restart", "1B"]),
                          ("rgb", ["-rgb"]), ("arithmetic_progressive", ["-arithmetic",
                                                                          "-progressive"])):
        target = path(f"cjpeg_{name}.jpg")
        subprocess.run([cjpeg] + options + ["-outfile", target, source], check=True)
        check(target, "JPEG", tolerance=2)

# Cut short: Pillow refuses it too.
whole = open(save("whole.jpg", picture()), "rb").read()
for name, data in (("half.jpg", whole[:len(whole) // 2]), ("no_end.jpg", whole[:-2])):
    with open(path(name), "wb") as f:
        f.write(data)
    check_refused(path(name), "JPEG: premature end of data")
