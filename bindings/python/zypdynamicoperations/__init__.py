"""ZYPDynamicOperations on NumPy arrays: zoom, bicubic zoom, rotate, window
level, magnifier and both flips, for the 8bit, 16bit, 24bit and
8bitThreeChannels classes, through the library's COM interfaces.

    import zypdynamicoperations as zyp
    with zyp.ZYP16bit() as ops:
        ops.window_level.initialize(height, width, pixel_representation=1)
        display = ops.window_level.apply_window(pixels, 40.0, 400.0)
        ops.zoom.initialize((0, 0, 512, 512), height, width)
        zoomed, rect = ops.zoom.zoom(display, 2.0)

Arrays are indexed as the image is shown, row 0 at the top; results are views
of the library's bottom-up buffers. The module is the one named by path
(ZYP16bit("path/to/libZYPDynamicOperations.so")), else the one registered for
the class, else the one installed with this package.
"""
from ._classes import CLASSES, ZYP8bit, ZYP8bitThreeChannels, ZYP16bit, ZYP24bit
from ._errors import LibraryError, OperationError, ZYPError
from ._interfaces import Flip, Magnified, Magnifier, Rect, Result, Rotate, WindowLevel, Zoom
from ._library import Library, installed_path, load, registered_path, registry_file

__all__ = [
    "CLASSES", "ZYP8bit", "ZYP16bit", "ZYP24bit", "ZYP8bitThreeChannels",
    "ZYPError", "LibraryError", "OperationError",
    "Rect", "Result", "Magnified", "Zoom", "Rotate", "WindowLevel", "Magnifier", "Flip",
    "Library", "load", "registered_path", "registry_file", "installed_path",
]
