// The Windows host: the registered class through the system's COM runtime
// (CoCreateInstance), or with --library the named DLL loaded directly and its
// DllGetClassObject called, as a host that ships its own copy would.
#include "library_host/library_host.h"

#include <objbase.h>

#include <string>

namespace zyp_display {

class LoadedLibrary {
public:
    // Enters the COM runtime for this thread, and loads path when it is not empty.
    // Throws ToolError (LibraryUnavailable).
    static std::shared_ptr<LoadedLibrary> Open(const std::string& path);
    ~LoadedLibrary();
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    GetClassObjectFn GetClassObject() const { return getClassObject_; }

private:
    LoadedLibrary() = default;

    bool comEntered_ = false;
    HMODULE module_ = nullptr;
    GetClassObjectFn getClassObject_ = nullptr;
    CanUnloadNowFn canUnloadNow_ = nullptr;
};

namespace {

std::string SystemMessage(DWORD code)
{
    char* text = nullptr;
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length != 0 && text != nullptr ? std::string(text, length) : "error " + std::to_string(code);
    if (text != nullptr) {
        LocalFree(text);
    }
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' ||
                                message.back() == '.')) {
        message.pop_back();
    }
    return message;
}

template <class Fn>
Fn Entry(HMODULE module, const char* name)
{
    // Through void(*)(), the one function type the compiler lets any other be cast from quietly.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

std::shared_ptr<LoadedLibrary> LoadedLibrary::Open(const std::string& path)
{
    std::shared_ptr<LoadedLibrary> library(new LoadedLibrary());
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(hr)) {
        LibraryUnavailable("CoInitializeEx failed (" + HexResult(hr) + ")");
    }
    library->comEntered_ = true;
    if (path.empty()) {
        return library;
    }
    library->module_ = LoadLibraryA(path.c_str());
    if (library->module_ == nullptr) {
        LibraryUnavailable("cannot load the library " + path + ": " + SystemMessage(GetLastError()));
    }
    library->getClassObject_ = Entry<GetClassObjectFn>(library->module_, "DllGetClassObject");
    library->canUnloadNow_ = Entry<CanUnloadNowFn>(library->module_, "DllCanUnloadNow");
    if (library->getClassObject_ == nullptr || library->canUnloadNow_ == nullptr) {
        LibraryUnavailable(path + " is not a COM server library (no DllGetClassObject or DllCanUnloadNow)");
    }
    return library;
}

LoadedLibrary::~LoadedLibrary()
{
    // As the COM runtime does: unload only when the server agrees.
    if (module_ != nullptr && (canUnloadNow_ == nullptr || canUnloadNow_() == S_OK)) {
        FreeLibrary(module_);
    }
    if (comEntered_) {
        CoUninitialize();
    }
}

Component CreateComponent(PixelFormat format, const std::string& libraryPath)
{
    Component component;
    component.library = LoadedLibrary::Open(libraryPath);
    const CLSID& clsid = ClassIdOf(format);

    ComPtr<IUnknown> object;
    if (libraryPath.empty()) {
        const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.Out());
        if (hr == REGDB_E_CLASSNOTREG) {
            LibraryUnavailable("class " + ClassIdText(clsid) +
                               " is not registered; register the library with regsvr32 or name it with --library PATH");
        }
        if (FAILED(hr) || !object) {
            LibraryUnavailable(std::string("CoCreateInstance of the ") + FormatName(format) + " class failed (" +
                               HexResult(hr) + ")");
        }
    } else {
        CreateThroughClassObject(component.library->GetClassObject(), format, object);
    }
    QueryInterfaces(object.Get(), format, component);
    return component;
}

}  // namespace zyp_display
