#include "series/dicomdir.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace zyp_display {

bool IsDicomdirName(const std::string& path)
{
    std::string name = std::filesystem::path(path).filename().string();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    return name == "DICOMDIR";
}

}  // namespace zyp_display
