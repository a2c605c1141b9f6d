"""The COM binary interface as ctypes sees it: GUID and RECT, the class and
interface identifiers, and calls through an interface's method table."""
import ctypes
import functools
import sys

# COM methods are stdcall on 32-bit Windows and the platform's C convention
# elsewhere; WINFUNCTYPE is that convention on every Windows.
if sys.platform == "win32":
    METHOD_TYPE = ctypes.WINFUNCTYPE
else:
    METHOD_TYPE = ctypes.CFUNCTYPE

HRESULT = ctypes.c_int32
S_OK = 0


class GUID(ctypes.Structure):
    _fields_ = [("Data1", ctypes.c_uint32), ("Data2", ctypes.c_uint16), ("Data3", ctypes.c_uint16),
                ("Data4", ctypes.c_uint8 * 8)]

    @classmethod
    def parse(cls, text):
        """From the registry form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}."""
        digits = text.strip("{}").replace("-", "")
        data4 = bytes.fromhex(digits[16:])
        return cls(int(digits[0:8], 16), int(digits[8:12], 16), int(digits[12:16], 16),
                   (ctypes.c_uint8 * 8)(*data4))

    def __str__(self):
        d = bytes(self.Data4)
        return "{%08X-%04X-%04X-%s-%s}" % (self.Data1, self.Data2, self.Data3, d[:2].hex().upper(),
                                          d[2:].hex().upper())


class RECT(ctypes.Structure):
    _fields_ = [("left", ctypes.c_int32), ("top", ctypes.c_int32), ("right", ctypes.c_int32),
                ("bottom", ctypes.c_int32)]


IID_IUnknown = GUID.parse("{00000000-0000-0000-C000-000000000046}")
IID_IClassFactory = GUID.parse("{00000001-0000-0000-C000-000000000046}")
IID_IZoom = GUID.parse("{177CB161-4113-4167-ADC8-EAF8EE385F07}")
IID_IRotate = GUID.parse("{0B362257-5374-442A-B632-507E952DF227}")
IID_IWindowLevel = GUID.parse("{A3165EE5-6DED-4921-AB4A-619566AAE7E6}")
IID_IMagnifier = GUID.parse("{B1DFE769-BC9B-4E31-ADD1-6997C57C0F74}")
IID_IFlipVertical = GUID.parse("{BB5F76E4-2FC5-4739-89C7-C953E0D3B75C}")
IID_IFlipHorizontal = GUID.parse("{70B18A1E-7B2F-484E-91CE-63EEB0B47E28}")
IID_IBicubicZoom = GUID.parse("{E6DA9458-133D-41AD-9FFA-6C4B32B4A3CA}")

CLSID_ZYP8bit = GUID.parse("{3460C9A7-EB87-4AFE-94B8-653167077015}")
CLSID_ZYP16bit = GUID.parse("{D32FA578-1D2E-4706-9CCC-F10374B94AA1}")
CLSID_ZYP24bit = GUID.parse("{A2C4F9E0-FBF0-4588-B8B0-EC4F7B24CD95}")
CLSID_ZYP8bitThreeChannels = GUID.parse("{B647A2C1-7502-4971-95B1-264E25DC653A}")

_p = ctypes.c_void_p
_i32 = ctypes.c_int32
_f64 = ctypes.c_double
_f32 = ctypes.c_float
# bool is one byte in every method, as a result and as Magnify's argument.
_bool = ctypes.c_bool
_text = ctypes.c_char_p
_rect_out = ctypes.POINTER(RECT)

# Each interface's methods after the three of IUnknown, in table order:
# (name, result, argument types).
_ZOOM_METHODS = (
    ("Initialize", _bool, (_i32, _i32, _i32, _i32, _i32, _i32)),
    ("Zoom", _i32, (_p, _p, _f64)),
    ("GetZoomRect", _bool, (_f64, _rect_out)),
    ("GetBufferSize", _i32, (_f64,)),
    ("GetErrorText", _text, ()),
    ("ZoomXY", _i32, (_p, _p, _f64, _f64)),
    ("GetZoomRectXY", _bool, (_f64, _f64, _rect_out)),
    ("GetBufferSizeXY", _i32, (_f64, _f64)),
)
_FLIP_METHODS = (
    ("Initialize", None, (_i32, _i32)),
    ("Flip", _i32, (_p, _i32)),
    ("GetErrorText", _text, ()),
)
INTERFACE_METHODS = {
    "IZoom": _ZOOM_METHODS,
    "IRotate": (
        ("Initialize", _bool, (_i32, _i32, _i32, _i32, _i32, _i32)),
        ("Rotate", _i32, (_p, _p, _f64)),
        ("GetRotateRect", _bool, (_f64, _rect_out)),
        ("GetBufferSize", _i32, (_f64,)),
        ("GetErrorText", _text, ()),
    ),
    "IWindowLevel": (
        ("Initialize", _bool, (_i32, _i32, _i32, _i32, _i32, _f32, _f32)),
        ("ApplyWindow", _i32, (_p, _i32, _p, _f64, _f64)),
        ("ApplyAutoWindow", _i32, (_p, _i32, _p)),
        ("GetOutputSize", _i32, ()),
        ("GetWindowCenter", _f64, ()),
        ("GetWindowWidth", _f64, ()),
        ("GetErrorText", _text, ()),
    ),
    "IMagnifier": (
        ("Initialize", _bool, (_i32, _i32, _i32, _i32, _i32, _f64, _f64, _f64, _f64, _f32, _f32)),
        ("Magnify", _i32, (_p, RECT, _p, _f64, _bool)),
        ("MagnifyWithWindow", _i32, (_p, RECT, _p, _f64, _f64, _f64)),
        ("GetRegionSize", _i32, (RECT,)),
        ("GetErrorText", _text, ()),
        ("SetFillValue", None, (_i32,)),
        ("PlaceLens", _bool, (RECT, _rect_out)),
    ),
    "IFlipVertical": _FLIP_METHODS,
    "IFlipHorizontal": _FLIP_METHODS,
    "IBicubicZoom": _ZOOM_METHODS,
}

INTERFACE_IDS = {
    "IZoom": IID_IZoom, "IRotate": IID_IRotate, "IWindowLevel": IID_IWindowLevel,
    "IMagnifier": IID_IMagnifier, "IFlipVertical": IID_IFlipVertical,
    "IFlipHorizontal": IID_IFlipHorizontal, "IBicubicZoom": IID_IBicubicZoom,
}

_QUERY_INTERFACE = METHOD_TYPE(HRESULT, _p, ctypes.POINTER(GUID), ctypes.POINTER(_p))
_RELEASE = METHOD_TYPE(ctypes.c_uint32, _p)
_CREATE_INSTANCE = METHOD_TYPE(HRESULT, _p, _p, ctypes.POINTER(GUID), ctypes.POINTER(_p))


def _method(pointer, slot, result, arguments):
    table = ctypes.cast(pointer, ctypes.POINTER(ctypes.POINTER(_p)))[0]
    return METHOD_TYPE(result, _p, *arguments)(table[slot])


def release(pointer):
    return _method(pointer, 2, ctypes.c_uint32, ())(pointer)


def query_interface(pointer, iid):
    """The interface iid of the object, one reference; (HRESULT, pointer or None)."""
    out = _p()
    hr = _method(pointer, 0, HRESULT, (ctypes.POINTER(GUID), ctypes.POINTER(_p)))(pointer, ctypes.byref(iid),
                                                                                 ctypes.byref(out))
    return hr, out.value


def create_instance(factory, iid):
    """IClassFactory::CreateInstance without aggregation; (HRESULT, pointer or None)."""
    out = _p()
    create = _method(factory, 3, HRESULT, (_p, ctypes.POINTER(GUID), ctypes.POINTER(_p)))
    hr = create(factory, None, ctypes.byref(iid), ctypes.byref(out))
    return hr, out.value


class InterfacePointer:
    """One reference to an interface; its methods as attributes, bound once so
    that a call costs one ctypes call."""

    def __init__(self, name, pointer):
        self.name = name
        self.pointer = pointer
        for slot, (method, result, arguments) in enumerate(INTERFACE_METHODS[name], start=3):
            function = _method(pointer, slot, result, arguments)
            setattr(self, method, functools.partial(function, pointer))

    def release(self):
        if self.pointer is not None:
            release(self.pointer)
            self.pointer = None
            # A released pointer must never be called again.
            for method, _, _ in INTERFACE_METHODS[self.name]:
                setattr(self, method, _released)


def _released(*arguments):
    raise ValueError("the object has been closed")


def hresult_text(hr):
    return "0x%08X" % (hr & 0xFFFFFFFF)
