// What is drawn over the picture at image places: the pipeline's geometry
// from image to display against the library's own pixels, the orientation
// letters under every turn and flip, patient coordinates, ruler lengths and
// the values of a pixel.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "library_host/library_host.h"
#include "pipeline/display_pipeline.h"
#include "pipeline/view_annotations.h"
#include "reading/dicom_attributes.h"
#include "reading/source_image.h"
#include "viewer_state.h"

namespace {

using zyp_display::DicomAttributes;
using zyp_display::PipelineSettings;
using zyp_display::SourceImage;
using zyp_view::InputEvent;
using zyp_view::ViewerState;

// An 8-bit image, black but for one white pixel.
SourceImage OnePixel(std::int32_t width, std::int32_t height, std::int32_t column, std::int32_t row)
{
    SourceImage image;
    image.format = zyp_display::PixelFormat::Gray8;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width) * height, 0);
    image.pixels[static_cast<std::size_t>(height - 1 - row) * width + column] = 255;  // bottom row first
    return image;
}

SourceImage WithAttributes(SourceImage image, const DicomAttributes& attributes)
{
    image.attributes = std::make_shared<const DicomAttributes>(attributes);
    return image;
}

// The state after typing keys (the viewer's own keys) on an image area.
PipelineSettings SettingsAfter(const std::string& keys, std::int32_t imageWidth, std::int32_t imageHeight,
                               int wheel = 0, int panX = 0)
{
    ViewerState state(300, 200, imageWidth, imageHeight);
    for (char c : keys) {
        InputEvent e;
        e.kind = InputEvent::Kind::KeyDown;
        e.key = zyp_view::KeyForCharacter(c);
        state.Apply(e);
    }
    if (wheel != 0) {
        InputEvent e;
        e.kind = InputEvent::Kind::Wheel;
        e.x = 130;
        e.y = 90;
        e.wheel = wheel;
        state.Apply(e);
    }
    for (int i = 0; i < panX; i += zyp_view::kPanKeyStep) {
        InputEvent e;
        e.kind = InputEvent::Kind::KeyDown;
        e.key = zyp_view::Key::PanRight;
        state.Apply(e);
    }
    return state.Settings();
}

// b: bicubic zoom, which samples by the plain factor.
const char* const kOrientations[] = {"", "r", "t", "rr", "h", "v", "rh", "rv", "th", "hv", "rrrv", "b", "tvb"};

std::string Name(const ::testing::TestParamInfo<const char*>& info)
{
    const std::string keys = info.param;
    return keys.empty() ? std::string("Upright") : keys;
}

class UnderEveryOrientation : public ::testing::TestWithParam<const char*> {};

// The white pixel of the library's picture lies where ImageToDisplay puts
// the pixel's centre (a mapping by the plain factor is several display
// pixels off at this zoom), and DisplayToImage takes that place back to it.
TEST_P(UnderEveryOrientation, ImageToDisplayFindsTheLibrarysPixel)
{
    const SourceImage image = OnePixel(40, 30, 17, 13);
    const zyp_display::Component component = zyp_display::CreateComponent(image.format, ZYP_LIBRARY_FILE);
    const PipelineSettings s = SettingsAfter(GetParam(), image.width, image.height, 3, 64);
    ASSERT_GT(s.factor, 8.0);
    const zyp_display::Raster picture = zyp_display::RunPipeline(component, image, s, nullptr);
    // The centre of the pixels the white one became (bilinear: the brightest).
    double sumX = 0.0, sumY = 0.0, count = 0.0;
    for (std::int32_t y = 0; y < picture.height; ++y) {
        for (std::int32_t x = 0; x < picture.width; ++x) {
            if (picture.At(x, y)[0] >= 200) {
                sumX += x + 0.5;
                sumY += y + 0.5;
                count += 1.0;
            }
        }
    }
    ASSERT_GT(count, 0.0);
    double x = 0.0, y = 0.0;
    zyp_display::ImageToDisplay(s, image.width, image.height, 17.5, 13.5, &x, &y);
    // Within a display pixel and a half: the library rounds an odd half of a
    // clipped zoomed height its own way.
    EXPECT_NEAR(x, sumX / count, 1.5);
    EXPECT_NEAR(y, sumY / count, 1.5);
    double back = 0.0, backY = 0.0;
    zyp_display::DisplayToImage(s, image.width, image.height, x, y, &back, &backY);
    EXPECT_NEAR(back, 17.5, 1e-9);
    EXPECT_NEAR(backY, 13.5, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Keys, UnderEveryOrientation, ::testing::ValuesIn(kOrientations), Name);

struct LettersCase {
    const char* keys;
    std::array<const char*, 4> axial;    // left, top, right, bottom
    std::array<const char*, 4> coronal;  // rows along the patient's left, columns to the feet
};

// Radiological axial: the patient's right on the display's left, the front on top.
const LettersCase kLettersCases[] = {
    {"", {"R", "A", "L", "P"}, {"R", "H", "L", "F"}},
    {"r", {"A", "L", "P", "R"}, {"H", "L", "F", "R"}},
    {"t", {"P", "R", "A", "L"}, {"F", "R", "H", "L"}},
    {"rr", {"L", "P", "R", "A"}, {"L", "F", "R", "H"}},
    {"h", {"L", "A", "R", "P"}, {"L", "H", "R", "F"}},
    {"v", {"R", "P", "L", "A"}, {"R", "F", "L", "H"}},
    {"rh", {"P", "L", "A", "R"}, {"F", "L", "H", "R"}},
    {"rrrv", {"P", "L", "A", "R"}, {"F", "L", "H", "R"}},
};

class Letters : public ::testing::TestWithParam<LettersCase> {};

TEST_P(Letters, FollowEveryTurnAndFlip)
{
    const LettersCase& c = GetParam();
    const PipelineSettings s = SettingsAfter(c.keys, 64, 48, 1, 32);
    DicomAttributes axial;
    axial.imageOrientation = std::array<double, 6>{1, 0, 0, 0, 1, 0};
    DicomAttributes coronal;
    coronal.imageOrientation = std::array<double, 6>{1, 0, 0, 0, 0, -1};
    const auto axialLetters = zyp_display::EdgeLetters(WithAttributes(OnePixel(64, 48, 0, 0), axial), s);
    const auto coronalLetters = zyp_display::EdgeLetters(WithAttributes(OnePixel(64, 48, 0, 0), coronal), s);
    for (int edge = 0; edge < 4; ++edge) {
        EXPECT_EQ(axialLetters[edge], c.axial[edge]) << "edge " << edge;
        EXPECT_EQ(coronalLetters[edge], c.coronal[edge]) << "edge " << edge;
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, Letters, ::testing::ValuesIn(kLettersCases),
                         [](const auto& info) {
                             const std::string keys = info.param.keys;
                             return keys.empty() ? std::string("Upright") : keys;
                         });

TEST(EdgeLetters, AnObliqueImageNamesItsStrongDirectionsAndNoneWithoutAnOrientation)
{
    const PipelineSettings s = SettingsAfter("", 64, 48);
    DicomAttributes tilted;
    // Rows 30 degrees from the patient's left towards the back; columns
    // 10 degrees from the back towards the feet.
    const double r = 30.0 * M_PI / 180.0;
    const double c = 10.0 * M_PI / 180.0;
    tilted.imageOrientation = std::array<double, 6>{std::cos(r), std::sin(r), 0, 0, std::cos(c), -std::sin(c)};
    const auto letters = zyp_display::EdgeLetters(WithAttributes(OnePixel(64, 48, 0, 0), tilted), s);
    EXPECT_EQ(letters[2], "LP");
    EXPECT_EQ(letters[0], "RA");
    EXPECT_EQ(letters[3], "P");  // 10 degrees is below a quarter's share
    EXPECT_EQ(letters[1], "A");
    const auto none = zyp_display::EdgeLetters(OnePixel(64, 48, 0, 0), s);
    for (const std::string& letter : none) {
        EXPECT_TRUE(letter.empty());
    }
}

TEST(PatientPoint, StepsAlongTheRowAndColumnDirectionsByTheirSpacings)
{
    DicomAttributes a;
    a.imagePosition = std::array<double, 3>{-100.0, 50.0, 20.0};
    a.imageOrientation = std::array<double, 6>{0, 1, 0, 0, 0, -1};  // sagittal
    a.pixelSpacing = std::array<double, 2>{0.5, 0.8};                  // rows 0.5 apart, columns 0.8
    const SourceImage image = WithAttributes(OnePixel(64, 48, 0, 0), a);
    std::array<double, 3> p{};
    ASSERT_TRUE(zyp_display::PatientPoint(image, 10, 4, &p));
    EXPECT_DOUBLE_EQ(p[0], -100.0);
    EXPECT_DOUBLE_EQ(p[1], 50.0 + 10 * 0.8);
    EXPECT_DOUBLE_EQ(p[2], 20.0 - 4 * 0.5);
    DicomAttributes noSpacing = a;
    noSpacing.pixelSpacing.reset();
    EXPECT_FALSE(zyp_display::PatientPoint(WithAttributes(OnePixel(64, 48, 0, 0), noSpacing), 10, 4, &p));
    EXPECT_FALSE(zyp_display::PatientPoint(OnePixel(64, 48, 0, 0), 10, 4, &p));
}

TEST(RulerLength, InMillimetresByPixelSpacingElseAtTheDetectorElseInPixels)
{
    // 30 columns and 40 rows apart.
    const zyp_display::Ruler ruler{true, 10.5, 20.5, 40.5, 60.5};
    DicomAttributes both;
    both.pixelSpacing = std::array<double, 2>{0.5, 2.0};  // 40 x 0.5 = 20, 30 x 2 = 60
    both.imagerPixelSpacing = std::array<double, 2>{1.0, 1.0};
    DicomAttributes imager;
    imager.imagerPixelSpacing = std::array<double, 2>{0.3, 0.4};  // 40 x 0.3 = 12, 30 x 0.4 = 12
    const SourceImage plain = OnePixel(64, 48, 0, 0);
    EXPECT_EQ(zyp_display::RulerLength(WithAttributes(plain, both), ruler), "63.2 MM");
    EXPECT_EQ(zyp_display::RulerLength(WithAttributes(plain, imager), ruler), "17.0 MM AT DETECTOR");
    EXPECT_EQ(zyp_display::RulerLength(plain, ruler), "50.0 PX");
}

TEST(PixelAt, ReadsTheSampleAsTheLibraryDoesAndItsRealValue)
{
    SourceImage image;
    image.format = zyp_display::PixelFormat::Gray16;
    image.width = 2;
    image.height = 2;
    image.pixelRepresentation = 1;
    image.highBit = 11;
    image.rescaleSlope = 2.0f;
    image.rescaleIntercept = -1000.0f;
    // Bottom row first: (0,1) (1,1) then (0,0) (1,0); 12-bit signed samples.
    image.pixels = {0x05, 0x00, 0xFF, 0x0F, 0xFF, 0x07, 0x00, 0xF8};
    struct Case {
        std::int32_t column, row, stored;
    };
    for (const Case& c : {Case{0, 1, 5}, Case{1, 1, -1}, Case{0, 0, 2047}, Case{1, 0, -2048}}) {
        zyp_display::PixelValue value;
        ASSERT_TRUE(zyp_display::PixelAt(image, c.column, c.row, &value));
        EXPECT_EQ(value.stored, c.stored);
        EXPECT_DOUBLE_EQ(value.real, c.stored * 2.0 - 1000.0);
    }
    zyp_display::PixelValue value;
    EXPECT_FALSE(zyp_display::PixelAt(image, 2, 0, &value));
    EXPECT_FALSE(zyp_display::PixelAt(image, 0, -1, &value));

    SourceImage planar;
    planar.format = zyp_display::PixelFormat::RgbPlanar;
    planar.width = 2;
    planar.height = 1;
    planar.pixels = {10, 11, 20, 21, 30, 31};
    ASSERT_TRUE(zyp_display::PixelAt(planar, 1, 0, &value));
    EXPECT_TRUE(value.colour);
    EXPECT_EQ(value.rgb[0], 11);
    EXPECT_EQ(value.rgb[1], 21);
    EXPECT_EQ(value.rgb[2], 31);
}

}  // namespace
