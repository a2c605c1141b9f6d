/*
 * Builds the path through std::u8string, so the bytes are taken as UTF-8.
 */
#include "files/file_names.h"

namespace zyp_display {

std::filesystem::path FilePath(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace zyp_display
