#include "files/output_file.h"

#include <windows.h>

#include "files/file_names.h"

namespace zyp_display {

unsigned long CurrentProcessId()
{
    return GetCurrentProcessId();
}

bool MoveIntoPlace(const std::string& from, const std::string& to, std::string* reason)
{
    // rename() does not replace an existing file on Windows; this does.
    if (!MoveFileExW(FilePath(from).c_str(), FilePath(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        *reason = "cannot move it into place, Windows error " + std::to_string(GetLastError());
        return false;
    }
    return true;
}

}  // namespace zyp_display
