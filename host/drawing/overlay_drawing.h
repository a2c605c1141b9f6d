// Text and lines drawn over a picture, as viewers draw their overlays: each
// with a dark shadow beneath, so it reads on bright and dark pixels alike,
// clipped to the picture. What they say and where the lines go is the
// caller's (pipeline/view_annotations).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "drawing/raster.h"

namespace zyp_display {

struct OverlayTexts {
    // Lines of the top-left, top-right, bottom-left and bottom-right corners,
    // from the top.
    std::array<std::vector<std::string>, 4> corners;
    // Centred on the left, top, right and bottom edges.
    std::array<std::string, 4> edges;
};

// The font's scale on this picture: twice its size on a large one.
int OverlayScale(const Raster& picture);

// The characters a corner's line may take: half the width less room for the
// edge's text.
std::size_t CornerLineLimit(const Raster& picture);

void DrawOverlayTexts(Raster& picture, const OverlayTexts& texts);

// A line between two points of the picture (fractions kept, pixel (x, y)
// covering x..x+1), its ends marked, and the label beside the second end,
// kept on the picture. Ends far off the picture are fine: only its part on
// the picture is drawn.
void DrawMeasureLine(Raster& picture, double x0, double y0, double x1, double y1, const std::string& label);

}  // namespace zyp_display
