#!/usr/bin/python3
"""Writes app.ico, the tray icon: the program's hexagon as the window icon draws it.

The window icon is 64 x 64 pixels: a hexagon with vertical sides 28.16 px from the centre, a cyan
rim about 4 px wide, a dark translucent body, a lighter diamond in the middle and a faint round
glow. The file holds it at 16, 24, 32, 48, 64 and 256 pixels. The 64-pixel image is the window
icon pixel for pixel; the others sample the same shapes 4 x 4 times per pixel and average them.
Images up to 64 pixels are 32-bit bitmaps, the 256-pixel one is a PNG, as Windows' own icons
are stored. Deterministic: the same script always writes the same bytes.

Usage: generate.py [output.ico]   (default: app.ico beside this script)
Needs python3-pil.
"""

import io
import math
import os
import struct
import sys

from PIL import Image

SIZES = (16, 24, 32, 48, 64, 256)
UNIT = 64  # the window icon's size: the shapes are given in its pixels

RIM = (0, 243, 255, 255)
DIAMOND = (0, 200, 255, 255)
BODY = (10, 20, 32, 230)
GLOW = (0, 243, 255, 70)
CLEAR = (0, 0, 0, 0)


def f32(value):
    """Rounds to single precision, as the window icon's arithmetic does."""
    return struct.unpack("<f", struct.pack("<f", value))[0]


def colour_at(dx, dy):
    """The window icon's colour at (dx, dy) from the centre, in window-icon pixels."""
    ax, ay = abs(dx), abs(dy)
    h = f32(f32(0.5 * ax) + f32(f32(0.866025) * ay))
    diamond = f32(ax + ay) <= f32(14.08)
    if ax <= f32(28.16) and h <= f32(28.16):
        if ax >= f32(24.16) or h >= f32(24.16):
            return RIM
        return DIAMOND if diamond else BODY
    if diamond:
        return DIAMOND
    return GLOW if f32(math.sqrt(f32(f32(dx * dx) + f32(dy * dy)))) <= f32(29.16) else CLEAR


def draw(size):
    """Straight RGBA rows, top to bottom."""
    if size == UNIT:
        return [[colour_at(float(x - 32), float(y - 32)) for x in range(size)] for y in range(size)]
    n = 4
    scale = UNIT / size
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            r = g = b = a = 0.0
            for j in range(n):
                for i in range(n):
                    u = (x + (i + 0.5) / n) * scale - 0.5
                    v = (y + (j + 0.5) / n) * scale - 0.5
                    cr, cg, cb, ca = colour_at(f32(u - 32), f32(v - 32))
                    r += cr * ca
                    g += cg * ca
                    b += cb * ca
                    a += ca
            if a == 0:
                row.append(CLEAR)
            else:
                row.append((round(r / a), round(g / a), round(b / a), round(a / (n * n))))
        rows.append(row)
    return rows


def bitmap_entry(rows):
    """An icon bitmap: BITMAPINFOHEADER (double height for the mask), BGRA rows bottom up, and
    an AND mask of zeros (the alpha channel decides)."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    return header + bytes(pixels) + bytes(mask_stride * size)


def png_entry(rows):
    size = len(rows)
    image = Image.new("RGBA", (size, size))
    image.putdata([pixel for row in rows for pixel in row])
    out = io.BytesIO()
    image.save(out, format="PNG", optimize=False, compress_level=9)
    return out.getvalue()


def build():
    images = []
    for size in SIZES:
        rows = draw(size)
        images.append((size, png_entry(rows) if size >= 256 else bitmap_entry(rows)))
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, data in images:
        side = 0 if size >= 256 else size  # 0 means 256
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    return bytes(out)


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "app.ico")
    with open(target, "wb") as f:
        f.write(build())


if __name__ == "__main__":
    main()
