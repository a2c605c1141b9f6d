// Input events to viewer state to pipeline settings, without a window.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "pipeline/display_pipeline.h"
#include "library_host/library_host.h"
#include "reading/phantom.h"
#include "tool_error.h"
#include "viewer_options.h"
#include "viewer_state.h"

namespace {

using zyp_display::PipelineSettings;
using zyp_view::Button;
using zyp_view::InputEvent;
using zyp_view::Key;
using zyp_view::ViewerState;

InputEvent KeyEvent(Key key)
{
    InputEvent e;
    e.kind = InputEvent::Kind::KeyDown;
    e.key = key;
    return e;
}

// Builds the pointer events and the Resize ones too: for a Resize, x and y carry the new canvas
// size, so Mouse(Resize, 600, 550) means a canvas of 600 x 550. The button stays None unless
// passed, which is what a Motion sends.
InputEvent Mouse(InputEvent::Kind kind, int x, int y, Button button = Button::None, int wheel = 0)
{
    InputEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.button = button;
    e.wheel = wheel;
    return e;
}

// Goes through KeyForCharacter, so a test that types also covers the character table. Keys without
// a character here, such as FrameNext or Reset, are sent with KeyEvent instead.
void Type(ViewerState& state, const std::string& keys)
{
    for (char c : keys) {
        state.Apply(KeyEvent(zyp_view::KeyForCharacter(c)));
    }
}

// Sends a whole press, move and release. The two Motion events name no button, so the state has to
// remember which one went down. The stop halfway catches a drag that adds up wrongly over several
// moves; since it is an integer midpoint, it may lie half a pixel off the line.
void Drag(ViewerState& state, Button button, int x0, int y0, int x1, int y1)
{
    state.Apply(Mouse(InputEvent::Kind::ButtonDown, x0, y0, button));
    state.Apply(Mouse(InputEvent::Kind::Motion, (x0 + x1) / 2, (y0 + y1) / 2));
    state.Apply(Mouse(InputEvent::Kind::Motion, x1, y1));
    state.Apply(Mouse(InputEvent::Kind::ButtonUp, x1, y1, button));
}

// The first three results are what the pipeline is told, the last two what the status needs. Both
// describe the same view: degrees is the net counter-clockwise turn, done first, and mirrored a
// left-right flip after it.
struct OrientationCase {
    const char* keys;
    int rotate;
    bool flipVertical, flipHorizontal;
    int degrees;
    bool mirrored;
};

// A half turn reaches the pipeline as both flips with rotate 0, never as rotate 180. The order of
// keys counts: "rh" is a turn of 90 and then a mirror, while "hr" equals a turn of 270 and then a
// mirror. A vertical flip is a mirror after a half turn, hence 180 and true for "v".
const OrientationCase kOrientationCases[] = {
    {"", 0, false, false, 0, false},       {"r", 90, false, false, 90, false},
    {"t", 270, false, false, 270, false},  {"rr", 0, true, true, 180, false},
    {"rrrr", 0, false, false, 0, false},   {"rt", 0, false, false, 0, false},
    {"ttt", 90, false, false, 90, false},  {"hh", 0, false, false, 0, false},
    {"h", 0, false, true, 0, true},        {"v", 0, true, false, 180, true},
    {"hv", 0, true, true, 180, false},     {"rh", 90, false, true, 90, true},
    {"tv", 90, false, true, 90, true},     {"hr", 270, false, true, 270, true},
};

class OrientationKeys : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(OrientationKeys, ComposeOnTheDisplayAndReachThePipelineAsATurnAndFlips)
{
    const OrientationCase& c = GetParam();
    ViewerState state(400, 300, 512, 512);
    Type(state, c.keys);
    const PipelineSettings s = state.Settings();
    EXPECT_EQ(s.rotate, c.rotate);
    EXPECT_EQ(s.flipVertical, c.flipVertical);
    EXPECT_EQ(s.flipHorizontal, c.flipHorizontal);
    EXPECT_EQ(state.DegreesCounterClockwise(), c.degrees);
    EXPECT_EQ(state.Mirrored(), c.mirrored);
}

// The test library wants a name that is not empty, is unique in the suite and has only letters,
// digits and underscores. The key strings serve as they are, except the empty one, so a new row
// needs a sequence not yet in the table.
INSTANTIATE_TEST_SUITE_P(Sequences, OrientationKeys, ::testing::ValuesIn(kOrientationCases),
                         [](const auto& info) {
                             const std::string keys = info.param.keys;
                             return keys.empty() ? std::string("None") : keys;
                         });

// The eight distinct views that quarter turns and flips can make, one key sequence for each: four
// turns, plain and mirrored. Shared by the wheel test and the lens test.
const char* const kOrientationKeys[] = {"", "r", "t", "rr", "h", "v", "rh", "th"};

TEST(ViewerState, TheWheelKeepsTheImagePointUnderTheCursor)
{
    for (const char* keys : kOrientationKeys) {
        for (int notches : {1, 3, -2}) {
            SCOPED_TRACE(std::string(keys) + " " + std::to_string(notches));
            ViewerState state(400, 300, 512, 400);
            Type(state, keys);
            const PipelineSettings before = state.Settings();
            double x0 = 0, y0 = 0;
            // The event at pixel (90, 200) stands for that pixel's centre, hence the added halves.
            // The same display place is mapped back before and after the zoom, and the two image
            // points are compared.
            zyp_display::DisplayToImage(before, 512, 400, 90.5, 200.5, &x0, &y0);
            EXPECT_EQ(state.Apply(Mouse(InputEvent::Kind::Wheel, 90, 200, Button::None, notches)), zyp_view::kRedraw);
            const PipelineSettings after = state.Settings();
            // Notches multiply: 3 notches give the step cubed, and -2 divide by its square. The
            // sizes here are small enough that neither zoom limit cuts the result.
            EXPECT_DOUBLE_EQ(after.factor, before.factor * std::pow(zyp_view::kWheelZoomStep, notches));
            double x1 = 0, y1 = 0;
            zyp_display::DisplayToImage(after, 512, 400, 90.5, 200.5, &x1, &y1);
            // Within two display pixels: the pan is whole pixels, and the
            // library centres the zoomed image on whole pixels.
            EXPECT_NEAR(x1, x0, 2.0 / after.factor);
            EXPECT_NEAR(y1, y0, 2.0 / after.factor);
        }
    }
}

TEST(ViewerState, ZoomStaysWhereTheLibraryCanShowIt)
{
    ViewerState state(400, 300, 512, 400);
    state.Apply(Mouse(InputEvent::Kind::Wheel, 10, 10, Button::None, -100));
    // The shorter side, 400 image pixels, must still come to 16 display pixels after rounding to
    // the nearest, which the added 0.5 allows for. One event of -100 notches has to be stopped at
    // the limit, not just refused from there on.
    EXPECT_GE(400 * state.Factor() + 0.5, 16.0);
    state.Apply(Mouse(InputEvent::Kind::Wheel, 10, 10, Button::None, 200));
    EXPECT_DOUBLE_EQ(state.Factor(), zyp_view::kMaxZoom);
}

TEST(ViewerState, LeftDragChangesTheWindowInRealUnitsFromTheShownOne)
{
    ViewerState state(400, 300, 512, 512);
    // Centre first, then width. This is the window the picture is shown with, and a drag needs it
    // as its start as long as the user has given none.
    state.SetShownWindow(40, 400);
    // 256 pixels change the window by its width at the start of the drag.
    Drag(state, Button::Left, 100, 100, 164, 132);
    // The drag goes 64 right and 32 down, at 400 / 256 = 1.5625 a pixel: width 400 + 100 = 500,
    // centre 40 + 50 = 90. The step must stay that of the start; taken anew at the midpoint, where
    // the width is 450, it would end at 506.25.
    PipelineSettings s = state.Settings();
    EXPECT_EQ(s.window, PipelineSettings::Window::Given);
    EXPECT_DOUBLE_EQ(s.windowWidth, 500);
    EXPECT_DOUBLE_EQ(s.windowCenter, 90);
    // A second drag starts from the given window, and the width stays at
    // least one step.
    state.SetShownWindow(0, 0);
    // 300 pixels left at 500 / 256 a pixel would take the width to about -86, so it stops at one
    // step, 1.953125. The drag is level, so the centre keeps its 90. The shown window of 0 and 0
    // set just before must not count.
    Drag(state, Button::Left, 300, 100, 0, 100);
    s = state.Settings();
    EXPECT_DOUBLE_EQ(s.windowWidth, 500 / 256.0);
    EXPECT_DOUBLE_EQ(s.windowCenter, 90);
    // Real units below 1 (a dose in gray) change in steps of their own size.
    ViewerState dose(400, 300, 10, 10);
    dose.SetShownWindow(0.9, 0.5);
    // 64 left and 128 down at 0.5 / 256 a pixel: width 0.5 - 0.125 = 0.375, centre 0.9 + 0.25 =
    // 1.15. A fixed step or a least width of 1 would break this.
    Drag(dose, Button::Left, 100, 100, 36, 228);
    EXPECT_DOUBLE_EQ(dose.Settings().windowWidth, 0.375);
    EXPECT_DOUBLE_EQ(dose.Settings().windowCenter, 1.15);
}

// The pan is kept in display pixels, y downwards, so turn and flip don't enter into it: (50, 60)
// to (80, 40) is 30 and -20. The window must stay untouched, as only the left button changes it.
TEST(ViewerState, RightAndMiddleDragsPanByTheMouseWhateverTheOrientation)
{
    for (Button button : {Button::Right, Button::Middle}) {
        ViewerState state(400, 300, 512, 512);
        Type(state, "rh");
        Drag(state, button, 50, 60, 80, 40);
        const PipelineSettings s = state.Settings();
        EXPECT_EQ(s.panX, 30);
        EXPECT_EQ(s.panY, -20);
        EXPECT_EQ(s.window, PipelineSettings::Window::FromImage);
    }
}

TEST(ViewerState, KeysSetWindowsInterpolationLensAndFrames)
{
    ViewerState state(400, 300, 512, 512);
    state.SetFrames(1, 3);
    Type(state, "3");
    EXPECT_EQ(state.Settings().windowCenter, 400);
    EXPECT_EQ(state.Settings().windowWidth, 1800);
    Type(state, "a");
    EXPECT_EQ(state.Settings().window, PipelineSettings::Window::Auto);
    // The two keys act on separate settings: 0 drops the automatic window for the image's own, and
    // b turns bicubic zoom on.
    Type(state, "0b");
    EXPECT_EQ(state.Settings().window, PipelineSettings::Window::FromImage);
    EXPECT_TRUE(state.Settings().bicubic);
    Type(state, "l");
    // The lens switch and the mouse place are held apart. The l key is remembered, and the first
    // Motion over the area is enough to show the lens without pressing it again.
    EXPECT_FALSE(state.Settings().lens) << "no lens before the mouse is over the image area";
    state.Apply(Mouse(InputEvent::Kind::Motion, 200, 150));
    EXPECT_TRUE(state.Settings().lens);
    // More presses than one on purpose, to run up the factors. The step back from 8 goes to 6, so
    // the factors are not one apart.
    Type(state, "]]]]]]]");
    EXPECT_EQ(state.Settings().lensFactor, 8);
    Type(state, "[");
    EXPECT_EQ(state.Settings().lensFactor, 6);
    EXPECT_EQ(state.Apply(KeyEvent(Key::FrameNext)), zyp_view::kFrame | zyp_view::kRedraw);
    EXPECT_EQ(state.Apply(KeyEvent(Key::FrameNext)), zyp_view::kFrame | zyp_view::kRedraw);
    // Stepping by key stops at the last frame and reports nothing to do, so the caller neither
    // loads nor draws. Cine playback, in contrast, goes round to frame 1.
    EXPECT_EQ(state.Apply(KeyEvent(Key::FrameNext)), zyp_view::kNothing);
    EXPECT_EQ(state.frame(), 3);
    state.Apply(KeyEvent(Key::FramePrevious));
    EXPECT_EQ(state.frame(), 2);
    EXPECT_EQ(state.Apply(KeyEvent(Key::Quit)), zyp_view::kQuit);
    EXPECT_EQ(zyp_view::KeyForCharacter('Q'), Key::Quit);
    EXPECT_EQ(zyp_view::KeyForCharacter(27), Key::Quit);
}

TEST(ViewerState, AResizeRefitsUntilTheUserZoomsAndResetReturnsToTheStart)
{
    ViewerState state(400, 300, 512, 512);
    const PipelineSettings start = state.Settings();
    // The fit takes the tighter side: 300 / 512 here rather than 400 / 512. After the resize to
    // 600 x 550 it is 550 / 512, so a fit may also enlarge.
    EXPECT_DOUBLE_EQ(start.factor, 300.0 / 512);
    state.Apply(Mouse(InputEvent::Kind::Resize, 600, 550));
    EXPECT_DOUBLE_EQ(state.Settings().factor, 550.0 / 512);
    Type(state, "+");
    const double zoomed = state.Settings().factor;
    state.Apply(Mouse(InputEvent::Kind::Resize, 400, 300));
    EXPECT_DOUBLE_EQ(state.Settings().factor, zoomed);
    Type(state, "rhl3b");
    Drag(state, Button::Right, 0, 0, 40, 40);
    state.Apply(KeyEvent(Key::Reset));
    const PipelineSettings reset = state.Settings();
    // Comparing the argument text covers the settings it spells out in one go. It can match
    // because the canvas is back at 400 x 300 by now; at another size the fitted factor would
    // differ from the start.
    EXPECT_EQ(zyp_view::DisplayArguments(reset, 0, false, {}), zyp_view::DisplayArguments(start, 0, false, {}));
    EXPECT_FALSE(reset.lens);
}

TEST(ViewerState, TheLensIsNoLargerThanTheImageAndStaysByItWhenPannedAway)
{
    // Zoomed out as far as it goes, a lens of 160 display pixels would cover
    // far more than the image, and the library sizes its work by that area.
    ViewerState state(400, 300, 1000, 800);
    state.Apply(Mouse(InputEvent::Kind::Wheel, 200, 150, Button::None, -100));
    Type(state, "l");
    Drag(state, Button::Right, 0, 0, 399, 299);
    // The release has ended the pan, so this Motion only moves the mouse. The image was pushed
    // right and down, which leaves the mouse far outside its top left corner.
    state.Apply(Mouse(InputEvent::Kind::Motion, 0, 0));
    const PipelineSettings s = state.Settings();
    ASSERT_TRUE(s.lens);
    // The lens stays square, with the image's longer side, 1000, as its limit. At a factor of
    // 0.02, 160 display pixels would span 8000 image pixels.
    EXPECT_EQ(s.lensRight - s.lensLeft, 1000);
    EXPECT_EQ(s.lensBottom - s.lensTop, 1000);
    // Half the lens is 500, so a left edge of at least -501 means its centre is no more than one
    // pixel outside the image.
    EXPECT_GE(s.lensLeft, -1 - 500);
    EXPECT_GE(s.lensTop, -1 - 500);
}

class LensUnderTheMouse : public ::testing::TestWithParam<const char*> {};

// The lens picture is centred on the mouse, whatever the orientation and pan.
TEST_P(LensUnderTheMouse, IsCentredOnTheMouse)
{
    const zyp_display::SourceImage image = zyp_display::MakePhantom();
    const zyp_display::Component component = zyp_display::CreateComponent(image.format, ZYP_LIBRARY_FILE);
    ViewerState state(400, 300, image.width, image.height);
    Type(state, GetParam());
    // The zoom and the small pan keep the lens from being tested only at the fitted, centred view,
    // where a missing pan or factor could go unnoticed.
    Type(state, "+l");
    Drag(state, Button::Right, 200, 150, 190, 160);
    state.Apply(Mouse(InputEvent::Kind::Motion, 230, 120));
    zyp_display::PipelineReport report;
    // Runs the real library and drops the picture; the report tells where the lens was drawn. The
    // mouse at (230, 120) is again taken at the pixel's centre.
    zyp_display::RunPipeline(component, image, state.Settings(), &report);
    ASSERT_TRUE(report.lensShown);
    EXPECT_NEAR(report.lensX + report.lensWidth / 2.0, 230.5, 1.5);
    EXPECT_NEAR(report.lensY + report.lensHeight / 2.0, 120.5, 1.5);
    EXPECT_NEAR(report.lensWidth, zyp_view::kLensSide, 1);
}

INSTANTIATE_TEST_SUITE_P(Orientations, LensUnderTheMouse, ::testing::ValuesIn(kOrientationKeys),
                         [](const auto& info) {
                             const std::string keys = info.param;
                             return keys.empty() ? std::string("None") : keys;
                         });

struct OrientationTextCase {
    const char* keys;
    const char* text;
};

// The status names the net turn and flip in the user's own keys: the last
// flip key's flip, the last turn key's direction, the last kind of key last.
const OrientationTextCase kOrientationTexts[] = {
    {"", ""},
    {"rrrv", "TURN L 270 FLIP V"},
    {"vrrr", "FLIP V TURN L 270"},
    {"tv", "TURN R 90 FLIP V"},
    {"rrrrrv", "TURN L 90 FLIP V"},
    {"rt", ""},
    {"rr", "TURN 180"},
    {"hv", "TURN 180"},
    {"h", "FLIP H"},
    {"hvh", "TURN 180 FLIP H"},
    {"rhv", "TURN L 270"},
    {"trrh", "TURN L 90 FLIP H"},
};

class OrientationTexts : public ::testing::TestWithParam<OrientationTextCase> {};

// Checks the text and then its meaning: the words are turned back into keys and typed into a fresh
// state. So a wrong row in the table fails as well, even if the state agrees with it.
TEST_P(OrientationTexts, SayTheNetEffectInTheUsersKeysAndMeanIt)
{
    const OrientationTextCase& c = GetParam();
    ViewerState state(400, 300, 512, 512);
    Type(state, c.keys);
    EXPECT_EQ(state.OrientationText(), c.text);
    // Pressing what the text says, in its order, gives the same view.
    std::string keys;
    std::string word;
    std::istringstream words(c.text);
    while (words >> word) {
        if (word == "FLIP") {
            words >> word;
            keys += word == "V" ? "v" : "h";
        } else if (word == "TURN") {
            words >> word;
            // A half turn has no direction in the text, as both ways end alike, so the number
            // follows TURN directly and there is no L or R to read.
            if (word == "180") {
                keys += "rr";
            } else {
                int degrees = 0;
                words >> degrees;
                // One key for each quarter: "TURN L 270" gives 270 / 90 = 3 times r, and "TURN R
                // 90" a single t.
                keys += std::string(static_cast<std::size_t>(degrees / 90), word == "L" ? 'r' : 't');
            }
        }
    }
    ViewerState again(400, 300, 512, 512);
    Type(again, keys);
    EXPECT_EQ(zyp_view::DisplayArguments(again.Settings(), 0, false, {}),
              zyp_view::DisplayArguments(state.Settings(), 0, false, {}))
        << keys;
}

INSTANTIATE_TEST_SUITE_P(Sequences, OrientationTexts, ::testing::ValuesIn(kOrientationTexts),
                         [](const auto& info) {
                             const std::string keys = info.param.keys;
                             return keys.empty() ? std::string("None") : keys;
                         });

TEST(ViewerState, MeasureModeDrawsARulerOnImagePointsInsteadOfWindowingAndDeleteClearsIt)
{
    ViewerState state(400, 300, 512, 512);
    state.SetShownWindow(40.0, 400.0);
    Type(state, "r+");
    state.Apply(KeyEvent(Key::Measure));
    EXPECT_TRUE(state.measuring());
    Drag(state, Button::Left, 100, 80, 250, 200);
    const PipelineSettings s = state.Settings();
    EXPECT_EQ(s.window, PipelineSettings::Window::FromImage);
    // A copy, so the later checks compare the state's ruler with these points and not with itself.
    const zyp_display::Ruler ruler = state.ruler();
    ASSERT_TRUE(ruler.shown);
    double x = 0.0, y = 0.0;
    // Exact equality holds only if the state maps the mouse through the same settings, at pixel
    // centres. The turn and zoom typed before make sure that plain display coordinates would not
    // pass.
    zyp_display::DisplayToImage(s, 512, 512, 100.5, 80.5, &x, &y);
    EXPECT_DOUBLE_EQ(ruler.x0, x);
    EXPECT_DOUBLE_EQ(ruler.y0, y);
    zyp_display::DisplayToImage(s, 512, 512, 250.5, 200.5, &x, &y);
    EXPECT_DOUBLE_EQ(ruler.x1, x);
    EXPECT_DOUBLE_EQ(ruler.y1, y);
    // The view changes; the ruler's image points stay.
    Type(state, "hv-");
    Drag(state, Button::Right, 10, 10, 60, 30);
    EXPECT_DOUBLE_EQ(state.ruler().x1, ruler.x1);
    EXPECT_NE(zyp_view::DisplayArguments(state.Settings(), 0, false, state.ruler()).find("--ruler "),
              std::string::npos);
    // Out of measure mode a left drag windows again and leaves the ruler.
    state.Apply(KeyEvent(Key::Measure));
    Drag(state, Button::Left, 100, 100, 130, 120);
    EXPECT_EQ(state.Settings().window, PipelineSettings::Window::Given);
    EXPECT_TRUE(state.ruler().shown);
    EXPECT_EQ(state.Apply(KeyEvent(Key::ClearRuler)), zyp_view::kRedraw);
    EXPECT_FALSE(state.ruler().shown);
    // With no ruler left there is nothing to erase, so the second press asks for no redraw.
    EXPECT_EQ(state.Apply(KeyEvent(Key::ClearRuler)), zyp_view::kNothing);
}

TEST(ViewerState, CinePlaysTheFramesOnTicksLoopingAtARateTheKeysStep)
{
    InputEvent tick;
    tick.kind = InputEvent::Kind::Tick;
    ViewerState single(400, 300, 64, 64);
    single.SetFrames(1, 1);
    EXPECT_EQ(single.Apply(KeyEvent(Key::Cine)), zyp_view::kNothing);  // nothing to play

    ViewerState state(400, 300, 64, 64);
    state.SetFrames(2, 3);
    // A tick alone moves nothing: frames advance only between one Cine key and the next.
    EXPECT_EQ(state.Apply(tick), zyp_view::kNothing);  // paused
    EXPECT_DOUBLE_EQ(state.cineRate(), zyp_view::kDefaultCineRate);
    EXPECT_EQ(state.Apply(KeyEvent(Key::Cine)), zyp_view::kCine | zyp_view::kRedraw);
    std::vector<int> frames;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(state.Apply(tick), zyp_view::kFrame | zyp_view::kRedraw);
        frames.push_back(state.frame());
    }
    // Starts after the current frame, 2, and goes from the last, 3, round to 1.
    EXPECT_EQ(frames, (std::vector<int>{3, 1, 2, 3}));
    state.Apply(KeyEvent(Key::Cine));
    EXPECT_FALSE(state.playing());
    EXPECT_EQ(state.Apply(tick), zyp_view::kNothing);

    // A file's own rate is the start; the keys step through the table from it.
    state.SetCineRate(8.0);
    state.Apply(KeyEvent(Key::CineFaster));
    EXPECT_DOUBLE_EQ(state.cineRate(), 10.0);
    // 7 is no step of the table, so the key goes to the next one below, 5, and not by a fixed
    // amount.
    state.SetCineRate(7.0);
    state.Apply(KeyEvent(Key::CineSlower));
    EXPECT_DOUBLE_EQ(state.cineRate(), 5.0);
    state.SetCineRate(1000.0);
    EXPECT_DOUBLE_EQ(state.cineRate(), 60.0);
    EXPECT_EQ(state.Apply(KeyEvent(Key::CineFaster)), zyp_view::kNothing);
    // A rate that is not positive is ignored and the former one stays; one that is too high is cut
    // to 60 instead.
    state.SetCineRate(-3.0);
    EXPECT_DOUBLE_EQ(state.cineRate(), 60.0);
}

TEST(ViewerState, TheNewKeysHaveTheirCharactersAndInvertOverlaysAndSaveDoWhatTheySay)
{
    const std::pair<char, Key> keys[] = {{'o', Key::Overlays}, {'m', Key::Measure},    {' ', Key::Cine},
                                         {',', Key::CineSlower}, {'.', Key::CineFaster}, {'i', Key::Invert},
                                         {'s', Key::Save}};
    for (const auto& [character, key] : keys) {
        EXPECT_EQ(zyp_view::KeyForCharacter(character), key) << character;
    }
    ViewerState state(400, 300, 64, 64);
    EXPECT_TRUE(state.overlays());
    Type(state, "oi");
    EXPECT_FALSE(state.overlays());
    EXPECT_TRUE(state.Settings().invert);
    EXPECT_NE(zyp_view::DisplayArguments(state.Settings(), 0, false, {}).find(" --invert"), std::string::npos);
    // The state does no saving itself: it only returns the request for its caller to carry out.
    EXPECT_EQ(state.Apply(KeyEvent(Key::Save)), zyp_view::kSave);
}

TEST(ViewerOptions, BadCommandLinesAreUsageErrors)
{
    // Each list is one command line. A frame of 2 is refused both with no file and with two.
    const std::vector<std::vector<std::string>> cases = {
        {"--size"}, {"--size", "100"}, {"--size", "20x300"}, {"--frame", "0"}, {"--frame", "2"},
        {"--bogus"}, {"--frame", "2", "a.pgm", "b.pgm"}, {"--cache-size", "-1"}, {"--cache-size", "lots"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.front());
        try {
            zyp_view::ParseViewerOptions(arguments);
            // Reached only if parsing returned. It marks the failure without leaving the loop, so
            // the remaining command lines are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const zyp_display::ToolError& error) {
            EXPECT_EQ(error.code(), zyp_display::ExitCode::Usage);
            EXPECT_NE(std::string(error.what()).find("(see --help)"), std::string::npos);
        }
    }
}

TEST(ViewerOptions, HelpListsEveryKeyAndOption)
{
    const std::string help = zyp_view::ViewerHelpText();
    for (const zyp_view::KeyBinding& binding : zyp_view::KeyBindings()) {
        // A binding without a label has no line of its own in the help. The spaces around the
        // label keep a one-letter key from being found inside some word.
        if (binding.label != nullptr) {
            EXPECT_NE(help.find(std::string("  ") + binding.label + " "), std::string::npos) << binding.label;
        }
    }
    for (const char* option : {"--size WxH", "--frame N", "--library PATH", "--report", "--version", "left drag",
                               "wheel", "right or middle drag"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

}  // namespace
