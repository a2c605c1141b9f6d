// What the viewer shows, changed by input events, and the pipeline settings
// that show it. No window here: the platform windows turn their events into
// InputEvent and draw what the session renders for Settings().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pipeline/display_pipeline.h"
#include "pipeline/view_annotations.h"

namespace zyp_view {

enum class Key {
    None,
    Quit,
    ZoomIn,
    ZoomOut,
    RotateLeft,   // 90 degrees counter-clockwise
    RotateRight,  // 90 degrees clockwise
    FlipVertical,
    FlipHorizontal,
    AutoWindow,
    ImageWindow,
    PresetSoftTissue,
    PresetLung,
    PresetBone,
    PresetBrain,
    Interpolation,
    Lens,
    LensFactorDown,
    LensFactorUp,
    PanLeft,
    PanRight,
    PanUp,
    PanDown,
    FramePrevious,
    FrameNext,
    Reset,
    Overlays,
    Measure,
    ClearRuler,
    Cine,
    CineSlower,
    CineFaster,
    Invert,
    Save,
    SliceFirst,
    SliceLast,
    SeriesNext,
    SeriesPrevious,
    SeriesList,
};

// One key as the help lists it; character is what the key types (0 for keys
// that type nothing, which the platform maps itself).
struct KeyBinding {
    char character;
    Key key;
    const char* label;
    const char* meaning;
};
const std::vector<KeyBinding>& KeyBindings();
// The key a typed character stands for (upper and lower case alike), or Key::None.
Key KeyForCharacter(int character);

enum class Button { None, Left, Middle, Right };

struct InputEvent {
    // Tick: the cine timer of the window fired.
    enum class Kind { ButtonDown, ButtonUp, Motion, Wheel, KeyDown, Resize, Leave, Tick };
    Kind kind = Kind::Motion;
    std::int32_t x = 0, y = 0;  // image-area pixels; for Resize the new image-area size
    Button button = Button::None;
    int wheel = 0;  // notches, positive away from the user
    bool control = false;  // Ctrl held (Wheel): zoom also on a stack of slices
    Key key = Key::None;
};

// What an event asks of the window.
enum Change : unsigned {
    kNothing = 0u,
    kRedraw = 1u,
    kFrame = 2u,  // frame() changed: the session reads that frame
    kQuit = 4u,
    kExpose = 8u,  // the window needs its last picture again (the platform's own)
    kSave = 16u,   // save the image area as shown
    kCine = 32u,   // cine started, stopped or changed its rate: the window sets its timer again
    kSeries = 64u, // series() changed: the session shows that series
};

// Width of the series list at the right of the window while it is shown
// (Tab); the image area is what is left of the window.
constexpr std::int32_t kSeriesListWidth = 256;
// Height of a line of the list, one a series from the top.
constexpr std::int32_t kSeriesListLine = 12;

// A window preset in real units.
struct WindowPreset {
    Key key;
    const char* name;
    double center, width;
};
const std::vector<WindowPreset>& WindowPresets();

// Step sizes.
constexpr double kWheelZoomStep = 1.25;    // per wheel notch or zoom key
constexpr double kMaxZoom = 64.0;
constexpr int kPanKeyStep = 32;            // display pixels per arrow key
constexpr int kLensSide = 160;             // lens side on the display, pixels
constexpr double kWindowDragDivisor = 256.0;  // a drag of 256 pixels changes by the start width
constexpr std::int32_t kPanLimit = 65536;
// Cine rates, frames per second, that the rate keys step through.
constexpr double kCineRates[] = {1, 2, 3, 5, 8, 10, 12, 15, 20, 25, 30, 40, 50, 60};
constexpr double kDefaultCineRate = 10.0;


class ViewerState {
public:
    // The image area and the image shown in it; the view starts fitted.
    ViewerState(std::int32_t canvasWidth, std::int32_t canvasHeight, std::int32_t imageWidth, std::int32_t imageHeight);

    unsigned Apply(const InputEvent& event);
    // A new frame's image size; keeps the view unless the size changed.
    void SetImageSize(std::int32_t width, std::int32_t height);
    // The window the library used for the last picture, in real units: where a
    // window drag starts when none was given.
    void SetShownWindow(double center, double width);
    // Frames of the input, 0 when not known; frame() is 1-based.
    void SetFrames(int frame, int count);
    // The series of the input: series() is 1-based, count 0 before any is known.
    void SetSeries(int series, int count);
    // The input's own cine rate (frames per second), when it gives one.
    void SetCineRate(double framesPerSecond);

    zyp_display::PipelineSettings Settings() const;
    double Factor() const;
    int frame() const { return frame_; }
    int frameCount() const { return frameCount_; }
    int series() const { return series_; }
    int seriesCount() const { return seriesCount_; }
    bool seriesList() const { return seriesList_; }
    // The series list's width in the window now (0 while hidden).
    std::int32_t SeriesListWidth() const;
    std::int32_t canvasWidth() const { return canvasWidth_; }
    std::int32_t canvasHeight() const { return canvasHeight_; }
    // Display orientation in degrees counter-clockwise (0, 90, 180, 270) and
    // whether it is mirrored (left to right, after the turn).
    int DegreesCounterClockwise() const;
    bool Mirrored() const;
    double LensFactor() const;
    // The turn and flips in the terms of the user's own keys (see the help):
    // e.g. "TURN L 270 FLIP V" after r r r v; empty when upright.
    std::string OrientationText() const;

    bool overlays() const { return overlays_; }
    bool measuring() const { return measure_; }
    const zyp_display::Ruler& ruler() const { return ruler_; }
    bool inverted() const { return invert_; }
    bool playing() const { return playing_; }
    double cineRate() const { return cineRate_; }
    // The mouse's image-area pixel, when it is over the window.
    bool Cursor(std::int32_t* x, std::int32_t* y) const;

private:
    unsigned OnKey(Key key);
    unsigned StepFrame(int frame);
    void ZoomAbout(double factor, double x, double y);
    void Turn(const int matrix[4]);
    void ImagePoint(std::int32_t x, std::int32_t y, double* imageX, double* imageY) const;

    std::int32_t canvasWidth_, canvasHeight_;
    std::int32_t imageWidth_, imageHeight_;
    bool fitted_ = true;
    double factor_ = 1.0;
    std::int32_t panX_ = 0, panY_ = 0;
    // The image's orientation on the display as a matrix on display vectors
    // (x right, y down): row-major a b / c d.
    int orientation_[4] = {1, 0, 0, 1};
    zyp_display::PipelineSettings::Window window_ = zyp_display::PipelineSettings::Window::FromImage;
    double windowCenter_ = 0.0, windowWidth_ = 0.0;
    double shownCenter_ = 128.0, shownWidth_ = 256.0;
    bool bicubic_ = false;
    bool lens_ = false;
    int lensFactorIndex_ = 1;
    bool mouseInside_ = false;
    std::int32_t mouseX_ = 0, mouseY_ = 0;
    int frame_ = 1, frameCount_ = 0;
    int series_ = 1, seriesCount_ = 0;
    bool seriesList_ = false;
    std::int32_t outerWidth_ = 0;  // the window: the image area and the series list
    // The last turn key was t (clockwise), the last flip key h, and the last
    // orientation key a flip: how OrientationText says the net orientation.
    bool lastTurnRight_ = false, lastFlipHorizontal_ = false, flipLast_ = false;
    bool overlays_ = true;
    bool measure_ = false;
    zyp_display::Ruler ruler_;
    bool invert_ = false;
    bool playing_ = false;
    double cineRate_ = kDefaultCineRate;

    Button drag_ = Button::None;
    std::int32_t dragX_ = 0, dragY_ = 0;
    double dragCenter_ = 0.0, dragWidth_ = 0.0;
    std::int32_t dragPanX_ = 0, dragPanY_ = 0;
};

// The zyp-display options that draw the image area of this state.
std::string DisplayArguments(const zyp_display::PipelineSettings& settings, int frame, bool overlays,
                             const zyp_display::Ruler& ruler);

}  // namespace zyp_view
