// The viewer session without a window: the size a window opens with, the
// status lines that are never cut unmarked, and the save of the shown
// picture that never replaces a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "view_session.h"
#include "viewer_options.h"
#include "viewer_state.h"

namespace {

using zyp_view::ViewerState;

TEST(OpeningCanvas, FitsTheImageIntoMostOfTheScreenAndKeepsSidesOfAtLeast512)
{
    struct Case {
        std::int32_t imageWidth, imageHeight, screenWidth, screenHeight, width, height;
    };
    const Case cases[] = {
        {128, 128, 1280, 1024, 512, 512},     // small: 512 a side, the fit zooms it
        {320, 240, 1280, 1024, 512, 512},
        {640, 512, 1920, 1080, 640, 512},     // its own size
        {4000, 3000, 1920, 1080, 1170, 878},  // shrunk into 85% less the status lines
        {3000, 100, 1280, 1024, 1088, 512},
        {512, 512, 640, 480, 512, 368},       // a small screen wins over 512
        {512, 512, 0, 0, 512, 512},           // unknown screen: 1024 x 768
    };
    for (const Case& c : cases) {
        std::int32_t width = 0;
        std::int32_t height = 0;
        zyp_view::OpeningCanvas(c.imageWidth, c.imageHeight, c.screenWidth, c.screenHeight, &width, &height);
        EXPECT_EQ(width, c.width) << c.imageWidth << "x" << c.imageHeight << " on " << c.screenWidth;
        EXPECT_EQ(height, c.height) << c.imageWidth << "x" << c.imageHeight << " on " << c.screenWidth;
    }
}

TEST(StatusLines, WrapAtItemsThenShrinkThenCutWithAMark)
{
    const std::vector<std::string> shortItems = {"C 40 W 400", "ZOOM 1.6 BILINEAR", "FRAME 1/3"};
    int scale = 0;
    std::vector<std::string> lines = zyp_view::StatusLines(shortItems, 512, &scale);
    EXPECT_EQ(scale, 2);
    EXPECT_EQ(lines, std::vector<std::string>{"C 40 W 400  ZOOM 1.6 BILINEAR  FRAME 1/3"});

    const std::vector<std::string> longer = {
        "X 187 Y 85 STORED -478 REAL 44 HU PATIENT -10.4,-77.5,40.0 MM", "C 60 W 300", "ZOOM 1.6 BILINEAR",
        "TURN L 270 FLIP V", "FRAME 1/3", "CINE 8/S", "RULER 104.8 MM"};
    lines = zyp_view::StatusLines(longer, 512, &scale);
    EXPECT_EQ(scale, 1);
    std::string joined;
    for (const std::string& line : lines) {
        EXPECT_LE(line.size() * 6, 512u - 8u) << line;
        joined += line + "  ";
    }
    for (const std::string& item : longer) {
        EXPECT_NE(joined.find(item), std::string::npos) << item;
    }

    // Far too much for a narrow window: four lines, the last marked as cut.
    lines = zyp_view::StatusLines(std::vector<std::string>(40, "SOMETHING LONG"), 200, &scale);
    EXPECT_EQ(scale, 1);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines.back().back(), '~');
    // One item longer than a line is cut too, never drawn past the edge.
    lines = zyp_view::StatusLines({std::string(100, 'A')}, 200, &scale);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LE(lines[0].size() * 6, 192u);
    EXPECT_EQ(lines[0].back(), '~');
}

TEST(ViewSession, SavesTheShownImageAreaUnderTheFirstFreeNameAndReplacesNothing)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zyp-view-save-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    {
        std::ofstream("zyp-view-1.png") << "mine";
        zyp_view::ViewerOptions options;
        options.library = ZYP_LIBRARY_FILE;
        zyp_view::ViewSession session(options);
        ViewerState state(200, 150, session.image().width, session.image().height);
        session.Attach(state);
        const zyp_display::Raster window = session.Render(state);
        EXPECT_EQ(window.height, 150 + zyp_view::kStatusHeight);
        EXPECT_EQ(session.SaveShown(), "zyp-view-2.png");
        EXPECT_EQ(session.SaveShown(), "zyp-view-3.png");
        std::ifstream mine("zyp-view-1.png");
        std::string text;
        mine >> text;
        EXPECT_EQ(text, "mine");
        // The image area only, without the status lines: 200 x 150 RGB.
        std::ifstream png("zyp-view-2.png", std::ios::binary);
        std::vector<unsigned char> header(24);
        png.read(reinterpret_cast<char*>(header.data()), 24);
        EXPECT_EQ((header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19]), 200);
        EXPECT_EQ((header[20] << 24 | header[21] << 16 | header[22] << 8 | header[23]), 150);
    }
    std::filesystem::current_path(before);
    std::filesystem::remove_all(folder);
}

}  // namespace
