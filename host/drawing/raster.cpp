/*
 * Copies pixels into a Raster from a library buffer, a constant colour or another Raster.
 * Destination coordinates are worked out in 64 bits, so an offset plus a size cannot overflow, and
 * are clipped before a pixel is touched. DrawPicture also turns the bottom-up rows over and
 * gathers planar samples into interleaved ones.
 */
#include "drawing/raster.h"

#include <algorithm>

namespace zyp_display {

void DrawPicture(Raster& dst, const LibraryPicture& picture, std::int32_t left, std::int32_t top)
{
    // The visible part in dst coordinates, ends excluded. With left -3 and width 10 on a wide dst,
    // x runs from 0 to 6 and reads picture columns 3 to 9.
    const std::int64_t x0 = std::max<std::int64_t>(0, left);
    const std::int64_t y0 = std::max<std::int64_t>(0, top);
    const std::int64_t x1 = std::min<std::int64_t>(dst.width, std::int64_t{left} + picture.width);
    const std::int64_t y1 = std::min<std::int64_t>(dst.height, std::int64_t{top} + picture.height);
    const std::size_t plane = static_cast<std::size_t>(picture.width) * picture.height;
    const int channels = DisplayChannels(picture.format);
    for (std::int64_t y = y0; y < y1; ++y) {
        // Bottom row first: with height 4 and top -1, y 0 is the picture's second row from the
        // top, stored as row 2.
        const std::size_t row = static_cast<std::size_t>(picture.height - 1 - (y - top));
        for (std::int64_t x = x0; x < x1; ++x) {
            const std::size_t column = static_cast<std::size_t>(x - left);
            const std::size_t pixel = row * picture.width + column;
            unsigned char value[3];
            for (int k = 0; k < channels; ++k) {
                // In planar data, sample k of a pixel lies k whole planes further on; otherwise a
                // pixel's samples are adjacent.
                value[k] = picture.format == PixelFormat::RgbPlanar ? picture.bytes[k * plane + pixel]
                                                                    : picture.bytes[pixel * channels + k];
            }
            unsigned char* out = dst.At(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
            for (int k = 0; k < dst.channels; ++k) {
                // Grey repeats its one sample in each channel of dst; a grey dst takes just the
                // first sample of a colour picture.
                out[k] = value[channels == 1 ? 0 : std::min(k, channels - 1)];
            }
        }
    }
}

void FillRect(Raster& dst, std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height,
              const unsigned char value[3])
{
    const std::int64_t x0 = std::max<std::int64_t>(0, left);
    const std::int64_t y0 = std::max<std::int64_t>(0, top);
    const std::int64_t x1 = std::min<std::int64_t>(dst.width, std::int64_t{left} + width);
    const std::int64_t y1 = std::min<std::int64_t>(dst.height, std::int64_t{top} + height);
    for (std::int64_t y = y0; y < y1; ++y) {
        for (std::int64_t x = x0; x < x1; ++x) {
            unsigned char* out = dst.At(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
            for (int k = 0; k < dst.channels; ++k) {
                out[k] = value[k];
            }
        }
    }
}

void PasteRaster(Raster& dst, const Raster& src, std::int32_t left, std::int32_t top)
{
    for (std::int32_t y = 0; y < src.height; ++y) {
        const std::int64_t ty = std::int64_t{top} + y;
        if (ty < 0 || ty >= dst.height) {
            continue;
        }
        for (std::int32_t x = 0; x < src.width; ++x) {
            const std::int64_t tx = std::int64_t{left} + x;
            if (tx < 0 || tx >= dst.width) {
                continue;
            }
            const unsigned char* in = src.At(x, y);
            unsigned char* out = dst.At(static_cast<std::int32_t>(tx), static_cast<std::int32_t>(ty));
            for (int k = 0; k < dst.channels; ++k) {
                // The index stops at the last channel of src, so a grey src gives its sample 0 to
                // all three channels of an RGB dst.
                out[k] = in[std::min(k, src.channels - 1)];
            }
        }
    }
}

}  // namespace zyp_display
