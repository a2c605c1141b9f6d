// What is drawn over the image area besides the image: the overlays (corner
// texts and the orientation letters on the edges) and a ruler, at the image
// places the pipeline's geometry gives.
#pragma once

#include <cstdint>
#include <string>

#include "drawing/raster.h"
#include "pipeline/display_pipeline.h"
#include "reading/source_image.h"

namespace zyp_display {

// A ruler's ends in image coordinates (pixel (c, r) covers c..c+1, r..r+1).
struct Ruler {
    bool shown = false;
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
};

}  // namespace zyp_display
