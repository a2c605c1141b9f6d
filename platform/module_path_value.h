// The library's own file path on its way into the registry. It is read and
// written in the platform's own path characters (UTF-16 on Windows, the file
// system's bytes elsewhere), so that the stored value names the file exactly
// whatever its folder is called: no conversion to an 8-bit code page between.
#pragma once

#include "platform/com_platform.h"

namespace ZYP_image {

// Room for the path in characters, its NUL included; a longer path is refused, never cut.
constexpr DWORD kModulePathSize = 512;

#if defined(_WIN32)
using PathChar = wchar_t;
#else
using PathChar = char;
#endif

struct ModulePath {
    PathChar text[kModulePathSize];
    DWORD length;  // characters before the NUL
};

// The platform's module-name call in its own path characters.
DWORD ModuleFileName(HMODULE module, PathChar* buffer, DWORD size);

// The full path of module into *path. Returns what the platform's module-name
// call does: the length, 0 when the path cannot be had, kModulePathSize when it
// does not fit (path->text is then no path at all).
inline DWORD ReadModulePath(HMODULE module, ModulePath* path)
{
    const DWORD length = ModuleFileName(module, path->text, kModulePathSize);
    path->length = length < kModulePathSize ? length : 0;
    return length < kModulePathSize ? length : kModulePathSize;
}

// Writes path as the default value of key, a string value (REG_SZ) stored with
// its NUL. The platform's result: ERROR_SUCCESS or the reason it failed.
LONG SetDefaultValueToPath(HKEY key, const ModulePath& path);

}  // namespace ZYP_image
