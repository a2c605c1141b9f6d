/*
 * Recognises a DICOMDIR by its file name alone; nothing is opened, so a folder of that name
 * matches too.
 */
#include "series/dicomdir.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "files/file_names.h"

namespace zyp_display {

bool IsDicomdirName(const std::string& path)
{
    std::string name = Utf8Name(FilePath(path).filename());
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    return name == "DICOMDIR";
}

}  // namespace zyp_display
