#!/usr/bin/env python3
"""Writes the viewer tests' study of two CT series of 96 x 80 16-bit slices
in one folder tree under shuffled names, with a text file and a DICOM file
without an image among them; and, when a second folder is named, a medium of
the first series there (its files under DIR1, for dcmmkdir to index).

  tools/write_test_series.py STUDY_FOLDER [MEDIUM_FOLDER]

Series 1: axial, 2 mm apart with a gap after the fourth slice, instance
numbers backwards (only the positions give the order). Series 2, in the
subfolder sub: tilted (columns along (0, 0.8, -0.6)), each slice 3 mm on
along the normal. Every slice draws a disc of its own radius (300 HU inside,
-200 HU outside) and a bar at its own height.
"""
import os, random, struct, sys
study = sys.argv[1]
medium = sys.argv[2] if len(sys.argv) > 2 else None
def element(group, number, vr, value):
    if isinstance(value, str):
        value = value.encode()
        if len(value) % 2:
            value += b"\0" if vr == b"UI" else b" "
    if vr in (b"OB", b"OW"):
        return struct.pack("<HH2sHI", group, number, vr, 0, len(value)) + value
    return struct.pack("<HH2sH", group, number, vr, len(value)) + value

def write(path, elements, sop_class="1.2.840.10008.5.1.4.1.1.2"):
    sop = elements[(0x0008, 0x0018)][1]
    meta = (element(0x0002, 0x0001, b"OB", b"\0\1") + element(0x0002, 0x0002, b"UI", sop_class) +
            element(0x0002, 0x0003, b"UI", sop) + element(0x0002, 0x0010, b"UI", "1.2.840.10008.1.2.1"))
    meta = element(0x0002, 0x0000, b"UL", struct.pack("<I", len(meta))) + meta
    data = b"".join(element(g, n, vr, v) for (g, n), (vr, v) in sorted(elements.items()))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    open(path, "wb").write(bytes(128) + b"DICM" + meta + data)

us = lambda v: struct.pack("<H", v)
w, h = 96, 80
def slice_elements(series, number, description, index, position, orientation, instance):
    pixels = bytearray()
    radius = 8 + 3 * index
    for y in range(h):
        for x in range(w):
            hu = 300 if (x - 48) ** 2 + (y - 40) ** 2 <= radius * radius else -200
            if y == 4 + 6 * index and x < 30:
                hu = 1500
            if x < 8 and y < 8:
                hu = 1000  # a corner marker, so turns and flips show
            pixels += struct.pack("<H", hu + 1024)
    return {
        (0x0008, 0x0016): (b"UI", "1.2.840.10008.5.1.4.1.1.2"),
        (0x0008, 0x0018): (b"UI", "1.2.826.0.1.3680043.9.7777.%d.%d" % (number, index)),
        (0x0008, 0x0020): (b"DA", "20260314"),
        (0x0008, 0x0060): (b"CS", "CT"),
        (0x0008, 0x103E): (b"LO", description),
        (0x0010, 0x0010): (b"PN", "DOE^JANE"),
        (0x0010, 0x0020): (b"LO", "ID-0042"),
        (0x0020, 0x000D): (b"UI", "1.2.826.0.1.3680043.9.7777.1"),
        (0x0020, 0x000E): (b"UI", series),
        (0x0020, 0x0010): (b"SH", "1"),
        (0x0020, 0x0011): (b"IS", str(number)),
        (0x0020, 0x0013): (b"IS", str(instance)),
        (0x0020, 0x0032): (b"DS", "\\".join("%g" % v for v in position)),
        (0x0020, 0x0037): (b"DS", "\\".join("%g" % v for v in orientation)),
        (0x0028, 0x0002): (b"US", us(1)),
        (0x0028, 0x0004): (b"CS", "MONOCHROME2"),
        (0x0028, 0x0010): (b"US", us(h)),
        (0x0028, 0x0011): (b"US", us(w)),
        (0x0028, 0x0030): (b"DS", "0.7\\0.7"),
        (0x0028, 0x0100): (b"US", us(16)),
        (0x0028, 0x0101): (b"US", us(16)),
        (0x0028, 0x0102): (b"US", us(15)),
        (0x0028, 0x0103): (b"US", us(0)),
        (0x0028, 0x1050): (b"DS", "100"),
        (0x0028, 0x1051): (b"DS", "1000"),
        (0x0028, 0x1052): (b"DS", "-1024"),
        (0x0028, 0x1053): (b"DS", "1"),
        (0x7FE0, 0x0010): (b"OW", bytes(pixels)),
    }

random.seed(24)
names = ["IM%d" % n for n in random.sample(range(1, 100), 12)]
axial = [0, 2, 4, 6, 14, 16, 18, 20]
for i, z in enumerate(axial):
    write(os.path.join(study, names[i]),
          slice_elements("1.2.826.0.1.3680043.9.7777.1.1", 1, "AXIAL", i, (-33, -28, z), (1, 0, 0, 0, 1, 0), 20 - i))
for i in range(4):
    position = (-33, 3 * i * 0.6, 3 * i * 0.8)
    write(os.path.join(study, "sub", names[8 + i]),
          slice_elements("1.2.826.0.1.3680043.9.7777.1.2", 2, "TILTED", i, position, (1, 0, 0, 0, 0.8, -0.6), i + 1))
open(os.path.join(study, "README.TXT"), "w").write("a note, no image\n")
write(os.path.join(study, "sub", "REPORT"), {(0x0008, 0x0018): (b"UI", "1.2.826.0.1.3680043.9.7777.99"),
                                             (0x0008, 0x0016): (b"UI", "1.2.840.10008.5.1.4.1.1.88.11"),
                                             (0x0008, 0x0060): (b"CS", "SR")}, "1.2.840.10008.5.1.4.1.1.88.11")
# A medium of the axial series: names as a DICOMDIR wants them.
if medium is not None:
    os.makedirs(os.path.join(medium, "DIR1"), exist_ok=True)
    for i in range(8):
        os.link(os.path.join(study, names[i]), os.path.join(medium, "DIR1", "IMG%d" % (i + 1)))
