// The Linux host: the class's InprocServer32 path from the stand-in registry
// (or --library), the module loaded with dlopen, objects from its
// DllGetClassObject.
#include "library_host/library_host.h"

#include <algorithm>
#include <vector>

#include <dlfcn.h>

#include "platform/linux/system_services.h"

namespace zyp_display {

class LoadedLibrary {
public:
    // Throws ToolError (LibraryUnavailable) when the module cannot be loaded or
    // lacks the entry points.
    static std::shared_ptr<LoadedLibrary> Open(const std::string& path);
    ~LoadedLibrary();
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    GetClassObjectFn GetClassObject() const { return getClassObject_; }

private:
    LoadedLibrary() = default;

    void* handle_ = nullptr;
    GetClassObjectFn getClassObject_ = nullptr;
    CanUnloadNowFn canUnloadNow_ = nullptr;
};

namespace {

// The InprocServer32 path registered for the class.
std::string RegisteredServerPath(const CLSID& clsid)
{
    const std::string keyPath = "CLSID\\" + ClassIdText(clsid) + "\\InprocServer32";
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        LibraryUnavailable("class " + ClassIdText(clsid) +
                           " is not registered; register the library with zyp-regsvr or name it with --library PATH");
    }
    std::vector<unsigned char> data(4096);
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(data.size() - 1);
    const LONG status = RegQueryValueExA(key, nullptr, nullptr, &type, data.data(), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ || size == 0) {
        LibraryUnavailable("the registry entry " + keyPath + " holds no library path");
    }
    data[std::min<std::size_t>(size, data.size() - 1)] = 0;
    return std::string(reinterpret_cast<const char*>(data.data()));
}

}  // namespace

std::shared_ptr<LoadedLibrary> LoadedLibrary::Open(const std::string& path)
{
    // RTLD_LOCAL: the library's symbols stay its own, as a COM server's do.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        LibraryUnavailable("cannot load the library " + path + ": " + (reason ? reason : "unknown error"));
    }
    std::shared_ptr<LoadedLibrary> library(new LoadedLibrary());
    library->handle_ = handle;
    library->getClassObject_ = reinterpret_cast<GetClassObjectFn>(::dlsym(handle, "DllGetClassObject"));
    library->canUnloadNow_ = reinterpret_cast<CanUnloadNowFn>(::dlsym(handle, "DllCanUnloadNow"));
    if (library->getClassObject_ == nullptr || library->canUnloadNow_ == nullptr) {
        LibraryUnavailable(path + " is not a COM server library (no DllGetClassObject or DllCanUnloadNow)");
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

Component CreateComponent(PixelFormat format, const std::string& libraryPath)
{
    const std::string path = libraryPath.empty() ? RegisteredServerPath(ClassIdOf(format)) : libraryPath;
    Component component;
    component.library = LoadedLibrary::Open(path);

    ComPtr<IUnknown> object;
    CreateThroughClassObject(component.library->GetClassObject(), format, object);
    QueryInterfaces(object.Get(), format, component);
    return component;
}

}  // namespace zyp_display
