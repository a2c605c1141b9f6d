// Reads an input file of any supported kind, told apart by its content.
#pragma once

#include <string>

#include "source_image.h"

namespace zyp_display {

// frame: 1-based DICOM frame, 0 when not given. Throws ToolError (BadInput).
SourceImage ReadImageFile(const std::string& path, int frame);

}  // namespace zyp_display
