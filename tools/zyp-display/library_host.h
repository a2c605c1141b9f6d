// The library as a COM host sees it: a module found through the registry's
// InprocServer32 entry (or named on the command line), loaded at run time,
// and objects obtained only through DllGetClassObject, IClassFactory and
// QueryInterface.
#pragma once

#include <memory>
#include <string>

#include "ZYPDynamicOperations.h"
#include "source_image.h"

namespace zyp_display {

// Owns one reference to an interface.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : pointer_(other.pointer_) { other.pointer_ = nullptr; }
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        if (this != &other) {
            Reset();
            pointer_ = other.pointer_;
            other.pointer_ = nullptr;
        }
        return *this;
    }
    ~ComPtr() { Reset(); }

    void Reset()
    {
        if (pointer_ != nullptr) {
            pointer_->Release();
            pointer_ = nullptr;
        }
    }
    void** Out()
    {
        Reset();
        return reinterpret_cast<void**>(&pointer_);
    }
    T* operator->() const { return pointer_; }
    T* Get() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }

private:
    T* pointer_ = nullptr;
};

class LoadedLibrary;

// One component object of a pixel format and the seven interfaces it carries.
// Keeps the library loaded while it lives.
struct Component {
    std::shared_ptr<LoadedLibrary> library;
    ComPtr<ZYP_image::IZoom> zoom;
    ComPtr<ZYP_image::IRotate> rotate;
    ComPtr<ZYP_image::IWindowLevel> windowLevel;
    ComPtr<ZYP_image::IMagnifier> magnifier;
    ComPtr<ZYP_image::IFlipVertical> flipVertical;
    ComPtr<ZYP_image::IFlipHorizontal> flipHorizontal;
    ComPtr<ZYP_image::IBicubicZoom> bicubicZoom;
};

const CLSID& ClassIdOf(PixelFormat format);
// The 38-character registry form, e.g. "{3460C9A7-EB87-4AFE-94B8-653167077015}".
std::string ClassIdText(const CLSID& clsid);

// The InprocServer32 path registered for the class; throws ToolError
// (LibraryUnavailable) when the class is not registered.
std::string RegisteredServerPath(const CLSID& clsid);

class LoadedLibrary {
public:
    // Throws ToolError (LibraryUnavailable) when the module cannot be loaded or
    // lacks the entry points.
    static std::shared_ptr<LoadedLibrary> Open(const std::string& path);
    ~LoadedLibrary();
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    const std::string& Path() const { return path_; }

    // Throws ToolError (LibraryUnavailable) naming the call that failed.
    static Component CreateComponent(const std::shared_ptr<LoadedLibrary>& library, PixelFormat format);

private:
    using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, LPVOID*);
    using CanUnloadNowFn = HRESULT(STDAPICALLTYPE*)();

    LoadedLibrary() = default;

    std::string path_;
    void* handle_ = nullptr;
    GetClassObjectFn getClassObject_ = nullptr;
    CanUnloadNowFn canUnloadNow_ = nullptr;
};

}  // namespace zyp_display
