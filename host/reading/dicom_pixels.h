// DICOM samples of one decoded frame brought to a library class: monochrome
// of 1, 8, 16 or 32 bits, RGB of 8 or 16 bits, YBR_FULL and YBR_FULL_422,
// palette colour. Knows nothing of the file format or its codecs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reading/source_image.h"

namespace zyp_display {

// One frame's samples as the file's attributes describe them.
struct FrameLayout {
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    int samplesPerPixel = 1;
    std::string photometric = "MONOCHROME2";
    int bitsAllocated = 8;
    int bitsStored = 8;
    int highBit = 7;
    bool isSigned = false;
    bool planar = false;  // colour planes one after another, not interleaved
    double rescaleSlope = 1.0;
    double rescaleIntercept = 0.0;
};

// One colour's palette lookup table, as its descriptor and data give it.
struct PaletteTable {
    std::int32_t entries = 0;      // descriptor's first value, 0 already read as 65536
    std::int32_t firstMapped = 0;  // stored value that maps to the first entry
    int bits = 8;                  // 8 or 16 bits per entry
    std::vector<std::uint16_t> values;
};
struct Palette {
    PaletteTable red, green, blue;
};

// Throws ToolError (BadInput) when this layout cannot be shown, naming what
// is missing. "YBR_RCT" and "YBR_ICT" are accepted here as RGB: only a JPEG
// 2000 decoder, which undoes the component transform, hands them over.
void CheckFrameLayout(const FrameLayout& layout, const std::string& path);

// Samples one frame holds: rows x columns x samples, except YBR_FULL_422,
// which holds two luminance and two chrominance samples per pair of columns.
std::int64_t FrameSamples(const FrameLayout& layout);

// words: FrameSamples(layout) stored words in file order, top row first, each
// still as stored (High Bit and Bits Stored not yet applied). palette is
// needed for PALETTE COLOR only. The result has everything but windows,
// frame numbers and description filled in; conversions says what was done.
SourceImage ConvertFrame(const FrameLayout& layout, const std::vector<std::uint32_t>& words, const Palette* palette,
                         const std::string& path);

// A 16-bit sample (of bitsStored bits) brought to 8 bits:
// (v x 255 + max / 2) / max with max = 2^bits - 1, i.e. rounded to nearest.
std::uint8_t ScaleTo8Bits(std::uint32_t value, int bits);

// The full-range YCbCr of YBR_FULL to RGB:
// R = Y + 1.402 (Cr - 128), G = Y - 0.344136 (Cb - 128) - 0.714136 (Cr - 128),
// B = Y + 1.772 (Cb - 128), each rounded half up and clamped to 0..255.
void YbrFullToRgb(int y, int cb, int cr, std::uint8_t rgb[3]);

}  // namespace zyp_display
