"""Finding and loading the library module, and creating objects through its
DllGetClassObject as the COM runtime would."""
import ctypes
import os
import pathlib
import sys
import threading

from . import _com
from ._errors import LibraryError

_MODULE_NAME = "libZYPDynamicOperations.so"


def registry_file():
    """The registry file that the library's registration writes on Linux."""
    named = os.environ.get("ZYP_REGISTRY_FILE")
    if named:
        return pathlib.Path(named)
    data = os.environ.get("XDG_DATA_HOME")
    if data:
        return pathlib.Path(data) / "ZYPDynamicOperations" / "registry.reg"
    home = os.environ.get("HOME")
    if home:
        return pathlib.Path(home) / ".local" / "share" / "ZYPDynamicOperations" / "registry.reg"
    return None


def _quoted_value(text):
    """A REGEDIT4 quoted text with backslash escapes, opening quote included."""
    value = []
    i = 1
    while i < len(text) and text[i] != '"':
        if text[i] == "\\" and i + 1 < len(text):
            i += 1
        value.append(text[i])
        i += 1
    return "".join(value)


def registered_path(clsid):
    """The InprocServer32 path registered for the class, or None."""
    if sys.platform == "win32":
        import winreg
        try:
            with winreg.OpenKey(winreg.HKEY_CLASSES_ROOT, "CLSID\\%s\\InprocServer32" % clsid) as key:
                return winreg.QueryValue(key, None) or None
        except OSError:
            return None
    path = registry_file()
    if path is None:
        return None
    try:
        lines = path.read_text(encoding="utf-8", errors="surrogateescape").splitlines()
    except OSError:
        return None
    wanted = ("[HKEY_CLASSES_ROOT\\CLSID\\%s\\InprocServer32]" % clsid).lower()
    in_key = False
    for line in lines:
        if line.startswith("["):
            in_key = line.strip().lower() == wanted
        elif in_key and line.startswith('@="'):
            return _quoted_value(line[2:]) or None
    return None


def installed_path():
    """The module of the installation this package belongs to, or None."""
    try:
        from ._installed import MODULE_FROM_PACKAGE
    except ImportError:
        return None
    path = (pathlib.Path(__file__).resolve().parent / MODULE_FROM_PACKAGE).resolve()
    return str(path) if path.is_file() else None


class Library:
    """One loaded module. ctypes never unloads a module, so it stays for the
    life of the process; objects come and go through its class factories."""

    def __init__(self, path):
        self.path = str(path)
        try:
            # RTLD_LOCAL: the module's symbols stay its own, as a COM server's do.
            if sys.platform == "win32":
                self._dll = ctypes.WinDLL(self.path)
            else:
                self._dll = ctypes.CDLL(self.path, mode=os.RTLD_NOW | os.RTLD_LOCAL)
            get_class_object = self._dll.DllGetClassObject
            can_unload = self._dll.DllCanUnloadNow
        except (OSError, AttributeError) as error:
            raise LibraryError("cannot load the library %s: %s" % (self.path, error)) from None
        get_class_object.restype = _com.HRESULT
        get_class_object.argtypes = (ctypes.POINTER(_com.GUID), ctypes.POINTER(_com.GUID),
                                     ctypes.POINTER(ctypes.c_void_p))
        can_unload.restype = _com.HRESULT
        can_unload.argtypes = ()
        self._get_class_object = get_class_object
        self.can_unload_now = can_unload

    def create(self, clsid, iid):
        """A new object of class clsid as interface iid: DllGetClassObject, then
        CreateInstance on the class factory."""
        factory = ctypes.c_void_p()
        hr = self._get_class_object(ctypes.byref(clsid), ctypes.byref(_com.IID_IClassFactory),
                                    ctypes.byref(factory))
        if hr < 0 or not factory.value:
            raise LibraryError("DllGetClassObject %s of %s failed: %s" % (clsid, self.path, _com.hresult_text(hr)))
        try:
            hr, pointer = _com.create_instance(factory.value, iid)
        finally:
            _com.release(factory.value)
        if hr < 0 or not pointer:
            raise LibraryError("CreateInstance of class %s failed: %s" % (clsid, _com.hresult_text(hr)))
        return pointer


_loaded = {}
_loaded_lock = threading.Lock()


def load(path=None, clsid=None):
    """The module at path; without one, the module registered for clsid, else
    the one installed with this package. A module is loaded once per path."""
    if path is None:
        path = (registered_path(clsid) if clsid is not None else None) or installed_path()
        if path is None:
            where = registry_file() if sys.platform != "win32" else "the registry"
            raise LibraryError("class %s is not registered in %s and no installed library was found; "
                               "register the library with zyp-regsvr or pass its path" % (clsid, where))
    path = os.fspath(path)
    # A bare file name is left to the loader's search, as dlopen does with it.
    key = os.path.abspath(path) if os.sep in path else path
    with _loaded_lock:
        library = _loaded.get(key)
        if library is None:
            library = _loaded[key] = Library(key)
    return library
