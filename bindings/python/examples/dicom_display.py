#!/usr/bin/env python3
"""A CT slice shown as a viewer shows it: windowed, zoomed into a display
rectangle and turned a quarter, through the library's 16bit class.

    dicom_display.py [LIBRARY [DICOM_FILE]]

LIBRARY is the module's path; without one, the module registered for the class
is used, else the one installed with the package. DICOM_FILE defaults to a CT
slice among the test files that come with pydicom.
"""
import sys
import zlib

import pydicom
from pydicom.data import get_testdata_file

import zypdynamicoperations as zyp


def show(name, image, rect):
    # Arrays are indexed as shown: row 0 is the top row, whatever the library's buffers hold.
    height, width = image.shape
    print("%s: %d x %d at %s, crc32 %08x" % (name, width, height, tuple(rect), zlib.crc32(image.tobytes())))


library = sys.argv[1] if len(sys.argv) > 1 else None
dataset = pydicom.dcmread(sys.argv[2] if len(sys.argv) > 2 else get_testdata_file("CT_small.dcm"))
pixels = dataset.pixel_array  # int16 or uint16, top row first
rows, columns = pixels.shape
slope = float(dataset.get("RescaleSlope", 1.0))
intercept = float(dataset.get("RescaleIntercept", 0.0))

with zyp.ZYP16bit(library) as ops:
    # A soft-tissue window of 40 / 400 Hounsfield units, given in stored units.
    ops.window_level.initialize(rows, columns, pixel_representation=dataset.PixelRepresentation,
                                high_bit=dataset.HighBit, rescale_slope=slope, rescale_intercept=intercept)
    display = ops.window_level.apply_window(pixels, (40.0 - intercept) / slope, 400.0 / abs(slope))
    show("windowed", display, (0, 0, columns, rows))

    # Two and a half times as large in a 256 x 256 display rectangle: its middle part.
    ops.zoom.initialize((0, 0, 256, 256), rows, columns)
    zoomed, zoom_rect = ops.zoom.zoom(display, 2.5)
    show("zoomed", zoomed, zoom_rect)

    # A quarter turn counter-clockwise about the centre of where it is shown.
    ops.rotate.initialize(zoom_rect)
    turned, turned_rect = ops.rotate.rotate(zoomed, 90)
    show("turned", turned, turned_rect)

    # A failure is raised with the library's error text.
    ops.bicubic_zoom.initialize((0, 0, 256, 256), rows, columns)
    try:
        ops.bicubic_zoom.zoom(display, 0.1)
    except zyp.OperationError as error:
        print("refused:", error)
