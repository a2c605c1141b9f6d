// DICOM images through DCMTK: monochrome 8/16-bit, signed or unsigned, with
// rescale and the file's first window; RGB 8-bit.
#pragma once

#include <string>

#include "source_image.h"

namespace zyp_display {

// frame is 1-based; 0 means "the only frame" (a multi-frame file is refused).
// Throws ToolError (BadInput) naming what is unsupported or broken.
SourceImage ReadDicom(const std::string& path, int frame);

}  // namespace zyp_display
