/*
 * Answers size questions about the pixel layouts and reads single pixels back out of a stored
 * image. The layout helpers feed SourceBytes, while PixelAt does its own addressing by format and
 * turns a stored sample into its real value.
 */
#include "reading/source_image.h"

#include <algorithm>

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

// Coordinates outside the image return false and leave *value untouched. The pixels vector must
// already hold the full width by height image, as its length is not checked here.
bool PixelAt(const SourceImage& image, std::int32_t column, std::int32_t row, PixelValue* value)
{
    if (column < 0 || row < 0 || column >= image.width || row >= image.height) {
        return false;
    }
    *value = PixelValue{};
    // The library's rows are bottom row first.
    const std::size_t pixel = static_cast<std::size_t>(image.height - 1 - row) * image.width + column;
    // Distance between colour planes in RgbPlanar: red fills the first plane, then green, then
    // blue. Rgb24 keeps the three bytes of a pixel together instead.
    const std::size_t plane = static_cast<std::size_t>(image.width) * image.height;
    switch (image.format) {
    case PixelFormat::Rgb24:
    case PixelFormat::RgbPlanar:
        value->colour = true;
        for (std::size_t k = 0; k < 3; ++k) {
            value->rgb[k] = image.format == PixelFormat::Rgb24 ? image.pixels[pixel * 3 + k] : image.pixels[k * plane + pixel];
        }
        return true;
    case PixelFormat::Gray8: value->stored = image.pixels[pixel]; break;
    case PixelFormat::Gray16: {
        // Bits above highBit are masked off before the sign is read. With highBit 11 and signed
        // samples, raw 4095 has bit 11 set and becomes 4095 - 4096 = -1; unsigned it stays 4095.
        const int bits = std::clamp(image.highBit + 1, 1, 16);
        const std::uint32_t mask = (1u << bits) - 1u;
        const std::uint32_t raw = (image.pixels[pixel * 2] | (std::uint32_t{image.pixels[pixel * 2 + 1]} << 8)) & mask;
        const bool negative = image.pixelRepresentation != 0 && (raw >> (bits - 1)) != 0;
        value->stored = static_cast<std::int32_t>(raw) - (negative ? static_cast<std::int32_t>(mask) + 1 : 0);
        break;
    }
    }
    value->real = value->stored * static_cast<double>(image.rescaleSlope) + image.rescaleIntercept;
    return true;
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
