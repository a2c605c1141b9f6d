// One picture that shows every operation applied to the image, each tile
// labelled, so a person can see at a glance that each works.
#pragma once

#include <string>

#include "pipeline/display_pipeline.h"

namespace zyp_display {

// window: how the tiles other than the window tiles are windowed (the
// command line's choice, or the image's own default).
constexpr int kSheetTile = 256;

// Top-left corner of tile number index (0 first, row by row) on the sheet.
void ContactSheetTileOrigin(int index, int* x, int* y);

Raster BuildContactSheet(const Component& component, const SourceImage& image, const PipelineSettings& window,
                         const std::string& title);

}  // namespace zyp_display
