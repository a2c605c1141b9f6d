/*
 * Keeps everything the user can change about the view and turns input events into new state. Apply
 * takes each event, passes keys to OnKey, and returns a set of flags telling the caller what to do
 * next: redraw, load another frame or series, save or quit. Settings then translates the state
 * into pipeline settings for drawing, and DisplayArguments writes such settings out as
 * command-line options. Zoom, pan, orientation and canvas size are shared by nearly all of this,
 * so Factor and Settings work them out afresh on each call instead of storing results. The caller
 * reports image size, frame and series position and the window in effect through the setters, and
 * later events build on those values.
 */
#include "viewer_state.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace zyp_view {
namespace {

using zyp_display::PipelineSettings;

// LensFactor indexes this table. The help line of the '[' key repeats the values as text, so a
// change here needs one there too.
const double kLensFactors[] = {1.5, 2.0, 3.0, 4.0, 6.0, 8.0};
constexpr int kLensFactorCount = sizeof(kLensFactors) / sizeof(kLensFactors[0]);

// Display orientations as matrices on display vectors (x right, y down).
constexpr int kTurnLeft[4] = {0, 1, -1, 0};   // what the library's 90 degree turn does
// Row by row, {a, b, c, d} takes (x, y) to (a*x + b*y, c*x + d*y). Here right, (1, 0), goes to (0,
// 1), which is down: a clockwise turn.
constexpr int kTurnRight[4] = {0, -1, 1, 0};  // its 270 degree turn
constexpr int kMirrorLeftRight[4] = {-1, 0, 0, 1};
constexpr int kMirrorTopBottom[4] = {1, 0, 0, -1};

void Multiply(const int a[4], const int b[4], int out[4])
{
    // The product is finished in a local array before it is copied, so out may be the same array
    // as a or b. Turn depends on that.
    const int r[4] = {a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3], a[2] * b[0] + a[3] * b[2],
                      a[2] * b[1] + a[3] * b[3]};
    std::copy(r, r + 4, out);
}

// The pipeline's form of an orientation: a turn of 0, 90 or 270 degrees,
// then the flips; a half turn is both flips.
struct PipelineOrientation {
    int rotate = 0;
    bool flipVertical = false, flipHorizontal = false;
};

// Searches for the flips and turn whose product is m. In flip x turn the turn acts first, as the
// pipeline applies them. Flips are tried from none upwards, so a plain quarter turn comes back
// without flips, and a half turn {-1, 0, 0, -1} as both flips with rotate 0. {0, 1, 1, 0} gives
// 270 and a horizontal flip.
PipelineOrientation Decompose(const int m[4])
{
    static const int kIdentity[4] = {1, 0, 0, 1};
    const int* turns[] = {kIdentity, kTurnLeft, kTurnRight};
    const int angles[] = {0, 90, 270};
    for (int flips = 0; flips < 4; ++flips) {
        const bool horizontal = (flips & 1) != 0;
        const bool vertical = (flips & 2) != 0;
        const int flip[4] = {horizontal ? -1 : 1, 0, 0, vertical ? -1 : 1};
        for (int t = 0; t < 3; ++t) {
            int product[4];
            Multiply(flip, turns[t], product);
            if (std::equal(product, product + 4, m)) {
                return {angles[t], vertical, horizontal};
            }
        }
    }
    // Quarter turns and mirrors combine to only eight matrices, and the loop finds each of them,
    // so this upright answer is for an m that is none of the eight.
    return {};
}

// The smallest zoom allowed. For a 512 x 256 image it is 16.5 / 256, about 0.064, which makes the
// shorter side 16.5 pixels, half a pixel above the limit. The inner max avoids dividing by zero
// for an empty image.
double MinimumFactor(std::int32_t width, std::int32_t height)
{
    // The library shows nothing below 16 x 16 pixels.
    return 16.5 / std::max<std::int32_t>(1, std::min(width, height));
}

// Seventeen significant digits bring a double back exactly when it is read again, at the price of
// output such as 0.10000000000000001 for 0.1.
std::string Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.17g", v);
    return text;
}

}  // namespace

// One table for the keyboard lookup and the help text, whose lines follow the row order. Character
// 0 marks keys that have no character and so cannot come from KeyForCharacter; a null label keeps
// a row out of the help.
const std::vector<KeyBinding>& KeyBindings()
{
    static const std::vector<KeyBinding> bindings = {
        {'+', Key::ZoomIn, "+ or =", "zoom in about the middle of the image area"},
        {'=', Key::ZoomIn, nullptr, nullptr},
        {'-', Key::ZoomOut, "-", "zoom out"},
        {'r', Key::RotateLeft, "r", "rotate 90 degrees counter-clockwise"},
        {'t', Key::RotateRight, "t", "rotate 90 degrees clockwise (270)"},
        {'v', Key::FlipVertical, "v", "flip top to bottom"},
        {'h', Key::FlipHorizontal, "h", "flip left to right"},
        {'a', Key::AutoWindow, "a", "automatic window (the image's range)"},
        {'0', Key::ImageWindow, "0", "the image's own window (automatic when it has none)"},
        {'1', Key::PresetSoftTissue, "1", "CT soft tissue window 40/400"},
        {'2', Key::PresetLung, "2", "CT lung window -600/1500"},
        {'3', Key::PresetBone, "3", "CT bone window 400/1800"},
        {'4', Key::PresetBrain, "4", "CT brain window 40/80"},
        {'b', Key::Interpolation, "b", "bilinear or bicubic zoom"},
        {'l', Key::Lens, "l", "magnifier lens on or off; it follows the mouse"},
        {'[', Key::LensFactorDown, "[ and ]", "lens magnification down and up (1.5, 2, 3, 4, 6, 8)"},
        {']', Key::LensFactorUp, nullptr, nullptr},
        {0, Key::PanLeft, "Left and Right", "pan by 32 pixels; with Shift, every arrow key pans"},
        {0, Key::FramePrevious, "Up or Page Up", "previous slice of the series (frame of a multi-frame file)"},
        {0, Key::FrameNext, "Down, Page Down", "next slice (frame); the wheel steps slices too"},
        {0, Key::SliceFirst, "Home and End", "first and last slice (frame)"},
        {0, Key::SliceLast, nullptr, nullptr},
        {'n', Key::SeriesNext, "n and p", "next and previous series"},
        {'p', Key::SeriesPrevious, nullptr, nullptr},
        {0, Key::SeriesList, "Tab", "series list on or off: number, modality, description and slices of each; "
                                    "a click on a line shows that series"},
        {0, Key::Reset, "Backspace", "back to the start: fitted, upright, the image's window"},
        {'o', Key::Overlays, "o", "overlays on or off: patient, study, series and slice text, window and zoom, "
                                  "orientation letters on the edges"},
        {'m', Key::Measure, "m", "measure mode on or off: left drag draws a ruler instead of windowing"},
        {0, Key::ClearRuler, "Delete", "clear the ruler"},
        {' ', Key::Cine, "Space", "cine: play or pause the frames, looping"},
        {',', Key::CineSlower, ", and .", "cine slower and faster (1 to 60 frames a second)"},
        {'.', Key::CineFaster, nullptr, nullptr},
        {'i', Key::Invert, "i", "invert the grey values"},
        {'s', Key::Save, "s", "save the image area as shown (overlays and ruler too) as zyp-view-N.png in the "
                              "current folder, N the first number not taken"},
        {'q', Key::Quit, "q or Escape", "quit"},
        {27, Key::Quit, nullptr, nullptr},
    };
    return bindings;
}

// Folds ASCII capitals first, so 'R' acts as 'r'. Values outside 0..127 bypass std::tolower, whose
// behaviour is undefined for negative values other than EOF and for values beyond unsigned char.
Key KeyForCharacter(int character)
{
    const int lower = character >= 0 && character < 128 ? std::tolower(character) : character;
    for (const KeyBinding& binding : KeyBindings()) {
        // Without the test for 0, character 0 would match the first row that has no character,
        // PanLeft.
        if (binding.character != 0 && binding.character == lower) {
            return binding.key;
        }
    }
    return Key::None;
}

// Centre and width of each window: 40/400, for instance, spans -160 to 240. OnKey finds the row by
// its key.
const std::vector<WindowPreset>& WindowPresets()
{
    static const std::vector<WindowPreset> presets = {
        {Key::PresetSoftTissue, "soft tissue", 40.0, 400.0},
        {Key::PresetLung, "lung", -600.0, 1500.0},
        {Key::PresetBone, "bone", 400.0, 1800.0},
        {Key::PresetBrain, "brain", 40.0, 80.0},
    };
    return presets;
}

// The outer width starts equal to the canvas width; a Resize event later separates the two when
// the series list takes its part.
ViewerState::ViewerState(std::int32_t canvasWidth, std::int32_t canvasHeight, std::int32_t imageWidth,
                         std::int32_t imageHeight)
    : canvasWidth_(canvasWidth), canvasHeight_(canvasHeight), imageWidth_(imageWidth), imageHeight_(imageHeight),
      outerWidth_(canvasWidth)
{
}

void ViewerState::SetImageSize(std::int32_t width, std::int32_t height)
{
    // Zoom and pan survive a step to a slice of the same size and start again only when the size
    // changes, since the old pan and factor belong to the old image.
    if (width != imageWidth_ || height != imageHeight_) {
        imageWidth_ = width;
        imageHeight_ = height;
        fitted_ = true;
        panX_ = panY_ = 0;
    }
}

// Records the window in effect for the picture shown. A windowing drag starts from it while no
// explicit window is set.
void ViewerState::SetShownWindow(double center, double width)
{
    shownCenter_ = center;
    shownWidth_ = width;
}

// Stores the position as given, without clamping. A count of 0 lifts the upper limit for the
// next-frame key in OnKey.
void ViewerState::SetFrames(int frame, int count)
{
    frame_ = frame;
    frameCount_ = count;
}

void ViewerState::SetSeries(int series, int count)
{
    series_ = series;
    seriesCount_ = count;
}

std::int32_t ViewerState::SeriesListWidth() const
{
    // The list gives way when the window is too narrow for it and an image.
    return seriesList_ && outerWidth_ >= kSeriesListWidth + 64 ? kSeriesListWidth : 0;
}

// Goes to a frame, clamped to the ends of the stack. The upper bound is at least 1 because
// std::clamp needs its bounds in order, so a count of 0 leads to frame 1. At an end the frame does
// not change and no redraw is asked for.
unsigned ViewerState::StepFrame(int frame)
{
    frame = std::clamp(frame, 1, std::max(1, frameCount_));
    if (frame == frame_) {
        return kNothing;
    }
    frame_ = frame;
    return kFrame | kRedraw;
}

void ViewerState::SetCineRate(double framesPerSecond)
{
    // Zero, negative, infinite and NaN rates leave the current one in place. The clamp takes its
    // limits from the ends of kCineRates, which must therefore stay in ascending order.
    if (framesPerSecond > 0.0 && std::isfinite(framesPerSecond)) {
        cineRate_ = std::clamp(framesPerSecond, kCineRates[0], kCineRates[std::size(kCineRates) - 1]);
    }
}

// The coordinates are written even when the result is false. False also covers a mouse over the
// series list, which lies right of the canvas.
bool ViewerState::Cursor(std::int32_t* x, std::int32_t* y) const
{
    *x = mouseX_;
    *y = mouseY_;
    return mouseInside_ && mouseX_ >= 0 && mouseY_ >= 0 && mouseX_ < canvasWidth_ && mouseY_ < canvasHeight_;
}

void ViewerState::ImagePoint(std::int32_t x, std::int32_t y, double* imageX, double* imageY) const
{
    // Adding 0.5 measures from the middle of the display pixel instead of its corner.
    zyp_display::DisplayToImage(Settings(), imageWidth_, imageHeight_, x + 0.5, y + 0.5, imageX, imageY);
}

std::string ViewerState::OrientationText() const
{
    // The net orientation as at most one turn and one flip: the flip that of
    // the last flip key, the turn counted in the direction of the last turn
    // key, and whichever kind of key came last said last.
    const bool mirrored = Mirrored();
    // A mirror undoes itself, so multiplying by it once more on the side where it was applied
    // leaves the bare turn.
    const int* flip = lastFlipHorizontal_ ? kMirrorLeftRight : kMirrorTopBottom;
    int turn[4];
    if (!mirrored) {
        std::copy(orientation_, orientation_ + 4, turn);
    } else if (flipLast_) {
        // Keys r then h give {0, -1, -1, 0}; the mirror from the left brings back kTurnLeft, and
        // the text reads "TURN L 90 FLIP H".
        Multiply(flip, orientation_, turn);  // orientation = flip x turn
    } else {
        // Keys h then r give {0, 1, 1, 0}; the mirror from the right brings back kTurnLeft, and
        // the text reads "FLIP H TURN L 90".
        Multiply(orientation_, flip, turn);  // orientation = turn x flip
    }
    // Counter-clockwise degrees of the turn matrix.
    const int left = turn[0] == 1 ? 0 : turn[0] == -1 ? 180 : turn[1] == 1 ? 90 : 270;
    std::string turnText;
    // A half turn is the same either way round, so it names no direction. Flipping both ways also
    // ends here, since two mirrors cancel to an unmirrored 180.
    if (left == 180) {
        turnText = "TURN 180";
    } else if (left != 0) {
        turnText = lastTurnRight_ ? "TURN R " + std::to_string(360 - left) : "TURN L " + std::to_string(left);
    }
    if (!mirrored) {
        return turnText;
    }
    const std::string flipText = lastFlipHorizontal_ ? "FLIP H" : "FLIP V";
    if (turnText.empty()) {
        return flipText;
    }
    return flipLast_ ? turnText + " " + flipText : flipText + " " + turnText;
}

// The zoom in use. While fitted it is computed from the present canvas and image, so a resize or a
// turn refits without further work; after a zoom it is the stored factor.
double ViewerState::Factor() const
{
    if (!fitted_) {
        return factor_;
    }
    // Fitted: the whole image, as turned, in the image area.
    const bool turned = orientation_[0] == 0;
    // A quarter turn swaps the sides. A 512 x 256 image in an 800 x 600 canvas fits at 800 / 512 =
    // 1.5625 upright, but at 600 / 512 = 1.171875 when turned.
    const double width = turned ? imageHeight_ : imageWidth_;
    const double height = turned ? imageWidth_ : imageHeight_;
    return std::max(MinimumFactor(imageWidth_, imageHeight_),
                    std::min(kMaxZoom, std::min(canvasWidth_ / width, canvasHeight_ / height)));
}

int ViewerState::DegreesCounterClockwise() const
{
    // The turn part of the orientation, mirror taken out first.
    int m[4];
    std::copy(orientation_, orientation_ + 4, m);
    // The mirror taken out is always the left-right one, so a top-bottom flip alone counts as 180
    // degrees plus a mirror, unlike in OrientationText, which follows the last flip key.
    if (Mirrored()) {
        Multiply(kMirrorLeftRight, orientation_, m);
    }
    if (m[0] == 1) {
        return 0;
    }
    if (m[0] == -1) {
        return 180;
    }
    return m[1] == 1 ? 90 : 270;
}

bool ViewerState::Mirrored() const
{
    // The determinant is 1 for a turn and -1 for a mirror, so its sign tells whether an odd number
    // of flips has been made.
    return orientation_[0] * orientation_[3] - orientation_[1] * orientation_[2] < 0;
}

double ViewerState::LensFactor() const
{
    return kLensFactors[lensFactorIndex_];
}

PipelineSettings ViewerState::Settings() const
{
    PipelineSettings s;
    s.window = window_;
    s.windowCenter = windowCenter_;
    s.windowWidth = windowWidth_;
    s.bicubic = bicubic_;
    s.factorGiven = true;
    s.factor = Factor();
    s.displayGiven = true;
    s.displayWidth = canvasWidth_;
    s.displayHeight = canvasHeight_;
    // The orientation matrix becomes the one turn and two flips the pipeline understands.
    const PipelineOrientation o = Decompose(orientation_);
    s.rotate = o.rotate;
    s.flipVertical = o.flipVertical;
    s.flipHorizontal = o.flipHorizontal;
    s.panX = panX_;
    s.panY = panY_;
    s.invert = invert_;
    // The lens needs a cursor position, so it disappears while the mouse is outside even though it
    // stays switched on.
    if (lens_ && mouseInside_) {
        double x = 0.0;
        double y = 0.0;
        // DisplayToImage works from s, so zoom, canvas, orientation and pan must be filled in
        // before this call.
        zyp_display::DisplayToImage(s, imageWidth_, imageHeight_, mouseX_ + 0.5, mouseY_ + 0.5, &x, &y);
        // A lens of kLensSide display pixels, but no larger than the image,
        // whose work buffer the library sizes by the lens's area; the factor
        // is at least 16.5 / the shorter side, so it still shows 16 pixels.
        const auto side = static_cast<std::int32_t>(std::min<double>(
            std::ceil(kLensSide / s.factor), std::max(imageWidth_, imageHeight_)));
        // Beyond the image edge the library slides the lens back onto it anyway.
        const auto centreX = static_cast<std::int32_t>(std::clamp(std::floor(x), -1.0, imageWidth_ + 0.0));
        const auto centreY = static_cast<std::int32_t>(std::clamp(std::floor(y), -1.0, imageHeight_ + 0.0));
        s.lens = true;
        // Halving drops the fraction and the right edge is counted from the left, so the size
        // stays exact for odd sides: side 75 about 200 gives 163 to 238.
        s.lensLeft = centreX - side / 2;
        s.lensTop = centreY - side / 2;
        s.lensRight = s.lensLeft + side;
        s.lensBottom = s.lensTop + side;
        s.lensFactor = LensFactor();
    }
    return s;
}

void ViewerState::ZoomAbout(double factor, double x, double y)
{
    // Must be read before factor_ and fitted_ change, because Factor depends on both.
    const double old = Factor();
    // Clamping before the pan is computed means a zoom at its limit gives a scale of 1 and leaves
    // the image where it is.
    factor = std::clamp(factor, MinimumFactor(imageWidth_, imageHeight_), kMaxZoom);
    // The image point under (x, y) stays there: the image centre's offset
    // from that point scales with the factor.
    const double dx = x - canvasWidth_ / 2 - panX_;
    const double dy = y - canvasHeight_ / 2 - panY_;
    const double scale = factor / old;
    // The clamp comes before the cast, as converting a double too large for 32 bits is undefined.
    const auto pan = [](double v) {
        return static_cast<std::int32_t>(std::clamp<double>(std::round(v), -kPanLimit, kPanLimit));
    };
    // On an 800 wide canvas without pan, zooming from 1 to 1.25 about x = 600 gives dx = 200 and a
    // pan of 600 - 400 - 250 = -50. The point now lies 250 right of a centre at 350, again at 600.
    panX_ = pan(x - canvasWidth_ / 2 - dx * scale);
    panY_ = pan(y - canvasHeight_ / 2 - dy * scale);
    factor_ = factor;
    fitted_ = false;
}

void ViewerState::Turn(const int matrix[4])
{
    // The new matrix goes on the left, so it acts on the picture as now seen: h mirrors left to
    // right on the screen, whatever turns came before.
    Multiply(matrix, orientation_, orientation_);
}

// Changes the state for one key. Cases that break end in a plain redraw; those that return have
// nothing to do or need other flags.
unsigned ViewerState::OnKey(Key key)
{
    switch (key) {
    case Key::None: return kNothing;
    case Key::Quit: return kQuit;
    // Starts from the factor in use, so the first zoom out of the fitted view continues from the
    // fitted size.
    case Key::ZoomIn: ZoomAbout(Factor() * kWheelZoomStep, canvasWidth_ / 2, canvasHeight_ / 2); break;
    case Key::ZoomOut: ZoomAbout(Factor() / kWheelZoomStep, canvasWidth_ / 2, canvasHeight_ / 2); break;
    case Key::RotateLeft:
    case Key::RotateRight:
        Turn(key == Key::RotateLeft ? kTurnLeft : kTurnRight);
        // These flags only choose the wording in OrientationText; the picture depends on
        // orientation_ alone.
        lastTurnRight_ = key == Key::RotateRight;
        flipLast_ = false;
        break;
    case Key::FlipVertical:
    case Key::FlipHorizontal:
        Turn(key == Key::FlipVertical ? kMirrorTopBottom : kMirrorLeftRight);
        lastFlipHorizontal_ = key == Key::FlipHorizontal;
        flipLast_ = true;
        break;
    case Key::Overlays: overlays_ = !overlays_; break;
    case Key::Measure: measure_ = !measure_; break;
    case Key::ClearRuler:
        if (!ruler_.shown) {
            return kNothing;
        }
        ruler_ = zyp_display::Ruler{};
        break;
    case Key::Cine:
        // Starting needs at least two frames, but pausing works even if the count has dropped
        // since.
        if (!playing_ && frameCount_ < 2) {
            return kNothing;
        }
        playing_ = !playing_;
        return kCine | kRedraw;
    case Key::CineSlower:
    case Key::CineFaster: {
        // The next rate of the table beyond the current one.
        double rate = cineRate_;
        // SetCineRate can leave a rate between two table entries. upper_bound finds the first
        // entry above it, and the entry before lower_bound is the last one below it, so either key
        // moves to the true neighbour. At the ends the rate stays and nothing is reported.
        if (key == Key::CineFaster) {
            const auto* next = std::upper_bound(std::begin(kCineRates), std::end(kCineRates), cineRate_);
            rate = next == std::end(kCineRates) ? cineRate_ : *next;
        } else {
            const auto* next = std::lower_bound(std::begin(kCineRates), std::end(kCineRates), cineRate_);
            rate = next == std::begin(kCineRates) ? cineRate_ : *(next - 1);
        }
        if (rate == cineRate_) {
            return kNothing;
        }
        cineRate_ = rate;
        return kCine | kRedraw;
    }
    case Key::Invert: invert_ = !invert_; break;
    case Key::Save: return kSave;
    case Key::AutoWindow: window_ = PipelineSettings::Window::Auto; break;
    case Key::ImageWindow: window_ = PipelineSettings::Window::FromImage; break;
    case Key::PresetSoftTissue:
    case Key::PresetLung:
    case Key::PresetBone:
    case Key::PresetBrain:
        for (const WindowPreset& preset : WindowPresets()) {
            if (preset.key == key) {
                window_ = PipelineSettings::Window::Given;
                windowCenter_ = preset.center;
                windowWidth_ = preset.width;
            }
        }
        break;
    case Key::Interpolation: bicubic_ = !bicubic_; break;
    case Key::Lens: lens_ = !lens_; break;
    case Key::LensFactorDown: lensFactorIndex_ = std::max(0, lensFactorIndex_ - 1); break;
    case Key::LensFactorUp: lensFactorIndex_ = std::min(kLensFactorCount - 1, lensFactorIndex_ + 1); break;
    case Key::PanLeft: panX_ = std::max(-kPanLimit, panX_ - kPanKeyStep); break;
    case Key::PanRight: panX_ = std::min(kPanLimit, panX_ + kPanKeyStep); break;
    case Key::PanUp: panY_ = std::max(-kPanLimit, panY_ - kPanKeyStep); break;
    case Key::PanDown: panY_ = std::min(kPanLimit, panY_ + kPanKeyStep); break;
    case Key::FramePrevious:
    case Key::FrameNext: {
        const int next = frame_ + (key == Key::FrameNext ? 1 : -1);
        // The next-frame key stops at the last frame only when the count is known, that is above
        // 0.
        if (next < 1 || (frameCount_ > 0 && next > frameCount_)) {
            return kNothing;
        }
        frame_ = next;
        return kFrame | kRedraw;
    }
    case Key::SliceFirst: return StepFrame(1);
    case Key::SliceLast: return StepFrame(frameCount_);
    case Key::SeriesNext:
    case Key::SeriesPrevious: {
        const int next = series_ + (key == Key::SeriesNext ? 1 : -1);
        // Series do not wrap round, and with a count of 0 both keys do nothing.
        if (next < 1 || next > seriesCount_) {
            return kNothing;
        }
        series_ = next;
        return kSeries | kRedraw;
    }
    case Key::SeriesList: {
        // The switch changes how the window is divided, so a Resize with the unchanged outer width
        // is applied to recompute the canvas. Using canvasWidth_ here would take off the list's
        // width twice. Its result is ignored because the list needs drawing in any case.
        seriesList_ = !seriesList_;
        InputEvent resize;
        resize.kind = InputEvent::Kind::Resize;
        resize.x = outerWidth_;
        resize.y = canvasHeight_;
        Apply(resize);
        return kRedraw;
    }
    case Key::Reset: {
        // Starts from a newly built state and copies back what must survive. Any member not copied
        // returns to its initial value, so a new one that should outlast a reset has to be added
        // here.
        ViewerState fresh(canvasWidth_, canvasHeight_, imageWidth_, imageHeight_);
        fresh.frame_ = frame_;
        fresh.frameCount_ = frameCount_;
        fresh.series_ = series_;
        fresh.seriesCount_ = seriesCount_;
        fresh.seriesList_ = seriesList_;
        // The constructor set this to the canvas width, which is too small while the series list
        // is open.
        fresh.outerWidth_ = outerWidth_;
        fresh.shownCenter_ = shownCenter_;
        fresh.shownWidth_ = shownWidth_;
        fresh.mouseInside_ = mouseInside_;
        fresh.mouseX_ = mouseX_;
        fresh.mouseY_ = mouseY_;
        // What the view shows stays; only where and how it is shown starts again.
        fresh.overlays_ = overlays_;
        fresh.measure_ = measure_;
        fresh.ruler_ = ruler_;
        fresh.playing_ = playing_;
        fresh.cineRate_ = cineRate_;
        *this = fresh;
        break;
    }
    }
    return kRedraw;
}

// The single entry point for input. The returned flags may be combined; kNothing means the picture
// on screen is still right.
unsigned ViewerState::Apply(const InputEvent& event)
{
    switch (event.kind) {
    case InputEvent::Kind::KeyDown: return OnKey(event.key);
    case InputEvent::Kind::Tick:
        if (!playing_ || frameCount_ < 2) {
            return kNothing;
        }
        // Counts from 1 and loops: with 10 frames, 3 gives 4 and 10 gives 1.
        frame_ = frame_ % frameCount_ + 1;
        return kFrame | kRedraw;
    case InputEvent::Kind::Resize: {
        // The event gives the window's width: the series list takes its part.
        outerWidth_ = event.x;
        // SeriesListWidth reads outerWidth_, so that is set first. At least one pixel remains,
        // which keeps the size from becoming zero or negative.
        const std::int32_t width = std::max<std::int32_t>(1, event.x - SeriesListWidth());
        if (width == canvasWidth_ && event.y == canvasHeight_) {
            return kNothing;
        }
        canvasWidth_ = width;
        canvasHeight_ = std::max<std::int32_t>(1, event.y);
        return kRedraw;
    }
    case InputEvent::Kind::Leave:
        mouseInside_ = false;
        // Only the lens follows the mouse, so without it the picture does not change.
        return lens_ ? kRedraw : kNothing;
    case InputEvent::Kind::ButtonDown:
        if (event.x >= canvasWidth_ && SeriesListWidth() > 0) {
            // A line of the series list: that series.
            const int line = event.y / kSeriesListLine;
            if (event.button != Button::Left || line < 0 || line >= seriesCount_ || line + 1 == series_) {
                return kNothing;
            }
            series_ = line + 1;
            return kSeries | kRedraw;
        }
        mouseInside_ = true;
        mouseX_ = event.x;
        mouseY_ = event.y;
        // A second button pressed during a drag is ignored; the first one keeps the drag until it
        // is released.
        if (drag_ != Button::None || event.button == Button::None) {
            return kNothing;
        }
        drag_ = event.button;
        dragX_ = event.x;
        dragY_ = event.y;
        if (drag_ == Button::Left && measure_) {
            // A new ruler from here; it shows once the mouse moves.
            ruler_ = zyp_display::Ruler{};
            ImagePoint(event.x, event.y, &ruler_.x0, &ruler_.y0);
            ruler_.x1 = ruler_.x0;
            ruler_.y1 = ruler_.y0;
            return kNothing;
        }
        // With an automatic or image window, windowCenter_ and windowWidth_ are not what is on
        // screen, so the drag starts from the window last reported and the first movement does not
        // jump.
        dragCenter_ = window_ == PipelineSettings::Window::Given ? windowCenter_ : shownCenter_;
        dragWidth_ = window_ == PipelineSettings::Window::Given ? windowWidth_ : shownWidth_;
        dragPanX_ = panX_;
        dragPanY_ = panY_;
        return kNothing;
    case InputEvent::Kind::ButtonUp:
        if (event.button == drag_) {
            drag_ = Button::None;
        }
        return kNothing;
    case InputEvent::Kind::Wheel:
        if (event.wheel == 0) {
            return kNothing;
        }
        if (frameCount_ > 1 && !event.control) {
            // A stack: the wheel turned towards the user goes on through it.
            return StepFrame(frame_ - event.wheel);
        }
        // Several notches in one event multiply: with a wheel of -2 the factor is divided by the
        // step twice.
        ZoomAbout(Factor() * std::pow(kWheelZoomStep, event.wheel), event.x, event.y);
        return kRedraw;
    case InputEvent::Kind::Motion: {
        // Compared before the stored position is overwritten. Coming back in counts as a move, so
        // the lens reappears even at the old position.
        const bool moved = !mouseInside_ || event.x != mouseX_ || event.y != mouseY_;
        mouseInside_ = true;
        mouseX_ = event.x;
        mouseY_ = event.y;
        // Distances run from where the drag began, not from the last event, so rounding does not
        // build up and returning to the start restores the old values.
        const std::int32_t dx = event.x - dragX_;
        const std::int32_t dy = event.y - dragY_;
        if (drag_ == Button::Left && measure_) {
            ImagePoint(event.x, event.y, &ruler_.x1, &ruler_.y1);
            ruler_.shown = true;
            return kRedraw;
        }
        if (drag_ == Button::Left) {
            // Right widens, down raises the centre; the step follows the
            // width the drag started from, so narrow and wide windows both
            // change at a useful rate, also where real units are small (a
            // dose in gray). The width stays at least one step.
            const double step = (dragWidth_ > 0.0 ? dragWidth_ : 1.0) / kWindowDragDivisor;
            window_ = PipelineSettings::Window::Given;
            windowCenter_ = dragCenter_ + dy * step;
            // With a divisor of 256 and a starting width of 400 the step is 1.5625: 64 pixels
            // right give 500, and 300 pixels left would fall below zero and give 1.5625 instead.
            windowWidth_ = std::max(step, dragWidth_ + dx * step);
            return kRedraw;
        }
        if (drag_ == Button::Middle || drag_ == Button::Right) {
            panX_ = std::clamp(dragPanX_ + dx, -kPanLimit, kPanLimit);
            panY_ = std::clamp(dragPanY_ + dy, -kPanLimit, kPanLimit);
            return kRedraw;
        }
        // Without a drag only the lens depends on the mouse, so other movement costs no redraw.
        return lens_ && moved ? kRedraw : kNothing;
    }
    }
    return kNothing;
}

// Writes the settings as options, leaving out those still at their default. A window taken from
// the image adds no option, nor does a frame of 0.
std::string DisplayArguments(const PipelineSettings& s, int frame, bool overlays, const zyp_display::Ruler& ruler)
{
    std::string text = "--display " + std::to_string(s.displayWidth) + "x" + std::to_string(s.displayHeight);
    // The interpolation chooses the option's name and the zoom factor is its value.
    text += (s.bicubic ? " --bicubic " : " --zoom ") + Number(s.factor);
    text += " --pan " + std::to_string(s.panX) + "," + std::to_string(s.panY);
    if (s.rotate != 0) {
        text += " --rotate " + std::to_string(s.rotate);
    }
    if (s.flipVertical || s.flipHorizontal) {
        // A half turn arrives from Decompose as both flips, so it is written "--flip vh" with no
        // --rotate.
        text += std::string(" --flip ") + (s.flipVertical ? "v" : "") + (s.flipHorizontal ? "h" : "");
    }
    if (s.window == PipelineSettings::Window::Given) {
        text += " --window " + Number(s.windowCenter) + "," + Number(s.windowWidth);
    } else if (s.window == PipelineSettings::Window::Auto) {
        text += " --auto-window";
    }
    if (s.lens) {
        text += " --lens " + std::to_string(s.lensLeft) + "," + std::to_string(s.lensTop) + "," +
                std::to_string(s.lensRight) + "," + std::to_string(s.lensBottom) + " --lens-factor " +
                Number(s.lensFactor);
    }
    if (s.invert) {
        text += " --invert";
    }
    if (overlays) {
        text += " --overlays";
    }
    if (ruler.shown) {
        text += " --ruler " + Number(ruler.x0) + "," + Number(ruler.y0) + "," + Number(ruler.x1) + "," +
                Number(ruler.y1);
    }
    if (frame > 0) {
        text += " --frame " + std::to_string(frame);
    }
    return text;
}

}  // namespace zyp_view
