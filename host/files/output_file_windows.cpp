/*
 * Supplies the Windows side of the whole-file writers: the process id for temporary names and the
 * final move. Names pass through FilePath to the wide call, so characters outside the ANSI code
 * page survive.
 */
#include "files/output_file.h"

#include <windows.h>

#include "files/file_names.h"

namespace zyp_display {

unsigned long CurrentProcessId()
{
    return GetCurrentProcessId();
}

MoveResult MoveIntoPlace(const std::string& from, const std::string& to, bool replace, std::string* reason)
{
    // rename() does not replace an existing file on Windows; this does when asked.
    const DWORD flags = (replace ? MOVEFILE_REPLACE_EXISTING : 0) | MOVEFILE_WRITE_THROUGH;
    // On failure the file stays under from, and the caller removes it.
    if (!MoveFileExW(FilePath(from).c_str(), FilePath(to).c_str(), flags)) {
        const DWORD error = GetLastError();
        // With replace set, these codes count as ordinary failures.
        if (!replace && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)) {
            return MoveResult::TargetExists;
        }
        *reason = "cannot move it into place, Windows error " + std::to_string(error);
        return MoveResult::Failed;
    }
    return MoveResult::Moved;
}

}  // namespace zyp_display
