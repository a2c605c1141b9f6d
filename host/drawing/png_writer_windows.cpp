// PNG output of the Windows build, which has no libpng: our own uncompressed
// encoder, the file written under a temporary name and moved over the target.
#include "drawing/png_writer.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tool_error.h"
#include "drawing/uncompressed_png.h"

namespace zyp_display {
namespace {

[[noreturn]] void Failed(const std::string& path, const std::string& reason)
{
    throw ToolError(ExitCode::OutputFailed, path + ": cannot write PNG (" + reason + ")");
}


// Writes the PNG under a temporary name and moves it to path, replacing a
// file there or not; false when replace is off and path exists.
bool WriteAndMove(const std::string& path, const Raster& raster, bool replace)
{
    const std::vector<unsigned char> png = EncodeUncompressedPng(raster);

    const std::string temporary = path + ".partial-" + std::to_string(GetCurrentProcessId());
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        Failed(path, std::strerror(errno));
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::remove(temporary.c_str());
        Failed(path, std::strerror(written ? errno : writeError));
    }
    // rename() does not replace an existing file on Windows; this does when asked.
    const DWORD flags = (replace ? MOVEFILE_REPLACE_EXISTING : 0) | MOVEFILE_WRITE_THROUGH;
    if (!MoveFileExA(temporary.c_str(), path.c_str(), flags)) {
        const DWORD error = GetLastError();
        std::remove(temporary.c_str());
        if (!replace && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)) {
            return false;
        }
        Failed(path, "cannot move it into place, Windows error " + std::to_string(error));
    }
    return true;
}

}  // namespace

void WritePng(const std::string& path, const Raster& raster)
{
    WriteAndMove(path, raster, true);
}

bool WriteNewPng(const std::string& path, const Raster& raster)
{
    return WriteAndMove(path, raster, false);
}

}  // namespace zyp_display
