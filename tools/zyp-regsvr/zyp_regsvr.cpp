// zyp-regsvr [-u] [-s] LIBRARY | zyp-regsvr --version
// Loads a COM server library and calls its DllRegisterServer (or, with -u,
// DllUnregisterServer), then says what happened unless -s is given.
// Exit status: 0 success, 1 wrong usage, 3 library not loadable, 4 entry point
// missing, 5 the entry point reported a failure.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <sys/stat.h>

#include "ZYPDynamicOperations.h"

namespace {

constexpr int kExitUsage = 1;
constexpr int kExitLoad = 3;
constexpr int kExitEntryPoint = 4;
constexpr int kExitFailed = 5;

struct ResultName {
    std::uint32_t value;
    const char* name;
};

constexpr ResultName kResultNames[] = {
    {0x00000000u, "S_OK"},
    {0x00000001u, "S_FALSE"},
    {0x8000FFFFu, "E_UNEXPECTED"},
    {0x80004001u, "E_NOTIMPL"},
    {0x80004002u, "E_NOINTERFACE"},
    {0x80004003u, "E_POINTER"},
    {0x80004005u, "E_FAIL"},
    {0x80070005u, "E_ACCESSDENIED"},
    {0x8007000Eu, "E_OUTOFMEMORY"},
    {0x80070057u, "E_INVALIDARG"},
    {0x80040154u, "REGDB_E_CLASSNOTREG"},
    {0x80040200u, "SELFREG_E_TYPELIB"},
    {0x80040201u, "SELFREG_E_CLASS"},
};

// Compares as unsigned because failure codes have the top bit set and are negative in a signed
// HRESULT. A code outside the table gets a general text, and main prints the number beside it.
const char* NameOf(HRESULT hr)
{
    const auto value = static_cast<std::uint32_t>(hr);
    for (const ResultName& entry : kResultNames) {
        if (entry.value == value) return entry.name;
    }
    return "unknown result";
}

void Usage(FILE* out)
{
    std::fputs("usage: zyp-regsvr [-u] [-s] LIBRARY\n"
               "       zyp-regsvr --version\n"
               "  Calls DllRegisterServer of LIBRARY, or DllUnregisterServer with -u.\n"
               "  -s  silent: report nothing, only the exit status tells\n",
               out);
}

// A bare file name means the file here, as the user sees it, not a search of the library path.
std::string LoadablePath(const char* argument)
{
    // dlopen searches the library path only for names without a slash, so an existing libx.so
    // becomes ./libx.so. If stat fails, the name goes through unchanged and the normal search
    // applies.
    struct stat info {};
    if (std::strchr(argument, '/') == nullptr && stat(argument, &info) == 0) return std::string("./") + argument;
    return argument;
}

}  // namespace

int main(int argc, char** argv)
{
    bool unregister = false;
    bool silent = false;
    const char* library = nullptr;
    // Set by "--", after which even an argument that starts with a dash is taken as the library.
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!optionsEnded && std::strcmp(arg, "--") == 0) {
            optionsEnded = true;
        } else if (!optionsEnded && (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0)) {
            // Help and version take effect as soon as they are met, so later arguments are not
            // checked.
            Usage(stdout);
            return 0;
        } else if (!optionsEnded && std::strcmp(arg, "--version") == 0) {
            std::puts("zyp-regsvr " ZYP_VERSION);
            return 0;
        } else if (!optionsEnded && arg[0] == '-' && arg[1] != '\0') {
            // Letters can be combined, so -us sets both flags. A lone "-" does not reach this loop
            // and counts as a library name.
            for (const char* c = arg + 1; *c != '\0'; ++c) {
                if (*c == 'u') {
                    unregister = true;
                } else if (*c == 's') {
                    silent = true;
                } else {
                    std::fprintf(stderr, "zyp-regsvr: unknown option -%c\n", *c);
                    Usage(stderr);
                    return kExitUsage;
                }
            }
        } else if (library == nullptr) {
            library = arg;
        } else {
            std::fputs("zyp-regsvr: only one library at a time\n", stderr);
            Usage(stderr);
            return kExitUsage;
        }
    }
    if (library == nullptr) {
        Usage(stderr);
        return kExitUsage;
    }

    const char* entryName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    // RTLD_NOW resolves the library's undefined functions here, so a missing one shows up as a
    // load failure and not in the middle of the registration call. RTLD_LOCAL keeps its symbols
    // from resolving references in libraries loaded later.
    void* handle = dlopen(LoadablePath(library).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        if (!silent) std::fprintf(stderr, "zyp-regsvr: cannot load %s: %s\n", library, dlerror());
        return kExitLoad;
    }
    using EntryPoint = HRESULT (*)();
    void* symbol = dlsym(handle, entryName);
    if (symbol == nullptr) {
        if (!silent) std::fprintf(stderr, "zyp-regsvr: %s has no entry point %s\n", library, entryName);
        dlclose(handle);
        return kExitEntryPoint;
    }
    // dlsym returns an object pointer, and C++ supports a cast from that to a function pointer
    // only conditionally. Copying the bits avoids the cast, and the assertion ensures that both
    // have the same size.
    EntryPoint entry = nullptr;
    static_assert(sizeof(entry) == sizeof(symbol));
    std::memcpy(&entry, &symbol, sizeof(entry));

    const HRESULT hr = entry();
    // SUCCEEDED tests only the sign, so S_FALSE is reported as a success and exits with 0.
    const bool succeeded = SUCCEEDED(hr);
    if (!silent) {
        std::fprintf(succeeded ? stdout : stderr, "%s in %s %s: %s (0x%08X)\n", entryName, library,
                     succeeded ? "succeeded" : "failed", NameOf(hr), static_cast<unsigned>(hr));
    }
    // The library must stay loaded until the entry point has returned. The result is a plain
    // number by now, so nothing printed above depends on the library's memory.
    dlclose(handle);
    return succeeded ? 0 : kExitFailed;
}
