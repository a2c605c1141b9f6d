// The library as a COM host sees it: a module found through the registry
// (or named on the command line), loaded at run time, and objects obtained
// only through the COM entry points and QueryInterface. The loading itself is
// per platform (library_host_<platform>.cpp).
#pragma once

#include <memory>
#include <string>

#include "ZYPDynamicOperations.h"
#include "reading/source_image.h"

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

// The loaded library as this platform's COM host holds it; defined per platform.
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

// The component of the format's class: from the library file at libraryPath
// when one is given, else from the library registered for the class, found as
// this platform's COM host finds it. Throws ToolError (LibraryUnavailable)
// naming the call that failed.
Component CreateComponent(PixelFormat format, const std::string& libraryPath);

// Shared by the platform hosts.
std::string HexResult(HRESULT hr);
[[noreturn]] void LibraryUnavailable(const std::string& what);
// Fills every interface of the component from object; throws as above.
void QueryInterfaces(IUnknown* object, PixelFormat format, Component& component);

using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, LPVOID*);
using CanUnloadNowFn = HRESULT(STDAPICALLTYPE*)();
// An object of the format's class from a loaded module's DllGetClassObject and
// its class factory; throws as above.
void CreateThroughClassObject(GetClassObjectFn getClassObject, PixelFormat format, ComPtr<IUnknown>& object);

}  // namespace zyp_display
