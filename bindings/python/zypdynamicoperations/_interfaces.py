"""The seven interfaces over NumPy arrays. Each class mirrors one interface:
a method per interface method, the pixel methods asking for the result's
rectangle and size first, as a host must, and returning the array with it."""
import functools
import math
from typing import NamedTuple

import numpy as np

from . import _buffers
from ._com import RECT
from ._errors import OperationError

_INT32_MIN = -2 ** 31
_INT32_MAX = 2 ** 31 - 1


class Rect(NamedTuple):
    """left, top, right, bottom in display coordinates (y grows downward), right
    and bottom exclusive. The magnifier's lenses are in image pixels relative to
    the image's centre, y growing downward as well."""
    left: int
    top: int
    right: int
    bottom: int

    @property
    def width(self):
        return self.right - self.left

    @property
    def height(self):
        return self.bottom - self.top


class Result(NamedTuple):
    """A produced image and the display rectangle it is to be drawn at."""
    image: np.ndarray
    rect: Rect


class Magnified(NamedTuple):
    """A lens picture and the lens as the magnification placed it on the image."""
    image: np.ndarray
    placed: Rect


def _int32(value, what):
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, (int, np.integer)):
        raise TypeError("%s must be an integer, not %s" % (what, type(value).__name__))
    if not _INT32_MIN <= value <= _INT32_MAX:
        raise ValueError("%s must fit a 32-bit signed integer, not %d" % (what, value))
    return int(value)


def _rect(rect, what):
    try:
        left, top, right, bottom = rect
    except (TypeError, ValueError):
        raise TypeError("%s must be four integers: left, top, right, bottom" % what) from None
    return RECT(_int32(left, what + ".left"), _int32(top, what + ".top"), _int32(right, what + ".right"),
                _int32(bottom, what + ".bottom"))


def _as_rect(r):
    return Rect(r.left, r.top, r.right, r.bottom)


def _wrap32(value):
    return (value + 2 ** 31) % 2 ** 32 - 2 ** 31


def _truncate(value):
    """The library's float-to-integer conversion: toward zero to 64 bits, the
    low 32 bits kept; 0 for a value that is not a number or beyond 2^63."""
    if not math.isfinite(value) or abs(value) >= 2.0 ** 63:
        return 0
    return _wrap32(int(value))


def _one_call_at_a_time(cls):
    """The library's objects have no locks and ctypes lets other Python threads
    run during a call, so every public method holds its object's lock."""
    for name, method in list(vars(cls).items()):
        if callable(method) and not name.startswith("_"):
            setattr(cls, name, _holding_lock(method))
    return cls


def _holding_lock(method):
    @functools.wraps(method)
    def call(self, *arguments, **keywords):
        with self._lock:
            return method(self, *arguments, **keywords)
    return call


class _Interface:
    def __init__(self, pointer, image_format, lock):
        self._pointer = pointer
        self._format = image_format
        self._lock = lock

    def get_error_text(self):
        """The interface's GetErrorText: "" when the last call left no error."""
        text = self._pointer.GetErrorText()
        return text.decode("utf-8", "replace") if text else ""

    def _fail(self, method, reason):
        raise OperationError("%s.%s" % (self._pointer.name, method), self.get_error_text(), reason)


@_one_call_at_a_time
class Zoom(_Interface):
    """IZoom, and IBicubicZoom with the same methods. The source is the image as
    the format's zoom reads it: uint8 display bytes, H x W (8bit, 16bit),
    H x W x 3 (24bit) or 3 x H x W (8bitThreeChannels). factor_y, when given,
    selects the XY method with factor for the width and factor_y for the height.
    The bilinear zoom keeps the geometry of its first successful call after
    initialize, whatever factors later calls pass."""

    def __init__(self, pointer, image_format, lock):
        super().__init__(pointer, image_format, lock)
        self._source_size = None

    def initialize(self, display_rect, height, width):
        """The display rectangle and the source's rows and pixels per row."""
        r = _rect(display_rect, "display_rect")
        size = (_int32(height, "height"), _int32(width, "width"))
        ok = self._pointer.Initialize(r.left, r.top, r.right, r.bottom, *size)
        self._source_size = size
        return ok

    def get_zoom_rect(self, factor, factor_y=None):
        rect = RECT()
        if factor_y is None:
            ok = self._pointer.GetZoomRect(float(factor), rect)
        else:
            ok = self._pointer.GetZoomRectXY(float(factor), float(factor_y), rect)
        if not ok:
            self._fail("GetZoomRect" if factor_y is None else "GetZoomRectXY",
                       "no geometry for these factors (the result would be below 16 x 16)")
        return _as_rect(rect)

    def get_buffer_size(self, factor, factor_y=None):
        if factor_y is None:
            size = self._pointer.GetBufferSize(float(factor))
        else:
            size = self._pointer.GetBufferSizeXY(float(factor), float(factor_y))
        if size < 0:
            self._fail("GetBufferSize" if factor_y is None else "GetBufferSizeXY",
                       "no geometry for these factors (the result would be below 16 x 16)")
        return size

    def zoom(self, source, factor, factor_y=None):
        """The part of the zoomed source that the display rectangle shows, and
        where it lies: Result(image, rect)."""
        rect = self.get_zoom_rect(factor, factor_y)
        size = self.get_buffer_size(factor, factor_y)
        f = self._format
        if size != rect.width * rect.height * f.bytes_per_pixel:
            self._fail("GetBufferSize", "the size %d does not match the rectangle %s" % (size, rect))
        height, width = self._source_size
        buffer = _buffers.to_library(source, f.pixel_layout, _UINT8, height, width, "source")
        destination = np.empty(size, np.uint8)
        if factor_y is None:
            written = self._pointer.Zoom(buffer.ctypes.data, destination.ctypes.data, float(factor))
        else:
            written = self._pointer.ZoomXY(buffer.ctypes.data, destination.ctypes.data, float(factor),
                                           float(factor_y))
        if written != size:
            self._fail("Zoom" if factor_y is None else "ZoomXY", "wrote %d bytes, not %d" % (written, size))
        return Result(_buffers.from_library(destination, size, f.pixel_layout, rect.height, rect.width), rect)


@_one_call_at_a_time
class Rotate(_Interface):
    """IRotate: quarter turns about the image's centre on the display. The
    source is H x W display bytes as for Zoom, H and W the sides of the
    rectangle given to initialize. 90 turns counter-clockwise on the display,
    as numpy.rot90(image) does to the array; 270 clockwise."""

    def __init__(self, pointer, image_format, lock):
        super().__init__(pointer, image_format, lock)
        self._source_size = None

    def initialize(self, display_rect, height=None, width=None):
        """Where the source lies on the display, one display pixel per source
        pixel. height and width are passed on (the library keeps but does not
        use them); they default to the rectangle's."""
        r = _rect(display_rect, "display_rect")
        size = (_wrap32(r.bottom - r.top), _wrap32(r.right - r.left))
        height = size[0] if height is None else _int32(height, "height")
        width = size[1] if width is None else _int32(width, "width")
        ok = self._pointer.Initialize(r.left, r.top, r.right, r.bottom, height, width)
        self._source_size = size
        return ok

    def get_rotate_rect(self, angle):
        rect = RECT()
        if not self._pointer.GetRotateRect(float(angle), rect):
            self._fail("GetRotateRect", "refused (angles 0, 90, 180, 270 only, sides of at least 16)")
        return _as_rect(rect)

    def get_buffer_size(self, angle):
        size = self._pointer.GetBufferSize(float(angle))
        if size < 0:
            self._fail("GetBufferSize", "refused (angles 0, 90, 180, 270 only, sides of at least 16)")
        return size

    def rotate(self, source, angle):
        """The turned source and its display rectangle: Result(image, rect)."""
        rect = self.get_rotate_rect(angle)
        size = self.get_buffer_size(angle)
        f = self._format
        expected = rect.width * rect.height * f.bytes_per_pixel
        if self._source_size is None or size < expected:
            self._fail("GetBufferSize", "the size %d does not hold the rectangle %s" % (size, rect))
        height, width = self._source_size
        buffer = _buffers.to_library(source, f.pixel_layout, _UINT8, height, width, "source")
        destination = np.empty(size, np.uint8)
        written = self._pointer.Rotate(buffer.ctypes.data, destination.ctypes.data, float(angle))
        if written != expected:
            self._fail("Rotate", "wrote %d bytes, not %d" % (written, expected))
        return Result(_buffers.from_library(destination, written, f.pixel_layout, rect.height, rect.width), rect)


@_one_call_at_a_time
class WindowLevel(_Interface):
    """IWindowLevel: stored samples to one display byte each. The source is the
    image as stored: uint8 H x W (8bit), uint16 or int16 H x W (16bit, any byte
    order), uint8 H x W x 3 (24bit) or 3 x H x W (8bitThreeChannels); the result
    is uint8 of the same shape, the bytes the format's other interfaces take."""

    def __init__(self, pointer, image_format, lock):
        super().__init__(pointer, image_format, lock)
        self._size = None

    def initialize(self, height, width, pixel_representation=None, high_bit=None, rescale_slope=1.0,
                   rescale_intercept=0.0):
        """The image's size and samples. pixel_representation: 0 unsigned, 1
        signed stored values; high_bit: the highest stored bit (defaults: the
        format's, 7 or 15). True when width and height are at least 2."""
        f = self._format
        size = (_int32(height, "height"), _int32(width, "width"))
        pixel_representation = 0 if pixel_representation is None else pixel_representation
        high_bit = f.high_bit if high_bit is None else high_bit
        ok = self._pointer.Initialize(f.samples_per_pixel, *size, _int32(pixel_representation, "pixel_representation"),
                                      _int32(high_bit, "high_bit"), float(rescale_slope), float(rescale_intercept))
        self._size = size
        return ok

    def get_output_size(self):
        return self._pointer.GetOutputSize()

    def get_window_center(self):
        return self._pointer.GetWindowCenter()

    def get_window_width(self):
        return self._pointer.GetWindowWidth()

    def _prepare(self, source, method):
        f = self._format
        size = self.get_output_size()
        if self._size is None or size <= 0 or size != self._size[0] * self._size[1] * f.samples_per_pixel:
            self._fail(method, "no samples to map (initialize with the image's size first)")
        buffer = _buffers.to_library(source, f.sample_layout, f.sample_dtypes, *self._size, "source")
        return buffer, size, np.empty(size, np.uint8)

    def _result(self, destination, size):
        return _buffers.from_library(destination, size, self._format.sample_layout, *self._size)

    def apply_window(self, source, window_center, window_width):
        """The display bytes through the window (centre and width in stored units)."""
        buffer, size, destination = self._prepare(source, "ApplyWindow")
        if self._pointer.ApplyWindow(buffer.ctypes.data, size, destination.ctypes.data, float(window_center),
                                     float(window_width)) == 0:
            self._fail("ApplyWindow", "refused")
        return self._result(destination, size)

    def apply_auto_window(self, source):
        """The display bytes through the window from the smallest to the largest sample."""
        buffer, size, destination = self._prepare(source, "ApplyAutoWindow")
        if self._pointer.ApplyAutoWindow(buffer.ctypes.data, size, destination.ctypes.data) == 0:
            self._fail("ApplyAutoWindow", "refused")
        return self._result(destination, size)


@_one_call_at_a_time
class Magnifier(_Interface):
    """IMagnifier: the picture of a lens over the image. The source is the
    whole image as WindowLevel takes it; the picture is display bytes, H x W,
    H x W x 3 or 3 x H x W as the format's zoom gives them."""

    def __init__(self, pointer, image_format, lock):
        super().__init__(pointer, image_format, lock)
        self._settings = None

    def initialize(self, height, width, window_center, window_width, high_bit=None, pixel_representation=0,
                   display_scale=1.0, aspect_ratio=1.0, rescale_slope=1.0, rescale_intercept=0.0):
        """The image, its samples as WindowLevel.initialize takes them, the
        display scale and aspect ratio, and the window magnify uses."""
        f = self._format
        size = (_int32(height, "height"), _int32(width, "width"))
        high_bit = f.high_bit if high_bit is None else high_bit
        display_scale, aspect_ratio = float(display_scale), float(aspect_ratio)
        ok = self._pointer.Initialize(f.samples_per_pixel, *size, _int32(high_bit, "high_bit"),
                                      _int32(pixel_representation, "pixel_representation"), display_scale,
                                      aspect_ratio, float(window_center), float(window_width),
                                      float(rescale_slope), float(rescale_intercept))
        self._settings = (size, display_scale, aspect_ratio)
        return ok

    def get_region_size(self, lens):
        size = self._pointer.GetRegionSize(_rect(lens, "lens"))
        if size < 0:
            self._fail("GetRegionSize", "the region's bytes exceed 32 bits")
        return size

    def set_fill_value(self, fill_value):
        """Its low byte fills the lens beyond the image edge."""
        self._pointer.SetFillValue(_int32(fill_value, "fill_value"))

    def place_lens(self, lens):
        """The lens as magnification places it: moved until its centre is on the image."""
        placed = RECT()
        if not self._pointer.PlaceLens(_rect(lens, "lens"), placed):
            self._fail("PlaceLens", "refused")
        return _as_rect(placed)

    def _capacity(self, lens, method):
        """The bytes of the lens's display rectangle, which the picture never exceeds."""
        if self._settings is None:
            self._fail(method, "initialize first")
        size, scale, aspect = self._settings
        if not (scale > 0 and aspect > 0):
            raise OperationError("IMagnifier." + method, "", "display_scale and aspect_ratio must be above 0")
        a = _truncate(_wrap32(lens.right - lens.left) / aspect + 0.5)
        width = _truncate(a * scale + 0.5)
        height = _truncate(_wrap32(lens.bottom - lens.top) * scale + 0.5)
        capacity = width * height * self._format.bytes_per_pixel
        if width <= 0 or height <= 0 or capacity > _INT32_MAX:
            raise OperationError("IMagnifier." + method, "", "the lens's display rectangle is empty or too large")
        return size, capacity

    def _magnify(self, method, source, lens, call):
        f = self._format
        placed = self.place_lens(lens)
        lens = _rect(lens, "lens")
        size, capacity = self._capacity(lens, method)
        buffer = _buffers.to_library(source, f.sample_layout, f.sample_dtypes, *size, "source")
        destination = np.empty(capacity, np.uint8)
        result = call(buffer.ctypes.data, lens, destination.ctypes.data)
        width, height = result & 0xFFFF, result >> 16
        count = width * height * f.bytes_per_pixel
        if result <= 0:
            self._fail(method, "no picture (the lens or the factor gives less than 16 x 16)")
        if count > capacity:
            self._fail(method, "a picture of %d x %d is larger than the lens's display rectangle" % (width, height))
        image = _buffers.from_library(destination, count, f.pixel_layout, height, width)
        return Magnified(image, placed)

    def magnify(self, source, lens, factor, auto_window=False):
        """The lens picture with the window of initialize (auto_window: stretched
        again from its smallest to its largest byte) and the placed lens."""
        return self._magnify("Magnify", source, lens, lambda s, r, d: self._pointer.Magnify(
            s, r, d, float(factor), bool(auto_window)))

    def magnify_with_window(self, source, lens, factor, window_center, window_width):
        """As magnify with this window; the window of initialize stays."""
        return self._magnify("MagnifyWithWindow", source, lens, lambda s, r, d: self._pointer.MagnifyWithWindow(
            s, r, d, float(factor), float(window_center), float(window_width)))


@_one_call_at_a_time
class Flip(_Interface):
    """IFlipVertical or IFlipHorizontal, in place on the caller's array of
    display bytes (H x W, H x W x 3 or 3 x H x W uint8)."""

    def __init__(self, pointer, image_format, lock):
        super().__init__(pointer, image_format, lock)
        self._size = None

    def initialize(self, height, width):
        size = (_int32(height, "height"), _int32(width, "width"))
        self._pointer.Initialize(*size)
        self._size = size

    def flip(self, image, return_value=1):
        """Flips image in place and returns it; return_value (non-zero) is what
        the library hands back to tell success."""
        return_value = _int32(return_value, "return_value")
        if return_value == 0:
            raise ValueError("return_value must be non-zero to tell success from failure")
        if self._size is None:
            self._fail("Flip", "initialize first")
        buffer = _buffers.in_place(image, self._format.pixel_layout, _UINT8, *self._size, "image")
        if self._pointer.Flip(buffer.ctypes.data, return_value) != return_value:
            self._fail("Flip", "refused (sides of at least 16)")
        return image


_UINT8 = (np.dtype(np.uint8),)
