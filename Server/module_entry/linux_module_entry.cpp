// Stands in for the loader's entry callback: the dynamic loader runs these when
// the library is mapped and unmapped.
#include <dlfcn.h>

#include "Server/module_state.h"
#include "Server/server_entry_points.h"

namespace {

// The library's own handle: the object that contains this function, looked up
// without loading anything. The extra reference that lookup takes is dropped at
// once; the handle stays valid for as long as the library is loaded.
void* OwnModuleHandle()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OwnModuleHandle), &info) == 0 || info.dli_fname == nullptr) return nullptr;
    void* handle = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle);
    return handle;
}

__attribute__((constructor)) void OnLibraryLoad()
{
    ZYP_image::DllEntryPoint(OwnModuleHandle(), DLL_PROCESS_ATTACH, nullptr);
}

__attribute__((destructor)) void OnLibraryUnload()
{
    ZYP_image::DllEntryPoint(ZYP_image::moduleHandle, DLL_PROCESS_DETACH, nullptr);
}

}  // namespace
