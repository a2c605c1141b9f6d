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

    // Reads state.frame() when it changed. A frame that cannot be read keeps
    // the current one and puts the state back; the message is shown in the
    // overlay.
    void LoadFrame(ViewerState& state);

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
    void Open(int frame);

    // The input held open (none for the phantom), so frames are read without
    // reading the file again.
    std::unique_ptr<zyp_display::ImageFile> file_;
    std::string input_;
    std::string library_;
    int frameGiven_ = 0;
    std::int32_t sizeWidth_ = 0, sizeHeight_ = 0;
    std::unique_ptr<zyp_display::SourceImage> image_;
    zyp_display::Component component_;
    std::unique_ptr<zyp_display::DisplayPipeline> pipeline_;
    int frame_ = 1;
    std::string message_;
    std::string notice_;  // what the last save did
    std::string report_;
    zyp_display::Raster shown_;  // the last picture's image area
};

}  // namespace zyp_view
