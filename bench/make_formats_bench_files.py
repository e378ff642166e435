#!/usr/bin/python3
"""Writes the inputs of bench/formats_bench.sh, with Pillow alone.

make_formats_bench_files.py sprites DIR N S   DIR/face_NNN.jpg (S x S, JPEG quality 90)
                                              and DIR/face_NNN_mask.png (S x S, grey "L")
make_formats_bench_files.py photo FILE S      FILE: one S x S JPEG, quality 90
make_formats_bench_files.py adobe-photo FILE S
                                              FILE: the same JPEG with an Adobe RGB (1998)
                                              profile (APP2; written here, Pillow cannot
                                              make one)

A face is photo-like: smooth gradients in each colour (a different mix per picture) with
fine noise over them, so that the JPEG has real detail to code. A mask is a few shapes
(ellipses, a polygon) blurred to soft edges, so that its alpha takes many levels.
"""
import os
import random
import struct
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter


def photo(size, seed):
    rnd = random.Random(seed)
    channels = []
    for _ in range(3):
        linear = Image.linear_gradient('L').rotate(rnd.uniform(0, 360), Image.BILINEAR,
                                                   expand=False, fillcolor=128)
        radial = Image.radial_gradient('L')
        shift = (rnd.randint(-64, 64), rnd.randint(-64, 64))
        radial = ImageChops.offset(radial, *shift)
        channel = Image.blend(linear, radial, rnd.uniform(0.2, 0.8))
        channels.append(channel.resize((size, size), Image.BICUBIC))
    picture = Image.merge('RGB', channels)
    # Broad blobs of light and shade, as objects in a photo.
    shade = Image.new('L', (size, size), 128)
    draw = ImageDraw.Draw(shade)
    for _ in range(6):
        x, y = rnd.randint(0, size), rnd.randint(0, size)
        r = rnd.randint(size // 16, size // 4)
        draw.ellipse((x - r, y - r, x + r, y + r), fill=rnd.randint(40, 220))
    shade = shade.filter(ImageFilter.GaussianBlur(size / 40))
    picture = ImageChops.multiply(picture, Image.merge('RGB', (shade,) * 3))
    picture = ImageChops.add(picture, picture)  # multiply by shade / 128
    # Sensor-like noise, a little different in each colour.
    noise = Image.merge('RGB', [Image.effect_noise((size, size), 10 + c) for c in range(3)])
    return ImageChops.add(picture, noise, scale=1.0, offset=-128)


def mask(size, seed):
    rnd = random.Random(seed * 7919 + 1)
    picture = Image.new('L', (size, size), 0)
    draw = ImageDraw.Draw(picture)
    centre = size / 2
    draw.ellipse((size * 0.15, size * 0.1, size * 0.85, size * 0.9), fill=255)
    for _ in range(3):
        x, y = rnd.uniform(0.2, 0.8) * size, rnd.uniform(0.2, 0.8) * size
        rx, ry = rnd.uniform(0.05, 0.2) * size, rnd.uniform(0.05, 0.2) * size
        draw.ellipse((x - rx, y - ry, x + rx, y + ry), fill=rnd.choice((0, 128, 255)))
    points = [(centre + rnd.uniform(-0.45, 0.45) * size, centre + rnd.uniform(-0.45, 0.45) * size)
              for _ in range(5)]
    draw.polygon(points, fill=rnd.randint(64, 192))
    return picture.filter(ImageFilter.GaussianBlur(size / 64))


def adobe_rgb_profile():
    """An ICC v2 display profile of Adobe RGB (1998): its D50-adapted colorants (as Adobe's
    own profile gives them), D65 white, gamma 563/256."""
    def s15(value):
        return struct.pack('>i', round(value * 65536))

    def xyz(x, y, z):
        return b'XYZ \0\0\0\0' + s15(x) + s15(y) + s15(z)

    name = b'Adobe RGB (1998) (foot bench)'
    desc = (b'desc\0\0\0\0' + struct.pack('>I', len(name) + 1) + name + b'\0'
            + b'\0' * 8 + b'\0' * 3 + b'\0' * 67)
    curve = b'curv\0\0\0\0' + struct.pack('>IH', 1, 563) + b'\0\0'
    tags = [(b'desc', desc), (b'cprt', b'text\0\0\0\0No copyright\0'),
            (b'wtpt', xyz(0.95045, 1.0, 1.08905)),
            (b'rXYZ', xyz(0.60974, 0.31111, 0.01947)),
            (b'gXYZ', xyz(0.20528, 0.62567, 0.06087)),
            (b'bXYZ', xyz(0.14919, 0.06322, 0.74457)),
            (b'rTRC', curve), (b'gTRC', curve), (b'bTRC', curve)]
    at = 128 + 4 + 12 * len(tags)
    table, data = b'', b''
    for signature, body in tags:
        table += signature + struct.pack('>II', at + len(data), len(body))
        data += body + b'\0' * (-len(body) % 4)
    size = at + len(data)
    header = (struct.pack('>I', size) + b'\0' * 4 + struct.pack('>I', 0x02100000) + b'mntr'
              + b'RGB XYZ ' + b'\0' * 12 + b'acsp' + b'\0' * 28
              + s15(0.9642) + s15(1.0) + s15(0.8249) + b'\0' * 48)
    return header + struct.pack('>I', len(tags)) + table + data


def main():
    kind = sys.argv[1]
    if kind == 'sprites':
        folder, count, size = sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
        os.makedirs(folder, exist_ok=True)
        for i in range(count):
            stem = os.path.join(folder, 'face_%03d' % i)
            photo(size, i).save(stem + '.jpg', quality=90)
            mask(size, i).save(stem + '_mask.png')
    elif kind == 'photo':
        name, size = sys.argv[2], int(sys.argv[3])
        os.makedirs(os.path.dirname(os.path.abspath(name)), exist_ok=True)
        photo(size, 12345).save(name, quality=90)
    elif kind == 'adobe-photo':
        name, size = sys.argv[2], int(sys.argv[3])
        os.makedirs(os.path.dirname(os.path.abspath(name)), exist_ok=True)
        photo(size, 12345).save(name, quality=90, icc_profile=adobe_rgb_profile())
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main()
