#include "reading/source_image.h"

namespace zyp_display {

int BytesPerSample(PixelFormat format)
{
    return format == PixelFormat::Gray16 ? 2 : 1;
}

int SamplesPerPixel(PixelFormat format)
{
    return (format == PixelFormat::Rgb24 || format == PixelFormat::RgbPlanar) ? 3 : 1;
}

int DisplayChannels(PixelFormat format)
{
    return SamplesPerPixel(format);
}

const char* FormatName(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Gray8: return "8bit";
    case PixelFormat::Gray16: return "16bit";
    case PixelFormat::Rgb24: return "24bit";
    case PixelFormat::RgbPlanar: return "8bitThreeChannels";
    }
    return "?";
}

std::int64_t SourceBytes(PixelFormat format, std::int32_t width, std::int32_t height)
{
    if (width <= 0 || height <= 0) {
        return 0;
    }
    const std::int64_t bytes = std::int64_t{width} * height * SamplesPerPixel(format) * BytesPerSample(format);
    // Every size the library takes is an int32.
    return bytes > INT32_MAX ? 0 : bytes;
}

}  // namespace zyp_display
