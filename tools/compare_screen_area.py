#!/usr/bin/env python3
"""Compares an area of a screenshot with a PNG file, pixel for pixel.

  compare_screen_area.py SCREEN.ppm X,Y EXPECTED.png

SCREEN.ppm is a binary PPM (P6, maxval 255 or 65535) of the whole screen;
the area of EXPECTED's size with its top-left corner at (X, Y) is compared
with EXPECTED (8-bit grey or RGB; a grey pixel must show as three equal
channels). Exit status 0 when every pixel is equal, 1 when one differs or the
area leaves the screen, 2 when a file cannot be read.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare_png_pixels  # noqa: E402


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    at = 0
    while len(fields) < 4:
        while at < len(data) and data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            while at < len(data) and data[at:at + 1] != b"\n":
                at += 1
            continue
        start = at
        while at < len(data) and not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    if fields[0] != b"P6":
        raise ValueError("%s: not a binary PPM" % path)
    width, height, maxval = int(fields[1]), int(fields[2]), int(fields[3])
    pixels = data[at + 1:]
    if maxval == 65535:
        pixels = pixels[0::2]  # the high byte of each big-endian sample
    elif maxval != 255:
        raise ValueError("%s: maxval %d" % (path, maxval))
    if len(pixels) < width * height * 3:
        raise ValueError("%s: truncated" % path)
    return width, height, pixels


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        sw, sh, screen = read_ppm(argv[1])
        x0, y0 = (int(v) for v in argv[2].split(","))
        w, h, channels, expected = compare_png_pixels.decode(argv[3])
    except (OSError, ValueError, compare_png_pixels.BadPng) as error:
        print("compare_screen_area: %s" % error, file=sys.stderr)
        return 2
    if x0 < 0 or y0 < 0 or x0 + w > sw or y0 + h > sh:
        print("compare_screen_area: %dx%d at %d,%d leaves the %dx%d screen" % (w, h, x0, y0, sw, sh),
              file=sys.stderr)
        return 1
    differing = 0
    first = None
    for y in range(h):
        row = screen[((y0 + y) * sw + x0) * 3:((y0 + y) * sw + x0 + w) * 3]
        want = expected[y * w * channels:(y + 1) * w * channels]
        if channels == 1:
            want = bytes(v for v in want for _ in range(3))
        if row != want:
            for x in range(w):
                if row[x * 3:x * 3 + 3] != want[x * 3:x * 3 + 3]:
                    differing += 1
                    if first is None:
                        first = (x, y, tuple(row[x * 3:x * 3 + 3]), tuple(want[x * 3:x * 3 + 3]))
    if differing:
        print("compare_screen_area: %d pixels differ, the first at (%d, %d): screen %s, expected %s"
              % ((differing,) + first), file=sys.stderr)
        return 1
    print("%dx%d at %d,%d: equal" % (w, h, x0, y0))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
