// What is drawn over the image area besides the image: the overlays (corner
// texts and the orientation letters on the edges) and a ruler, at the image
// places the pipeline's geometry gives, so the viewer and zyp-display draw
// the same picture.
#pragma once

#include <array>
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

struct AnnotationSettings {
    bool overlays = false;
    Ruler ruler;
    // The slice of a series shown and the series' slices; 0: the image's
    // frame of its file, said as a frame.
    std::int32_t slice = 0, sliceCount = 0;
};

// Draws the overlays (when asked for) and the ruler (when shown) onto area,
// the pipeline's picture for settings of this image, whose report gave the
// window used.
void DrawAnnotations(Raster& area, const SourceImage& image, const PipelineSettings& settings,
                     const PipelineReport& report, const AnnotationSettings& annotations);

// The ruler's length: in mm by Pixel Spacing ("12.5 MM"), else by Imager
// Pixel Spacing, which measures at the detector ("12.5 MM AT DETECTOR"),
// else in image pixels ("40.2 PX").
std::string RulerLength(const SourceImage& image, const Ruler& ruler);

// The patient coordinates in mm (x towards the patient's left, y towards the
// back, z towards the head) of the centre of pixel (column, row); false when
// the image gives no position, orientation or pixel spacing.
bool PatientPoint(const SourceImage& image, std::int32_t column, std::int32_t row, std::array<double, 3>* point);

// The patient directions towards the display's left, top, right and bottom
// edges as letters (R/L, A/P, H/F; the strongest first, a second or third for
// an oblique image when its share is at least a quarter); all empty when the
// image gives no orientation.
std::array<std::string, 4> EdgeLetters(const SourceImage& image, const PipelineSettings& settings);

}  // namespace zyp_display
