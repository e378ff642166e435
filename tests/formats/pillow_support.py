"""What the agreement tests share: a picture decoded by libfoot formats (through the
decode_dump program) and by Pillow, compared pixel for pixel.

Each *_pillow_test.py is run by CTest as: python3 SCRIPT DECODE_DUMP SCRATCH_FOLDER. It
writes its files with Pillow (and ImageMagick's convert where the machine has it) into
the scratch folder and calls check() for each; the script fails on the first
disagreement, naming the file and the first pixel that differs.
"""
import os
import shutil
import subprocess
import sys

from PIL import Image

DECODE_DUMP = sys.argv[1]
SCRATCH = sys.argv[2]
os.makedirs(SCRATCH, exist_ok=True)


def path(name):
    return os.path.join(SCRATCH, name)


def decode_dump(file_name, options=()):
    """decode_dump's header fields and pixels (BGRA), or raises RuntimeError with its
    refusal message."""
    run = subprocess.run([DECODE_DUMP, *options, file_name], capture_output=True, check=False)
    if run.returncode != 0:
        raise RuntimeError(run.stderr.decode(errors="replace").strip())
    header, _, pixels = run.stdout.partition(b"\n")
    return header.decode().split(), pixels


def foot_orientation(file_name):
    """The EXIF orientation libfoot formats finds in the file (1 to 8)."""
    return int(decode_dump(file_name)[0][3])


def foot_decode(file_name, options=()):
    """(format, width, height, RGBA bytes) as libfoot formats reads the file (with
    decode_dump's options), or raises RuntimeError with its refusal message."""
    (fmt, width, height, _), pixels = decode_dump(file_name, options)
    # The library's order is blue, green, red, alpha: swap to RGBA.
    rgba = bytearray(pixels)
    rgba[0::4], rgba[2::4] = pixels[2::4], pixels[0::4]
    return fmt, int(width), int(height), bytes(rgba)


def pillow_rgba(file_name, transform=None):
    """What Pillow shows of the file (its first frame), as RGBA; through transform (a
    function of the opened image) when given."""
    with Image.open(file_name) as im:
        im.load()
        if transform is not None:
            im = transform(im)
        return im.size, im.convert("RGBA").tobytes()


def check(file_name, fmt, tolerance=0, expected_rgba=None, transform=None, options=()):
    """Fails unless libfoot formats reads the file (with decode_dump's options) as fmt, the
    size and pixels Pillow reads (through transform when given; each channel within
    tolerance), or the given RGBA bytes."""
    got_fmt, width, height, got = foot_decode(file_name, options)
    if got_fmt != fmt:
        fail(f"{file_name}: read as {got_fmt}, not {fmt}")
    if expected_rgba is None:
        size, expected_rgba = pillow_rgba(file_name, transform)
        if size != (width, height):
            fail(f"{file_name}: {width} x {height}, Pillow reads {size[0]} x {size[1]}")
    if len(got) != len(expected_rgba):
        fail(f"{file_name}: {len(got)} bytes of pixels, expected {len(expected_rgba)}")
    for i, (a, b) in enumerate(zip(got, expected_rgba)):
        if abs(a - b) > tolerance:
            pixel = i // 4
            fail(f"{file_name}: pixel ({pixel % width}, {pixel // width}) channel "
                 f"{'RGBA'[i % 4]} is {a}, Pillow reads {b}")
    print(f"agrees: {os.path.basename(file_name)} ({fmt} {width} x {height})")


def check_refused(file_name, fragment):
    """Fails unless libfoot formats refuses the file with a message holding fragment."""
    try:
        foot_decode(file_name)
    except RuntimeError as e:
        if fragment not in str(e):
            fail(f"{file_name}: refused with '{e}', expected '{fragment}' in it")
        print(f"refused: {os.path.basename(file_name)}: {e}")
        return
    fail(f"{file_name}: read, expected a refusal with '{fragment}'")


def imagemagick():
    """ImageMagick's convert program, or None where the machine has none."""
    return shutil.which("convert")


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)
