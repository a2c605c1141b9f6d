/*
 * Writes bytes to a temporary file beside the target, then has the platform's MoveIntoPlace give
 * it the final name. WriteWholeFile and WriteNewFile differ just in whether that move may replace
 * a file.
 */
#include "files/output_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "files/file_names.h"
#include "tool_error.h"

namespace zyp_display {

namespace {

bool WriteAndMove(const std::string& path, const std::vector<unsigned char>& bytes, const std::string& what,
                  bool replace)
{
    auto failed = [&](const std::string& reason) {
        throw ToolError(ExitCode::OutputFailed, path + ": cannot write " + what + " (" + reason + ")");
    };
    const std::string temporary = path + ".partial-" + std::to_string(CurrentProcessId());
    std::error_code ignored;
    {
        // Cleared so that an old error is not reported if opening fails without setting errno.
        errno = 0;
        std::ofstream out(FilePath(temporary), std::ios::binary | std::ios::trunc);
        if (!out) {
            failed(std::strerror(errno));
        }
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closed here rather than by the destructor, so that a failed flush shows in the check
        // below, and before the move, which Windows can refuse for an open file.
        out.close();
        if (!out) {
            // Saved first, as the removal may change errno. The removal's own error is ignored so
            // the write error is the one reported.
            const int error = errno;
            std::filesystem::remove(FilePath(temporary), ignored);
            failed(std::strerror(error));
        }
    }
    std::string reason;
    const MoveResult moved = MoveIntoPlace(temporary, path, replace, &reason);
    if (moved != MoveResult::Moved) {
        std::filesystem::remove(FilePath(temporary), ignored);
    }
    if (moved == MoveResult::Failed) {
        failed(reason);
    }
    return moved == MoveResult::Moved;
}

}  // namespace

void WriteWholeFile(const std::string& path, const std::vector<unsigned char>& bytes, const std::string& what)
{
    // The result can be dropped: with replace set, MoveIntoPlace reports either Moved or Failed,
    // and Failed throws.
    WriteAndMove(path, bytes, what, true);
}

bool WriteNewFile(const std::string& path, const std::vector<unsigned char>& bytes, const std::string& what)
{
    return WriteAndMove(path, bytes, what, false);
}

}  // namespace zyp_display
