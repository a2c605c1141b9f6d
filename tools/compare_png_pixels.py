#!/usr/bin/env python3
"""Compares the pixels of two PNG files (8-bit grey or RGB, not interlaced).

  compare_png_pixels.py A.png B.png

Exit status 0 when both have the same size, colour type and every pixel byte;
1 when they differ, 2 when a file cannot be read. Each file's chunk checksums
and its zlib stream are verified on the way, so a damaged file never compares
equal.
"""
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


class BadPng(Exception):
    pass


def unfilter(kind, row, previous, bpp):
    out = bytearray(row)
    n = len(out)
    if kind == 0:
        return out
    if kind == 1:
        for i in range(bpp, n):
            out[i] = (out[i] + out[i - bpp]) & 0xFF
    elif kind == 2:
        for i in range(n):
            out[i] = (out[i] + previous[i]) & 0xFF
    elif kind == 3:
        for i in range(n):
            left = out[i - bpp] if i >= bpp else 0
            out[i] = (out[i] + ((left + previous[i]) >> 1)) & 0xFF
    elif kind == 4:
        for i in range(n):
            a = out[i - bpp] if i >= bpp else 0
            b = previous[i]
            c = previous[i - bpp] if i >= bpp else 0
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            predictor = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
            out[i] = (out[i] + predictor) & 0xFF
    else:
        raise BadPng("unknown row filter %d" % kind)
    return out


def decode(path):
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(SIGNATURE):
        raise BadPng("not a PNG file")
    at = len(SIGNATURE)
    header = None
    idat = []
    ended = False
    while at + 12 <= len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind = data[at + 4:at + 8]
        body = data[at + 8:at + 8 + length]
        if len(body) != length or at + 12 + length > len(data):
            raise BadPng("truncated %r chunk" % kind)
        (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            raise BadPng("bad CRC in the %r chunk" % kind)
        at += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            ended = True
            break
    if header is None or not idat or not ended:
        raise BadPng("missing IHDR, IDAT or IEND")
    width, height, depth, colour, method, filtering, interlace = header
    if depth != 8 or colour not in (0, 2) or method or filtering or interlace:
        raise BadPng("not an 8-bit grey or RGB non-interlaced image")
    channels = 3 if colour == 2 else 1
    stride = width * channels
    raw = zlib.decompress(b"".join(idat))  # checks the Adler-32 too
    if len(raw) != (stride + 1) * height:
        raise BadPng("image data of %d bytes, expected %d" % (len(raw), (stride + 1) * height))
    pixels = bytearray()
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        previous = unfilter(raw[start], raw[start + 1:start + 1 + stride], previous, channels)
        pixels += previous
    return width, height, channels, bytes(pixels)


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        a = decode(argv[1])
        b = decode(argv[2])
    except (OSError, BadPng, zlib.error) as error:
        print("compare_png_pixels: %s" % error, file=sys.stderr)
        return 2
    if a[:3] != b[:3]:
        print("compare_png_pixels: %s is %dx%dx%d, %s is %dx%dx%d" % ((argv[1],) + a[:3] + (argv[2],) + b[:3]),
              file=sys.stderr)
        return 1
    if a[3] != b[3]:
        first = next(i for i in range(len(a[3])) if a[3][i] != b[3][i])
        differing = sum(1 for x, y in zip(a[3], b[3]) if x != y)
        print("compare_png_pixels: %d bytes differ, the first at pixel (%d, %d)"
              % (differing, (first // a[2]) % a[0], first // (a[2] * a[0])), file=sys.stderr)
        return 1
    print("%dx%dx%d: equal" % a[:3])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
