// PNG output: through libpng where the build has it (png_writer.cpp), else
// through our own uncompressed encoder (png_writer_windows.cpp).
#pragma once

#include <string>

#include "drawing/raster.h"

namespace zyp_display {

// Writes the raster as 8-bit grey or RGB. The file appears whole or not at
// all: it is written under a temporary name and renamed. Throws ToolError
// (OutputFailed).
void WritePng(const std::string& path, const Raster& raster);

// As WritePng, but never replaces a file: false (nothing written) when path
// exists, also when it appears while this writes.
bool WriteNewPng(const std::string& path, const Raster& raster);

}  // namespace zyp_display
