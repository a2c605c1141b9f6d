// A host built against the installed package: loads the module from the path the
// package names and creates one object of each class through DllGetClassObject.
// Prints the module's path; exit status 0 when every step worked.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "ZYPDynamicOperations.h"

namespace {

using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, LPVOID*);
using CanUnloadNowFn = HRESULT (*)();

template <class Function>
Function Entry(void* library, const char* name)
{
    void* symbol = dlsym(library, name);
    Function function = nullptr;
    if (symbol != nullptr) std::memcpy(&function, &symbol, sizeof function);
    return function;
}

// One object of the class, asked for one of its interfaces, then released.
bool CreateOne(GetClassObjectFn getClassObject, const CLSID& clsid)
{
    void* out = nullptr;
    if (getClassObject(clsid, IID_IClassFactory, &out) != S_OK) return false;
    auto* factory = static_cast<IClassFactory*>(out);
    out = nullptr;
    const HRESULT created = factory->CreateInstance(nullptr, ZYP_image::IID_IZoom, &out);
    factory->Release();
    if (created != S_OK) return false;
    auto* zoom = static_cast<ZYP_image::IZoom*>(out);
    const bool initialized = zoom->Initialize(0, 0, 16, 16, 8, 8);
    zoom->Release();
    return initialized;
}

}  // namespace

int main()
{
    std::printf("%s\n", ZYP_MODULE_FILE);
    void* library = dlopen(ZYP_MODULE_FILE, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "cannot load the module: %s\n", dlerror());
        return 1;
    }
    auto getClassObject = Entry<GetClassObjectFn>(library, "DllGetClassObject");
    auto canUnloadNow = Entry<CanUnloadNowFn>(library, "DllCanUnloadNow");
    if (getClassObject == nullptr || canUnloadNow == nullptr) {
        std::fprintf(stderr, "the module lacks its entry points\n");
        return 1;
    }
    const struct {
        const char* name;
        const CLSID* clsid;
    } classes[] = {
        {"8bit", &ZYP_image::CLSID_ZYP8bit},
        {"16bit", &ZYP_image::CLSID_ZYP16bit},
        {"24bit", &ZYP_image::CLSID_ZYP24bit},
        {"8bitThreeChannels", &ZYP_image::CLSID_ZYP8bitThreeChannels},
    };
    int failures = 0;
    for (const auto& c : classes) {
        if (!CreateOne(getClassObject, *c.clsid)) {
            std::fprintf(stderr, "class %s: no object\n", c.name);
            ++failures;
        }
    }
    if (canUnloadNow() != S_OK) {
        std::fprintf(stderr, "DllCanUnloadNow refuses with every object released\n");
        ++failures;
    }
    dlclose(library);
    return failures == 0 ? 0 : 1;
}
