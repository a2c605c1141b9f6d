// The display pipeline of a host: window level, zoom or bicubic zoom into a
// display rectangle, a magnifier lens, rotate and flip, every step a call into
// the library through the component's interfaces.
#pragma once

#include <cstdint>
#include <string>

#include "library_host.h"
#include "raster.h"
#include "source_image.h"

namespace zyp_display {

struct PipelineSettings {
    enum class Window { FromImage, Given, Auto };
    Window window = Window::FromImage;
    double windowCenter = 0.0;  // real (rescaled) units
    double windowWidth = 0.0;

    bool bicubic = false;
    bool factorGiven = false;
    double factor = 1.0;

    bool displayGiven = false;
    std::int32_t displayWidth = 0;
    std::int32_t displayHeight = 0;

    int rotate = 0;  // 0, 90 or 270
    char flip = 0;   // 0, 'v' or 'h'

    bool lens = false;
    // Image pixels, top-left origin, right and bottom exclusive.
    std::int32_t lensLeft = 0, lensTop = 0, lensRight = 0, lensBottom = 0;
    double lensFactor = 2.0;
};

struct PipelineReport {
    std::string window;     // how the image was windowed
    double factor = 1.0;    // zoom factor used
    // The image was smaller than the library's minimum and no zoom or
    // display was given: the factor brings its shorter side to it.
    bool zoomedUp = false;
    bool lensShown = false;
    // Where the lens picture landed on the output, before rotate and flip.
    std::int32_t lensX = 0, lensY = 0, lensWidth = 0, lensHeight = 0;
};

// Largest display side accepted, so a picture always fits in memory.
constexpr std::int32_t kMaxDisplaySide = 16384;
// The library shows nothing with a side below this.
constexpr std::int32_t kMinLibrarySide = 16;

// The default zoom: 1, or for an image smaller than the library's minimum
// the factor that brings its shorter side to it.
double DefaultFactor(std::int32_t width, std::int32_t height);

// width x factor + 0.5 truncated, as the library sizes a zoomed image;
// -1 when the result leaves 0..kMaxDisplaySide.
std::int32_t ZoomedSize(std::int32_t size, double factor);

// Throws ToolError: OperationRefused naming the operation and its error text,
// Usage for settings that cannot give a picture.
Raster RunPipeline(const Component& component, const SourceImage& image, const PipelineSettings& settings,
                   PipelineReport* report);

}  // namespace zyp_display
