#include "files/file_names.h"

namespace zyp_display {

// The system takes names as bytes; UTF-8 ones and any others pass unchanged.
std::filesystem::path FilePath(const std::string& utf8)
{
    return std::filesystem::path(utf8);
}

std::string Utf8Name(const std::filesystem::path& path)
{
    return path.native();
}

}  // namespace zyp_display
