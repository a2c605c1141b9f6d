// The host's own picture: rows top row first, 1 (grey) or 3 (RGB) interleaved
// channels. Library buffers (bottom row first, interleaved or planar) are
// drawn into it.
#pragma once

#include <cstdint>
#include <vector>

#include "reading/source_image.h"

namespace zyp_display {

struct Raster {
    std::int32_t width = 0;
    std::int32_t height = 0;
    int channels = 1;
    std::vector<unsigned char> data;

    Raster() = default;
    Raster(std::int32_t w, std::int32_t h, int c, unsigned char fill = 0)
        : width(w), height(h), channels(c), data(static_cast<std::size_t>(w) * h * c, fill)
    {
    }
    unsigned char* At(std::int32_t x, std::int32_t y)
    {
        return data.data() + (static_cast<std::size_t>(y) * width + x) * channels;
    }
    const unsigned char* At(std::int32_t x, std::int32_t y) const
    {
        return data.data() + (static_cast<std::size_t>(y) * width + x) * channels;
    }
};

// A displayed-byte buffer as the library produces it: one byte per pixel, or
// three interleaved (24bit) or three planes (8bitThreeChannels); bottom row first.
struct LibraryPicture {
    const unsigned char* bytes = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    PixelFormat format = PixelFormat::Gray8;
};

// Copies the picture into dst with its top-left corner at (left, top), clipped
// to dst. Grey pictures fill every channel of an RGB raster.
void DrawPicture(Raster& dst, const LibraryPicture& picture, std::int32_t left, std::int32_t top);

// Fills a rectangle, clipped; value is given per channel (grey uses value[0]).
void FillRect(Raster& dst, std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height,
              const unsigned char value[3]);

// Pastes src (same or fewer channels) at (left, top), clipped.
void PasteRaster(Raster& dst, const Raster& src, std::int32_t left, std::int32_t top);

}  // namespace zyp_display
