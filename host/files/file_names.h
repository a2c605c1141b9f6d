// File names are UTF-8 throughout the host code, on every platform; FilePath
// gives the system's own form for the calls that open files, and Utf8Name
// takes a name the system gave back: wide on Windows, where a narrow name
// would go through the ANSI code page and lose every character outside it.
// On Linux both keep the bytes as they are.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zyp_display {

std::filesystem::path FilePath(const std::string& utf8);
std::string Utf8Name(const std::filesystem::path& path);

#ifdef _WIN32
// Between UTF-8 and the UTF-16 of the system's wide calls (command line,
// dropped files, environment). Text that is no valid UTF-16 or UTF-8 has
// U+FFFD in place of what cannot be converted; nullopt only when the system
// refuses the conversion.
std::optional<std::string> Utf8FromWide(std::wstring_view wide);
std::wstring WideFromUtf8(std::string_view utf8);
#endif

}  // namespace zyp_display
