// The display pipeline as the viewer drives it: kept steps that give what a
// fresh pipeline gives, only the steps a change needs, and a pan that moves
// the picture on the display whatever its orientation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "pipeline/display_pipeline.h"
#include "library_host/library_host.h"
#include "reading/phantom.h"
#include "tool_error.h"

namespace {

using zyp_display::PipelineReport;
using zyp_display::PipelineSettings;
using zyp_display::Raster;

class ViewerPipeline : public ::testing::Test {
protected:
    // Runs once for each suite and not for each test, so the tests share one image and one
    // component. PanOnTheDisplay is a suite of its own and inherits this, so the pair is built
    // again for it after the first suite has deleted its own. The image comes first because the
    // component is made for its format.
    static void SetUpTestSuite()
    {
        image = new zyp_display::SourceImage(zyp_display::MakePhantom());
        component = new zyp_display::Component(zyp_display::CreateComponent(image->format, ZYP_LIBRARY_FILE));
    }
    static void TearDownTestSuite()
    {
        delete component;
        delete image;
    }
    // The starting point of these tests: a 240 by 200 display at a fixed factor, so the zoom does
    // not follow from the display size. Lens, turn, flips and pan stay at their defaults.
    static PipelineSettings Base()
    {
        PipelineSettings s;
        s.displayGiven = true;
        s.displayWidth = 240;
        s.displayHeight = 200;
        s.factorGiven = true;
        s.factor = 0.3;
        return s;
    }
    static zyp_display::SourceImage* image;
    static zyp_display::Component* component;
};
zyp_display::SourceImage* ViewerPipeline::image = nullptr;
zyp_display::Component* ViewerPipeline::component = nullptr;

// Short names for the stage bits, which are combined with | in the table below and compared with
// the stages a run reports.
constexpr unsigned W = zyp_display::kStageWindow;
constexpr unsigned Z = zyp_display::kStageZoom;
constexpr unsigned L = zyp_display::kStageLens;
constexpr unsigned O = zyp_display::kStageOrient;

TEST_F(ViewerPipeline, KeptStepsGiveAFreshPipelinesPictureAndRunOnlyWhenTheirInputsChange)
{
    struct Step {
        const char* change;
        void (*apply)(PipelineSettings&);
        unsigned stages;
    };
    const Step steps[] = {
        {"first picture", [](PipelineSettings&) {}, W | Z | O},
        {"nothing changed", [](PipelineSettings&) {}, 0},
        {"lens on", [](PipelineSettings& s) { s.lens = true, s.lensLeft = 200, s.lensTop = 180, s.lensRight = 330,
                                                s.lensBottom = 310; }, L | O},
        {"lens moved", [](PipelineSettings& s) { s.lensLeft += 9, s.lensRight += 9; }, L | O},
        {"lens factor", [](PipelineSettings& s) { s.lensFactor = 3; }, L | O},
        {"quarter turn", [](PipelineSettings& s) { s.rotate = 90; }, Z | L | O},
        {"flip with no pan", [](PipelineSettings& s) { s.flipHorizontal = true; }, O},
        {"pan", [](PipelineSettings& s) { s.panX = 12, s.panY = -7; }, Z | L | O},
        {"flip with a pan", [](PipelineSettings& s) { s.flipVertical = true; }, Z | L | O},
        {"bicubic", [](PipelineSettings& s) { s.bicubic = true; }, Z | L | O},
        {"zoom", [](PipelineSettings& s) { s.factor = 0.45; }, Z | L | O},
        {"window", [](PipelineSettings& s) { s.window = PipelineSettings::Window::Given, s.windowCenter = 400,
                                               s.windowWidth = 1800; }, W | Z | L | O},
        {"same window again", [](PipelineSettings&) {}, 0},
        {"inverted", [](PipelineSettings& s) { s.invert = true; }, W | Z | L | O},
        {"automatic window", [](PipelineSettings& s) { s.window = PipelineSettings::Window::Auto; }, W | Z | L | O},
        {"lens off", [](PipelineSettings& s) { s.lens = false; }, O},
        {"display resized", [](PipelineSettings& s) { s.displayWidth = 180; }, Z | O},
    };
    zyp_display::DisplayPipeline kept(*component, *image);
    PipelineSettings settings = Base();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        step.apply(settings);
        PipelineReport keptReport;
        PipelineReport freshReport;
        const Raster picture = kept.Run(settings, &keptReport);
        const Raster fresh = zyp_display::RunPipeline(*component, *image, settings, &freshReport);
        EXPECT_EQ(keptReport.stages, step.stages);
        EXPECT_EQ(picture.width, fresh.width);
        EXPECT_EQ(picture.height, fresh.height);
        EXPECT_TRUE(picture.data == fresh.data);
        EXPECT_EQ(keptReport.window, freshReport.window);
        EXPECT_EQ(keptReport.lensX, freshReport.lensX);
        EXPECT_EQ(keptReport.lensY, freshReport.lensY);
    }
}

TEST_F(ViewerPipeline, AFailedStepIsComputedAgainOnTheNextRun)
{
    zyp_display::DisplayPipeline kept(*component, *image);
    PipelineSettings settings = Base();
    settings.displayWidth = 12;  // below the library's 16 pixels
    EXPECT_THROW(kept.Run(settings, nullptr), zyp_display::ToolError);
    settings.displayWidth = 240;
    PipelineReport report;
    const Raster picture = kept.Run(settings, &report);
    // The window stage is missing from the expected set because the failed run had finished it
    // before the zoom threw, and its inputs have not changed. The zoom must not pass for done, or
    // the run would show a picture that was never made.
    EXPECT_EQ(report.stages, Z | O);
    EXPECT_TRUE(picture.data == zyp_display::RunPipeline(*component, *image, settings, nullptr).data);
}

// An orientation as the pipeline takes it: a turn in degrees and two flips.
struct Orientation {
    const char* name;
    int rotate;
    bool flipVertical, flipHorizontal;
};

// The eight ways a picture can lie: four turns, each plain or mirrored. The half turn is written
// as both flips with no rotation, which gives the same picture.
const Orientation kOrientations[] = {
    {"Upright", 0, false, false},   {"Left", 90, false, false},       {"Right", 270, false, false},
    {"HalfTurn", 0, true, true},    {"MirrorTopBottom", 0, true, false}, {"MirrorLeftRight", 0, false, true},
    {"LeftMirrored", 90, false, true}, {"RightMirrored", 270, false, true},
};

// Takes the shared image and component from ViewerPipeline and adds the parameter: an orientation
// and a zoom factor.
class PanOnTheDisplay : public ViewerPipeline,
                        public ::testing::WithParamInterface<std::tuple<Orientation, double>> {};

// A pan of (dx, dy) moves every displayed pixel by (dx, dy), for an image
// inside the display and for one larger than it.
TEST_P(PanOnTheDisplay, MovesEveryPixelByThePan)
{
    const auto& [orientation, factor] = GetParam();
    PipelineSettings settings = Base();
    settings.factor = factor;
    settings.rotate = orientation.rotate;
    settings.flipVertical = orientation.flipVertical;
    settings.flipHorizontal = orientation.flipHorizontal;
    const Raster still = zyp_display::RunPipeline(*component, *image, settings, nullptr);
    // The two offsets differ in size and sign, so a pipeline that swaps the axes or flips the pan
    // along with the picture gives differing pixels.
    constexpr int dx = 17;
    constexpr int dy = -9;
    settings.panX = dx;
    settings.panY = dy;
    const Raster moved = zyp_display::RunPipeline(*component, *image, settings, nullptr);
    // The library interpolates the outermost rows and columns of the part it
    // produces without neighbours beyond them, so the display's edges are
    // left out where the image is larger than the display.
    int differing = 0;
    // Visits the pixels whose source also lies inside the unpanned picture, less a border of one.
    // For 240 by 200, x runs from 18 to 238 and y from 1 to 189, which reads the still picture at
    // x 1 to 221 and y 10 to 198, so neither picture's edge is touched.
    for (int y = std::max(0, dy) + 1; y < still.height + std::min(0, dy) - 1; ++y) {
        for (int x = std::max(0, dx) + 1; x < still.width + std::min(0, dx) - 1; ++x) {
            // Counts the mismatches, so a wrong pan gives one failure with a number and not one
            // for each pixel.
            differing += *moved.At(x, y) != *still.At(x - dx, y - dy);
        }
    }
    EXPECT_EQ(differing, 0);
}

// Inverting shows 255 minus every displayed byte, the lens's too, whether or
// not the image is windowed (within two: the zoom after it truncates its
// interpolation the other way, once a direction); on an image shown inverted already
// (MONOCHROME1) it shows it exactly as it would be without.
TEST_F(ViewerPipeline, InvertShowsEveryByteFlippedAndUndoesTheImagesOwnInversion)
{
    zyp_display::SourceImage bytes;
    bytes.format = zyp_display::PixelFormat::Gray8;
    bytes.width = 64;
    bytes.height = 48;
    for (int i = 0; i < 64 * 48; ++i) {
        bytes.pixels.push_back(static_cast<unsigned char>(i * 7));
    }
    zyp_display::SourceImage monochrome1 = *image;
    monochrome1.invert = true;
    const zyp_display::Component bytesComponent = zyp_display::CreateComponent(bytes.format, ZYP_LIBRARY_FILE);
    struct Case {
        const char* name;
        const zyp_display::SourceImage* image;
        const zyp_display::Component* component;
        double factor;  // the image covers the display: no background to compare
    };
    for (const Case& c : {Case{"16-bit, windowed", image, component, 2.0},
                          Case{"8-bit, shown as it is", &bytes, &bytesComponent, 6.0}}) {
        SCOPED_TRACE(c.name);
        PipelineSettings s = Base();
        s.factor = c.factor;
        s.lens = true;
        s.lensLeft = 10, s.lensTop = 10, s.lensRight = 40, s.lensBottom = 40;
        const Raster plain = zyp_display::RunPipeline(*c.component, *c.image, s, nullptr);
        s.invert = true;
        const Raster inverted = zyp_display::RunPipeline(*c.component, *c.image, s, nullptr);
        ASSERT_EQ(plain.data.size(), inverted.data.size());
        int differing = 0;
        for (std::size_t i = 0; i < plain.data.size(); ++i) {
            differing += std::abs(inverted.data[i] - (255 - plain.data[i])) > 2;
        }
        EXPECT_EQ(differing, 0);
    }
    PipelineSettings s = Base();
    const Raster plain = zyp_display::RunPipeline(*component, *image, s, nullptr);
    s.invert = true;
    EXPECT_EQ(zyp_display::RunPipeline(*component, monochrome1, s, nullptr).data, plain.data);
}

// Eight orientations at two factors make 16 tests.
INSTANTIATE_TEST_SUITE_P(Orientations, PanOnTheDisplay,
                         ::testing::Combine(::testing::ValuesIn(kOrientations), ::testing::Values(0.3, 1.5)),
                         [](const auto& info) {
                             // gtest allows just letters, digits and underscores in these names,
                             // so the factor is written as a word: 0.3 with "Left" gives
                             // "LeftInside".
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) < 1 ? "Inside" : "LargerThanTheDisplay");
                         });

// A display one pixel wide holds one zoomed column, which has no spacing:
// the way back from the display still gives a point of the image.
TEST(DisplayToImage, OneColumnDisplayGivesFinitePoints)
{
    zyp_display::PipelineSettings s;
    s.displayGiven = true;
    s.displayWidth = 1;
    s.displayHeight = 100;
    s.factorGiven = true;
    s.factor = 0.5;
    for (int rotate : {0, 90}) {
        s.rotate = rotate;
        s.displayWidth = rotate == 0 ? 1 : 100;
        s.displayHeight = rotate == 0 ? 100 : 1;
        double x = 0.0, y = 0.0;
        zyp_display::DisplayToImage(s, 40, 30, 0.5, 0.5, &x, &y);
        EXPECT_TRUE(std::isfinite(x) && std::isfinite(y)) << rotate << ": " << x << ", " << y;
    }
}

}  // namespace
