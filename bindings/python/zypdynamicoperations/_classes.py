"""The four classes, one per pixel format: each object is one library object
with its seven interfaces."""
import threading

import numpy as np

from . import _buffers, _com, _library
from ._errors import LibraryError
from ._interfaces import Flip, Magnifier, Rotate, WindowLevel, Zoom


class _ImageFormat:
    def __init__(self, name, clsid, pixel_layout, sample_dtypes, samples_per_pixel, high_bit):
        self.name = name
        self.clsid = clsid
        # How zoom, bicubic zoom, rotate, the flips and the magnifier's picture lay out display bytes.
        self.pixel_layout = pixel_layout
        self.bytes_per_pixel = 1 if pixel_layout == _buffers.GRAY else 3
        # How the window level and the magnifier read the stored samples.
        self.sample_layout = pixel_layout
        self.sample_dtypes = tuple(np.dtype(d) for d in sample_dtypes)
        self.samples_per_pixel = samples_per_pixel
        self.high_bit = high_bit


class _ZYPObject:
    _format = None

    def __init__(self, library=None):
        """library: a path to the module, or None to use the module registered
        for the class (the registry file on Linux), else the one installed
        with this package."""
        f = self._format
        self.library = _library.load(library, f.clsid)
        unknown = self.library.create(f.clsid, _com.IID_IUnknown)
        pointers = {}
        try:
            for name, iid in _com.INTERFACE_IDS.items():
                hr, pointer = _com.query_interface(unknown, iid)
                if hr < 0 or not pointer:
                    raise LibraryError("QueryInterface %s of class %s failed: %s"
                                       % (name, f.name, _com.hresult_text(hr)))
                pointers[name] = _com.InterfacePointer(name, pointer)
        except BaseException:
            for p in pointers.values():
                p.release()
            raise
        finally:
            _com.release(unknown)
        self._pointers = list(pointers.values())
        # One thread at a time in the object, as the library requires.
        self._lock = lock = threading.RLock()
        self.zoom = Zoom(pointers["IZoom"], f, lock)
        self.rotate = Rotate(pointers["IRotate"], f, lock)
        self.window_level = WindowLevel(pointers["IWindowLevel"], f, lock)
        self.magnifier = Magnifier(pointers["IMagnifier"], f, lock)
        self.flip_vertical = Flip(pointers["IFlipVertical"], f, lock)
        self.flip_horizontal = Flip(pointers["IFlipHorizontal"], f, lock)
        self.bicubic_zoom = Zoom(pointers["IBicubicZoom"], f, lock)

    def close(self):
        """Releases the object; its interfaces refuse every later call."""
        lock = getattr(self, "_lock", None)
        if lock is None:  # construction failed: nothing is held
            return
        with lock:
            for p in self._pointers:
                p.release()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        try:
            self.close()
        except Exception:  # at interpreter exit the modules may be gone
            pass


class ZYP8bit(_ZYPObject):
    """8bit: one byte per pixel, H x W uint8, for every interface."""
    _format = _ImageFormat("8bit", _com.CLSID_ZYP8bit, _buffers.GRAY, (np.uint8,), 1, 7)


class ZYP16bit(_ZYPObject):
    """16bit: the window level and the magnifier read H x W uint16 or int16
    samples; every other interface takes the H x W uint8 the window level gives."""
    _format = _ImageFormat("16bit", _com.CLSID_ZYP16bit, _buffers.GRAY, (np.uint16, np.int16), 1, 15)


class ZYP24bit(_ZYPObject):
    """24bit: three interleaved bytes per pixel, H x W x 3 uint8."""
    _format = _ImageFormat("24bit", _com.CLSID_ZYP24bit, _buffers.INTERLEAVED, (np.uint8,), 3, 7)


class ZYP8bitThreeChannels(_ZYPObject):
    """8bitThreeChannels: three planes, 3 x H x W uint8."""
    _format = _ImageFormat("8bitThreeChannels", _com.CLSID_ZYP8bitThreeChannels, _buffers.PLANAR, (np.uint8,), 3, 7)


CLASSES = (ZYP8bit, ZYP16bit, ZYP24bit, ZYP8bitThreeChannels)
