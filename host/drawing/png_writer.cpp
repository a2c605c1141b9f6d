/*
 * Saves a raster as PNG through libpng in two steps: WriteTemporary writes the whole file beside
 * the target, then WritePng renames it over the target, or WriteNewPng links it to a name still
 * free. Both drop the temporary name if that last step fails. A failure other than a taken name
 * ends in ToolError.
 */
#include "drawing/png_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <png.h>
#include <unistd.h>

#include "tool_error.h"

namespace zyp_display {

namespace {

// The PNG under a temporary name beside path; returns that name.
std::string WriteTemporary(const std::string& path, const Raster& raster)
{
    png_image image;
    // libpng's simplified API expects fields that are not set, its opaque pointer among them, to
    // be zero.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(raster.width);
    image.height = static_cast<png_uint_32>(raster.height);
    image.format = raster.channels == 3 ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;

    // The same directory keeps the rename or link within one file system; the process id keeps two
    // processes writing the same path apart.
    const std::string temporary = path + ".partial-" + std::to_string(::getpid());
    const int ok = png_image_write_to_file(&image, temporary.c_str(), 0, raster.data.data(),
                                           raster.width * raster.channels, nullptr);
    if (!ok) {
        const std::string reason = image.message;
        std::remove(temporary.c_str());
        throw ToolError(ExitCode::OutputFailed, path + ": cannot write PNG (" + reason + ")");
    }
    return temporary;
}

}  // namespace

void WritePng(const std::string& path, const Raster& raster)
{
    const std::string temporary = WriteTemporary(path, raster);
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        // Read before std::remove, which may overwrite errno.
        const std::string reason = std::strerror(errno);
        std::remove(temporary.c_str());
        throw ToolError(ExitCode::OutputFailed, path + ": cannot write PNG (" + reason + ")");
    }
}

bool WriteNewPng(const std::string& path, const Raster& raster)
{
    const std::string temporary = WriteTemporary(path, raster);
    // A hard link is made only where no file is: the one step that cannot replace.
    const int linked = ::link(temporary.c_str(), path.c_str());
    const int error = errno;
    // After a successful link the data stays reachable through path, so the temporary name goes in
    // either case.
    std::remove(temporary.c_str());
    if (linked == 0) {
        return true;
    }
    if (error == EEXIST) {
        return false;
    }
    throw ToolError(ExitCode::OutputFailed, path + ": cannot write PNG (" + std::strerror(error) + ")");
}

}  // namespace zyp_display
