// The path's bytes as the file system holds them (UTF-8 or not), unchanged.
#include "platform/module_path_value.h"

namespace ZYP_image {

DWORD ModuleFileName(HMODULE module, PathChar* buffer, DWORD size) { return GetModuleFileNameA(module, buffer, size); }

LONG SetDefaultValueToPath(HKEY key, const ModulePath& path)
{
    return RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.text), path.length + 1);
}

}  // namespace ZYP_image
