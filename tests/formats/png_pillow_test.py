"""PNG files of every colour type and depth, written by Pillow, read as Pillow reads them."""
from PIL import Image

from pillow_support import check, path


def gradient(mode, size=(23, 7)):
    im = Image.new("RGBA", size)
    im.putdata([((x * 11) % 256, (y * 37) % 256, (x * y * 5) % 256, (x * 13 + y * 29) % 256)
                for y in range(size[1]) for x in range(size[0])])
    return im.convert(mode)


for mode in ("RGBA", "RGB", "L", "LA", "P", "1"):
    name = path(f"pillow_{mode}.png")
    gradient(mode).save(name)
    check(name, "PNG")
# A palette with a transparent entry: the colour under it is kept.
pal = gradient("P")
pal.info["transparency"] = 3
name = path("pillow_P_trns.png")
pal.save(name, transparency=3)
check(name, "PNG")
# 16-bit grey: its high byte (Pillow's own reading clips it instead).
grey16 = Image.new("I;16", (9, 4))
grey16.putdata([x * 7000 + y * 300 for y in range(4) for x in range(9)])
name = path("pillow_I16.png")
grey16.save(name)
check(name, "PNG", expected_rgba=b"".join(
    bytes([v >> 8] * 3 + [255]) for v in (x * 7000 + y * 300 for y in range(4) for x in range(9))))
# Misnamed: a PNG called .bmp is read by its content.
name = path("misnamed.bmp")
gradient("RGBA").save(name, format="PNG")
check(name, "PNG")
