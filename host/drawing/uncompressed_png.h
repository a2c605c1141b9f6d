// A PNG encoder that needs no compression library: 8-bit grey or RGB, every
// row unfiltered, the image data in zlib "stored" (uncompressed) deflate blocks.
#pragma once

#include <vector>

#include "drawing/raster.h"

namespace zyp_display {

// The whole PNG file. Throws ToolError (OutputFailed) for a raster PNG cannot
// hold (no pixels, not 1 or 3 channels, a buffer of another size).
std::vector<unsigned char> EncodeUncompressedPng(const Raster& raster);

}  // namespace zyp_display
