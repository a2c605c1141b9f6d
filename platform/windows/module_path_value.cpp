// The path in UTF-16 from end to end: the 8-bit calls would turn every character
// outside the ANSI code page into '?' and register a file that does not exist.
#include "platform/module_path_value.h"

namespace ZYP_image {

DWORD ModuleFileName(HMODULE module, PathChar* buffer, DWORD size) { return GetModuleFileNameW(module, buffer, size); }

LONG SetDefaultValueToPath(HKEY key, const ModulePath& path)
{
    const DWORD bytes = (path.length + 1) * static_cast<DWORD>(sizeof(wchar_t));
    return RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.text), bytes);
}

}  // namespace ZYP_image
