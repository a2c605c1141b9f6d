// The file of a loaded module. A module is named either by the handle dlopen
// returned or by any address inside it; the handle is matched against the
// loader's list by value, so a stray value is never followed.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include "platform/com_platform.h"

namespace {

// The loader's entry for handle, when handle is one of its modules.
const link_map* FindLoadedModule(HMODULE handle)
{
    void* self = dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD);
    if (self == nullptr) return nullptr;
    link_map* entry = nullptr;
    const bool listed = dlinfo(self, RTLD_DI_LINKMAP, &entry) == 0;
    dlclose(self);
    if (!listed) return nullptr;
    while (entry != nullptr && entry->l_prev != nullptr) entry = entry->l_prev;
    for (; entry != nullptr; entry = entry->l_next) {
        if (static_cast<const void*>(entry) == handle) return entry;
    }
    return nullptr;
}

bool ExecutablePath(std::string* path)
{
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer));
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof(buffer)) return false;
    path->assign(buffer, static_cast<std::size_t>(n));
    return true;
}

// The file mapped at address, as the kernel names it: absolute whatever folder
// the process is in now.
bool MappedFilePath(const void* address, std::string* path)
{
    std::FILE* maps = std::fopen("/proc/self/maps", "re");
    if (maps == nullptr) return false;
    const auto wanted = reinterpret_cast<std::uintptr_t>(address);
    char line[PATH_MAX + 256];
    bool found = false;
    while (!found && std::fgets(line, sizeof(line), maps) != nullptr) {
        unsigned long start = 0;
        unsigned long end = 0;
        int nameAt = 0;
        if (std::sscanf(line, "%lx-%lx %*s %*s %*s %*s %n", &start, &end, &nameAt) < 2 || nameAt == 0) continue;
        if (wanted < start || wanted >= end || line[nameAt] != '/') continue;
        std::string name(line + nameAt);
        while (!name.empty() && name.back() == '\n') name.pop_back();
        // A file replaced since it was loaded is marked so; it is no path to register.
        if (name.ends_with(" (deleted)")) break;
        *path = name;
        found = true;
    }
    std::fclose(maps);
    return found;
}

bool ModulePath(HMODULE handle, std::string* path)
{
    if (handle == nullptr) return ExecutablePath(path);
    const char* name = nullptr;
    const void* inside = nullptr;
    if (const link_map* module = FindLoadedModule(handle)) {
        name = module->l_name;
        inside = module->l_ld;
    } else {
        Dl_info info{};
        if (dladdr(handle, &info) == 0) return false;
        name = info.dli_fname;
        inside = handle;
    }
    // The main program's entry has no name of its own.
    if (name == nullptr || name[0] == '\0') return ExecutablePath(path);
    // An absolute name is the path the module was loaded by.
    if (name[0] == '/') {
        path->assign(name);
        return true;
    }
    // A relative one was relative to the folder of that moment, which may have changed since.
    return MappedFilePath(inside, path);
}

}  // namespace

extern "C" DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize)
{
    try {
        if (lpFilename == nullptr || nSize == 0) return 0;
        std::string path;
        if (!ModulePath(hModule, &path)) {
            lpFilename[0] = '\0';
            return 0;
        }
        if (path.size() >= nSize) {
            std::memcpy(lpFilename, path.data(), nSize - 1);
            lpFilename[nSize - 1] = '\0';
            return nSize;
        }
        std::memcpy(lpFilename, path.c_str(), path.size() + 1);
        return static_cast<DWORD>(path.size());
    } catch (...) {
        lpFilename[0] = '\0';
        return 0;
    }
}
