/*
 * Turns a pixel format into a working component by the COM route: the class ID leads to a registry
 * entry, the entry to a module path, and the loaded module's class factory to an object whose
 * interfaces are queried one by one. A failed step ends in Unavailable, which throws ToolError
 * with the LibraryUnavailable code. The module must outlive the interfaces taken from it, so a
 * Component shares ownership of its LoadedLibrary.
 */
#include "library_host.h"

#include <cstdio>
#include <vector>

#include <dlfcn.h>

#include "platform/linux/system_services.h"
#include "tool_error.h"

namespace zyp_display {
namespace {

std::string HexResult(HRESULT hr)
{
    char text[16];
    // HRESULT is signed, so the cast gives %X the unsigned value it expects: E_NOINTERFACE reads
    // 0x80004002.
    std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(hr));
    return text;
}

[[noreturn]] void Unavailable(const std::string& what)
{
    throw ToolError(ExitCode::LibraryUnavailable, what);
}

template <class T>
void Query(IUnknown* object, const IID& iid, ComPtr<T>& out, const char* name, PixelFormat format)
{
    const HRESULT hr = object->QueryInterface(iid, out.Out());
    // A success code with a null pointer counts as a failure too, so CreateComponent never returns
    // a component with an empty interface.
    if (FAILED(hr) || !out) {
        Unavailable(std::string("QueryInterface(") + name + ") on the " + FormatName(format) + " class failed (" +
                    HexResult(hr) + ")");
    }
}

}  // namespace

const CLSID& ClassIdOf(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Gray8: return ZYP_image::CLSID_ZYP8bit;
    case PixelFormat::Gray16: return ZYP_image::CLSID_ZYP16bit;
    case PixelFormat::Rgb24: return ZYP_image::CLSID_ZYP24bit;
    case PixelFormat::RgbPlanar: return ZYP_image::CLSID_ZYP8bitThreeChannels;
    }
    // Reached only by a value that no case names, which then gets the 8-bit class.
    return ZYP_image::CLSID_ZYP8bit;
}

std::string ClassIdText(const CLSID& id)
{
    // The text takes 38 characters and its terminator one more, so 40 bytes hold it.
    char text[40];
    std::snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(id.Data1), id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2],
                  id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
    return text;
}

std::string RegisteredServerPath(const CLSID& clsid)
{
    const std::string keyPath = "CLSID\\" + ClassIdText(clsid) + "\\InprocServer32";
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        Unavailable("class " + ClassIdText(clsid) +
                    " is not registered; register the library with zyp-regsvr or name it with --library PATH");
    }
    std::vector<unsigned char> data(4096);
    DWORD type = 0;
    // One byte is held back for a terminator, because a registry string may be stored without one.
    DWORD size = static_cast<DWORD>(data.size() - 1);
    const LONG status = RegQueryValueExA(key, nullptr, nullptr, &type, data.data(), &size);
    // Closed before the checks, since Unavailable throws and would leave the key open.
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ || size == 0) {
        Unavailable("the registry entry " + keyPath + " holds no library path");
    }
    // Ends the text whether or not the stored value counted its own terminator: 20 bytes without
    // one get a zero at data[20].
    data[std::min<std::size_t>(size, data.size() - 1)] = 0;
    return std::string(reinterpret_cast<const char*>(data.data()));
}

std::shared_ptr<LoadedLibrary> LoadedLibrary::Open(const std::string& path)
{
    // RTLD_LOCAL: the library's symbols stay its own, as a COM server's do.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        Unavailable("cannot load the library " + path + ": " + (reason ? reason : "unknown error"));
    }
    // From here the object owns the handle, so a throw over a missing entry point runs the
    // destructor, which deals with the module.
    std::shared_ptr<LoadedLibrary> library(new LoadedLibrary());
    library->path_ = path;
    library->handle_ = handle;
    library->getClassObject_ = reinterpret_cast<GetClassObjectFn>(::dlsym(handle, "DllGetClassObject"));
    library->canUnloadNow_ = reinterpret_cast<CanUnloadNowFn>(::dlsym(handle, "DllCanUnloadNow"));
    if (library->getClassObject_ == nullptr || library->canUnloadNow_ == nullptr) {
        Unavailable(path + " is not a COM server library (no DllGetClassObject or DllCanUnloadNow)");
    }
    return library;
}

LoadedLibrary::~LoadedLibrary()
{
    // As the COM runtime does: unload only when the server agrees.
    if (handle_ != nullptr && (canUnloadNow_ == nullptr || canUnloadNow_() == S_OK)) {
        ::dlclose(handle_);
    }
}

Component LoadedLibrary::CreateComponent(const std::shared_ptr<LoadedLibrary>& library, PixelFormat format)
{
    // Declared before factory and object, so on a throw those are released while component still
    // holds the library. Inside Component the library is the first member and is destroyed last,
    // after the Release calls that run the module's code.
    Component component;
    component.library = library;

    ComPtr<IClassFactory> factory;
    HRESULT hr = library->getClassObject_(ClassIdOf(format), IID_IClassFactory, factory.Out());
    if (FAILED(hr) || !factory) {
        Unavailable(std::string("DllGetClassObject for the ") + FormatName(format) + " class failed (" +
                    HexResult(hr) + ")");
    }
    ComPtr<IUnknown> object;
    hr = factory->CreateInstance(nullptr, IID_IUnknown, object.Out());
    if (FAILED(hr) || !object) {
        Unavailable(std::string("CreateInstance of the ") + FormatName(format) + " class failed (" + HexResult(hr) +
                    ")");
    }
    factory.Reset();

    // Each query adds a reference of its own, so the object lives on in component when the local
    // pointer is released at return.
    Query(object.Get(), ZYP_image::IID_IZoom, component.zoom, "IZoom", format);
    Query(object.Get(), ZYP_image::IID_IRotate, component.rotate, "IRotate", format);
    Query(object.Get(), ZYP_image::IID_IWindowLevel, component.windowLevel, "IWindowLevel", format);
    Query(object.Get(), ZYP_image::IID_IMagnifier, component.magnifier, "IMagnifier", format);
    Query(object.Get(), ZYP_image::IID_IFlipVertical, component.flipVertical, "IFlipVertical", format);
    Query(object.Get(), ZYP_image::IID_IFlipHorizontal, component.flipHorizontal, "IFlipHorizontal", format);
    Query(object.Get(), ZYP_image::IID_IBicubicZoom, component.bicubicZoom, "IBicubicZoom", format);
    return component;
}

}  // namespace zyp_display
