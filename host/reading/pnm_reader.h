// Binary PGM (8- and 16-bit) and PPM (8 bits per channel) images.
#pragma once

#include <string>
#include <vector>

#include "reading/source_image.h"

namespace zyp_display {

// True when the bytes begin like a PNM file ("P" and a digit).
bool LooksLikePnm(const std::vector<unsigned char>& file);

// Decodes a whole file held in memory; throws ToolError (BadInput) with a
// message that names the problem.
SourceImage DecodePnm(const std::vector<unsigned char>& file, const std::string& name);

}  // namespace zyp_display
