// One viewer session: the input's current frame, the library component of its
// pixel format, the pipeline that keeps its steps between pictures, and the
// picture of the whole window (image area and the overlay line below it).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pipeline/display_pipeline.h"
#include "reading/image_file.h"
#include "library_host/library_host.h"
#include "drawing/raster.h"
#include "reading/source_image.h"
#include "series/series_scan.h"
#include "series/slice_cache.h"
#include "viewer_state.h"

namespace zyp_view {

// Height of the status lines below the image area: two lines of the font at
// twice its size or four at its own size.
constexpr int kStatusHeight = 40;
// The shortest side of the image area a window opens with (when the screen has room).
constexpr std::int32_t kMinimumOpeningSide = 512;
// How much of the screen's work area the image area may take when it opens.
constexpr double kScreenShare = 0.85;

struct ViewerOptions;

// The image area a window opens with for an image of imageWidth x
// imageHeight on a screen whose work area is screenWidth x screenHeight (0
// when not known: 1024 x 768 is assumed): the image at its own size, shrunk
// to fit kScreenShare of the work area less the status lines, each side at
// least kMinimumOpeningSide unless the screen is smaller.
void OpeningCanvas(std::int32_t imageWidth, std::int32_t imageHeight, std::int32_t screenWidth,
                   std::int32_t screenHeight, std::int32_t* width, std::int32_t* height);

// Status items as the lines drawn for an image area this wide: at twice the
// font's size when two lines hold them, else at its size in up to four lines;
// what still does not fit is cut, the cut marked with "~". *scale says which.
std::vector<std::string> StatusLines(const std::vector<std::string>& items, std::int32_t width, int* scale);

class ViewSession {
public:
    // Reads the input (the phantom when empty) and obtains the component;
    // throws ToolError as zyp-display does.
    explicit ViewSession(const ViewerOptions& options);
    ~ViewSession();

    const zyp_display::SourceImage& image() const { return *image_; }
    // The image area a window opens with: --size, else OpeningCanvas.
    void InitialCanvas(std::int32_t screenWidth, std::int32_t screenHeight, std::int32_t* width,
                       std::int32_t* height) const;
    // Prepares the state for this session's image and frames.
    void Attach(ViewerState& state) const;

    // Shows state.series() and state.frame() (the slice of the series) when
    // they changed. A slice that cannot be read keeps the current one and
    // puts the state back; the message is shown on the status lines.
    void LoadFrame(ViewerState& state);

    // True while the inputs are still being read: the window calls Idle()
    // whenever no event waits.
    bool Busy() const;
    // Reads on in the inputs for a moment; what it found is put into the
    // state. Returns the changes for the window (kRedraw when the picture or
    // the progress it shows changed).
    unsigned Idle(ViewerState& state);
    // Files or folders dropped on the window: they replace the inputs once
    // an image is found in them, else the message says why not.
    void OpenDropped(const std::vector<std::string>& paths, ViewerState& state);

    // The window's picture for the state: RGB, the image area's width and its
    // height plus kStatusHeight. Feeds the window the library used back into
    // the state. A refusal by the library shows its message instead of the image.
    zyp_display::Raster Render(ViewerState& state);

    // Writes the image area of the last picture as zyp-view-N.png in the
    // current folder, N the first number whose file does not exist, never
    // replacing a file; returns the name and says so on the status lines.
    // A failure is said there instead (and the name is empty).
    std::string SaveShown();

    // One line describing the last picture: what ran, how long it took, and
    // the zyp-display options that draw its image area.
    const std::string& Report() const { return report_; }

private:
    // Reads the inputs until the first image; false when they hold none.
    bool StartScan(const std::vector<std::string>& inputs);
    // Shows slice `slice` of series `series` (0-based); false when it cannot be read.
    bool Show(int series, int slice);
    void Adopt(std::shared_ptr<const zyp_display::SourceImage> image);
    // Puts the series and slice shown into the state, after the scan found more.
    void Relocate(ViewerState& state);
    void ReadAhead(int direction);
    void SayProgress(bool final);
    // The series list at `left` of the window, the line of `current` marked.
    void DrawSeriesList(zyp_display::Raster& window, std::int32_t left, std::int32_t height, int current) const;

    std::vector<std::string> inputs_;
    // The inputs are one image file: its frames are its slices, --frame
    // reproduces them, and its errors are the reader's.
    bool oneFile_ = false;
    std::unique_ptr<zyp_display::SeriesScan> scan_;
    std::unique_ptr<zyp_display::SliceCache> cache_;
    std::uint64_t cacheBytes_ = zyp_display::kDefaultCacheBytes;
    std::uint64_t revision_ = 0;
    // What is shown, by key: the scan may still reorder the lists.
    std::string seriesKey_;
    zyp_display::SliceKey sliceKey_;
    int series_ = 0, slice_ = 0;
    std::chrono::steady_clock::time_point lastProgress_{};
    unsigned progressTicks_ = 0;
    std::string library_;
    int frameGiven_ = 0;
    std::int32_t sizeWidth_ = 0, sizeHeight_ = 0;
    std::shared_ptr<const zyp_display::SourceImage> image_;
    zyp_display::Component component_;
    std::unique_ptr<zyp_display::DisplayPipeline> pipeline_;
    std::string message_;
    std::string notice_;  // what the last save did
    std::string report_;
    zyp_display::Raster shown_;  // the last picture's image area
};

}  // namespace zyp_view
