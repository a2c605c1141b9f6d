#include "drawing/png_writer.h"

#include <cstring>
#include <vector>

#include <png.h>

#include "files/output_file.h"
#include "tool_error.h"

namespace zyp_display {

namespace {

std::vector<unsigned char> EncodePng(const std::string& path, const Raster& raster)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(raster.width);
    image.height = static_cast<png_uint_32>(raster.height);
    image.format = raster.channels == 3 ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;

    // Encoded in memory, so the file is opened by our own code, which takes
    // any file name the platform has.
    const png_int_32 stride = raster.width * raster.channels;
    png_alloc_size_t size = 0;
    std::vector<unsigned char> png;
    bool ok = png_image_write_get_memory_size(image, size, 0, raster.data.data(), stride, nullptr) != 0;
    if (ok) {
        png.resize(size);
        ok = png_image_write_to_memory(&image, png.data(), &size, 0, raster.data.data(), stride, nullptr) != 0;
        png.resize(size);
    }
    if (!ok) {
        throw ToolError(ExitCode::OutputFailed, path + ": cannot write PNG (" + image.message + ")");
    }
    return png;
}

}  // namespace

void WritePng(const std::string& path, const Raster& raster)
{
    WriteWholeFile(path, EncodePng(path, raster), "PNG");
}

bool WriteNewPng(const std::string& path, const Raster& raster)
{
    return WriteNewFile(path, EncodePng(path, raster), "PNG");
}

}  // namespace zyp_display
