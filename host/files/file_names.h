// File names are UTF-8 throughout the host code, on every platform; FilePath
// gives the system's own form for the calls that open files: wide on
// Windows, where a narrow name would go through the ANSI code page and lose
// every character outside it.
#pragma once

#include <filesystem>
#include <string>

namespace zyp_display {

std::filesystem::path FilePath(const std::string& utf8);

}  // namespace zyp_display
