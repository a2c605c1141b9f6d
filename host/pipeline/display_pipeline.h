// The display pipeline of a host: window level, zoom or bicubic zoom into a
// display rectangle, a magnifier lens, rotate and flip, every step a call into
// the library through the component's interfaces.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "library_host/library_host.h"
#include "drawing/raster.h"
#include "reading/source_image.h"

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
    bool flipVertical = false;    // top to bottom, after the turn
    bool flipHorizontal = false;  // left to right, after the turn; both: a half turn

    // Where the image's centre lies on the display, in display pixels right of
    // and below the display's centre, after the turn and the flips: a pan
    // moves the picture on the display whatever its orientation.
    std::int32_t panX = 0, panY = 0;

    bool lens = false;
    // Image pixels, top-left origin, right and bottom exclusive.
    std::int32_t lensLeft = 0, lensTop = 0, lensRight = 0, lensBottom = 0;
    double lensFactor = 2.0;

    // Displayed values inverted after windowing, on top of what the image
    // asks for itself (MONOCHROME1 is shown inverted already).
    bool invert = false;
};

// The steps of the pipeline, as PipelineReport::stages tells which ran.
enum PipelineStage : unsigned {
    kStageWindow = 1u,  // window level
    kStageZoom = 2u,    // zoom or bicubic zoom
    kStageLens = 4u,    // magnifier
    kStageOrient = 8u,  // rotate, flips and drawing onto the display
};

struct PipelineReport {
    std::string window;     // how the image was windowed
    // The window the library used, in real units (128/256 on the bytes when
    // the image was not windowed).
    double windowCenter = 128.0, windowWidth = 256.0;
    double factor = 1.0;    // zoom factor used
    // The image was smaller than the library's minimum and no zoom or
    // display was given: the factor brings its shorter side to it.
    bool zoomedUp = false;
    bool lensShown = false;
    // Where the lens picture landed on the output, after rotate and flip.
    std::int32_t lensX = 0, lensY = 0, lensWidth = 0, lensHeight = 0;
    unsigned stages = 0;    // PipelineStage bits of the steps this run computed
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

// The pipeline of one image that keeps each step's result and, on the next
// run, computes again only the steps whose inputs changed: moving the lens
// redoes the magnifier and what follows it, not the window level or the zoom.
// The component and the image must outlive it and stay unchanged.
class DisplayPipeline {
public:
    DisplayPipeline(const Component& component, const SourceImage& image);
    ~DisplayPipeline();
    DisplayPipeline(const DisplayPipeline&) = delete;
    DisplayPipeline& operator=(const DisplayPipeline&) = delete;

    // Throws ToolError: OperationRefused naming the operation and its error
    // text, Usage for settings that cannot give a picture.
    Raster Run(const PipelineSettings& settings, PipelineReport* report);

private:
    struct Cache;
    const Component& component_;
    const SourceImage& image_;
    std::unique_ptr<Cache> cache_;
};

// The image point (pixels from the image's top-left corner, fractions kept)
// that the display point (x, y) shows, for settings with the display and the
// factor given: the pipeline's geometry run backwards.
void DisplayToImage(const PipelineSettings& settings, std::int32_t imageWidth, std::int32_t imageHeight, double x,
                    double y, double* imageX, double* imageY);

// The display point (fractions kept) that shows the image point (x, y): the
// inverse of DisplayToImage, for drawing on the picture at image places.
void ImageToDisplay(const PipelineSettings& settings, std::int32_t imageWidth, std::int32_t imageHeight, double x,
                    double y, double* displayX, double* displayY);

// One run of a fresh pipeline; throws as DisplayPipeline::Run.
Raster RunPipeline(const Component& component, const SourceImage& image, const PipelineSettings& settings,
                   PipelineReport* report);

}  // namespace zyp_display
