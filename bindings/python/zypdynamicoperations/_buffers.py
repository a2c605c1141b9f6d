"""NumPy arrays to and from the library's buffers.

Arrays are indexed as the image is shown: row 0 is the top row. The library's
buffers hold the bottom row first, so an array is the library's buffer with its
rows reversed, and reversing them is a view: results come back as views of the
buffer the library wrote, and such a view goes back in without a copy.
"""
import numpy as np

# The three layouts: (axis of the rows, the shape for height and width).
GRAY = "gray"                # H x W
INTERLEAVED = "interleaved"  # H x W x 3
PLANAR = "planar"            # 3 x H x W


def shape_of(layout, height, width):
    if layout == GRAY:
        return (height, width)
    if layout == INTERLEAVED:
        return (height, width, 3)
    return (3, height, width)


def _reverse_rows(array, layout):
    return array[:, ::-1] if layout == PLANAR else array[::-1]


def _check_array(array, layout, dtypes, height, width, what):
    if not isinstance(array, np.ndarray):
        raise TypeError("%s must be a NumPy array, not %s" % (what, type(array).__name__))
    if array.dtype.kind not in "ui" or array.dtype.newbyteorder("=") not in dtypes:
        raise TypeError("%s must have dtype %s, not %s" % (what, " or ".join(d.name for d in dtypes),
                                                          array.dtype))
    expected = shape_of(layout, height, width)
    if array.shape != expected:
        raise ValueError("%s must have shape %s, not %s" % (what, expected, array.shape))


def to_library(array, layout, dtypes, height, width, what):
    """The array as the library reads it: contiguous, bottom row first,
    little-endian. A view of the array's memory when it already is, else a copy."""
    _check_array(array, layout, dtypes, height, width, what)
    buffer = _reverse_rows(array, layout)
    little = buffer.dtype.newbyteorder("<")
    if buffer.dtype != little:
        buffer = buffer.astype(little)
    if not buffer.flags.c_contiguous:
        buffer = np.ascontiguousarray(buffer)
    return buffer


def in_place(array, layout, dtypes, height, width, what):
    """The array's own memory for an operation in place that reversing the rows
    does not change (the flips): the array if contiguous, or the memory of
    which it is the row-reversed view."""
    _check_array(array, layout, dtypes, height, width, what)
    if not array.flags.writeable:
        raise ValueError("%s is read-only; the flips work in place" % what)
    if array.flags.c_contiguous:
        return array
    buffer = _reverse_rows(array, layout)
    if buffer.flags.c_contiguous:
        return buffer
    raise ValueError("%s must be contiguous (or a row-reversed view of contiguous memory) to be flipped in "
                     "place; pass numpy.ascontiguousarray(...) and keep that array" % what)


def from_library(buffer, count, layout, height, width):
    """count bytes of buffer, bottom row first, as an array indexed top row first."""
    return _reverse_rows(buffer[:count].reshape(shape_of(layout, height, width)), layout)
