// How every example obtains its objects. On Windows: through the COM runtime,
// from the DLL registered with regsvr32. On Linux: from the shared library named
// as the program's first argument, or else from the one that zyp-regsvr
// registered for the class in the registry file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "ZYPDynamicOperations.h"

#if defined(_WIN32)
#include <objbase.h>
#else
#include <dlfcn.h>
#include <strings.h>

#include <cstdlib>
#include <fstream>
#endif

namespace example {

class Host {
public:
    Host(int argc, char** argv);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // A new object of class clsid, asked for as interface iid. False, with the
    // reason printed, when there is none.
    template <class Interface>
    bool Create(const CLSID& clsid, const IID& iid, Interface** object)
    {
        const HRESULT hr = FAILED(status) ? status : CreateObject(clsid, iid, reinterpret_cast<void**>(object));
        if (FAILED(hr)) std::printf("no object: 0x%08lX\n", static_cast<unsigned long>(hr));
        return SUCCEEDED(hr);
    }

private:
    HRESULT CreateObject(const CLSID& clsid, const IID& iid, void** object);

    HRESULT status = S_OK;
#if !defined(_WIN32)
    static std::string RegisteredPath(const CLSID& clsid);

    std::string path;
    void* module = nullptr;
#endif
};

#if defined(_WIN32)

// The objects are apartment-threaded: this thread becomes a single-threaded apartment.
inline Host::Host(int, char**) : status(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}

inline Host::~Host()
{
    if (SUCCEEDED(status)) CoUninitialize();
}

inline HRESULT Host::CreateObject(const CLSID& clsid, const IID& iid, void** object)
{
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, object);
}

#else

inline Host::Host(int argc, char** argv)
{
    if (argc > 1) path = argv[1];
}

inline Host::~Host()
{
    // As the COM runtime does: unload only when the library agrees.
    using CanUnloadNow = HRESULT (*)();
    if (module != nullptr) {
        auto canUnload = reinterpret_cast<CanUnloadNow>(dlsym(module, "DllCanUnloadNow"));
        if (canUnload != nullptr && canUnload() == S_OK) dlclose(module);
    }
}

// DllGetClassObject, then CreateInstance on the class factory, as CoCreateInstance does.
inline HRESULT Host::CreateObject(const CLSID& clsid, const IID& iid, void** object)
{
    *object = nullptr;
    if (module == nullptr) {
        if (path.empty()) path = RegisteredPath(clsid);
        if (path.empty() || (module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) == nullptr) {
            return REGDB_E_CLASSNOTREG;
        }
    }
    using GetClassObject = HRESULT (*)(REFCLSID, REFIID, LPVOID*);
    auto getClassObject = reinterpret_cast<GetClassObject>(dlsym(module, "DllGetClassObject"));
    if (getClassObject == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
    IClassFactory* factory = nullptr;
    HRESULT hr = getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    hr = factory->CreateInstance(nullptr, iid, object);
    factory->Release();
    return hr;
}

// The default value of HKEY_CLASSES_ROOT\CLSID\{class}\InprocServer32 in the
// registry file; empty when the class is not registered.
inline std::string Host::RegisteredPath(const CLSID& c)
{
    std::string file;
    if (const char* named = std::getenv("ZYP_REGISTRY_FILE"); named != nullptr && *named != '\0') {
        file = named;
    } else if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0') {
        file = std::string(data) + "/ZYPDynamicOperations/registry.reg";
    } else if (const char* home = std::getenv("HOME"); home != nullptr) {
        file = std::string(home) + "/.local/share/ZYPDynamicOperations/registry.reg";
    }
    char key[96];
    std::snprintf(key, sizeof key,
                  "[HKEY_CLASSES_ROOT\\CLSID\\{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}\\InprocServer32]",
                  c.Data1, c.Data2, c.Data3, c.Data4[0], c.Data4[1], c.Data4[2], c.Data4[3], c.Data4[4], c.Data4[5],
                  c.Data4[6], c.Data4[7]);
    std::ifstream in(file);
    bool inKey = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] == '[') inKey = strcasecmp(line.c_str(), key) == 0;
        if (!inKey || line.rfind("@=\"", 0) != 0) continue;
        std::string value;  // a quoted text with \\ and \" escapes
        for (std::size_t i = 3; i < line.size() && line[i] != '"'; ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) ++i;
            value += line[i];
        }
        return value;
    }
    return {};
}

#endif

// FNV-1a over a buffer: one number to compare the bytes of a result by.
inline std::uint32_t Checksum(const unsigned char* bytes, std::size_t count)
{
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

}  // namespace example
