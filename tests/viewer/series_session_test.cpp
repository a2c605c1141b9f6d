// The viewer session on a folder, without a window: the scan between events,
// slices and series through the cache, the zyp-display options that redraw
// them, a drop without images, and the cache's worker ending with the session.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "series/slice_cache.h"
#include "series_files.h"
#include "view_session.h"
#include "viewer_options.h"
#include "viewer_state.h"

namespace {

using series_test::ScratchFolder;
using series_test::SliceFile;
using zyp_view::InputEvent;
using zyp_view::Key;
using zyp_view::ViewerState;

// Joins the first two bytes, low byte first, into one 16-bit value: bytes 100 and 0 give 100. It
// needs a pixel buffer of at least two bytes and is used here on the 16-bit slices of the first
// series, whose values tell them apart.
int FirstValue(const zyp_display::SourceImage& image)
{
    return image.pixels[0] | (image.pixels[1] << 8);
}

// Apply changes the state alone; LoadFrame then brings the session to the slice and series the
// state now names, so session.image() can be checked straight after. The flags returned are those
// from Apply.
unsigned Press(ViewerState& state, zyp_view::ViewSession& session, Key key)
{
    InputEvent event;
    event.kind = InputEvent::Kind::KeyDown;
    event.key = key;
    const unsigned changes = state.Apply(event);
    session.LoadFrame(state);
    return changes;
}

TEST(SeriesSession, AFolderOpensAtItsFirstSliceAndStepsThroughTheCache)
{
    ScratchFolder scratch;
    // Names against the order: the positions give it.
    for (int i = 0; i < 6; ++i) {
        // Slice i lies at z = 10 * i and holds the value 100 + i, while its name counts down: s5
        // is at 0 with 100, s0 at 50 with 105. Sorting by name would therefore show up as the
        // wrong pixel value.
        const SliceFile s{"1.2.3.1", "1", std::nullopt, std::array<double, 3>{0, 0, 10.0 * i},
                          {1, 0, 0, 0, 1, 0}, 100 + i, 1};
        std::string name = "s";
        name += std::to_string(5 - i);
        ASSERT_TRUE(series_test::WriteSliceFile(scratch.path() / name, s));
    }
    // A 4 by 4 image of 16 bytes that forms the second series, recognised later by its width of 4.
    std::ofstream(scratch.path() / "photo.pgm", std::ios::binary) << "P5 4 4 255\n" << std::string(16, '\x40');
    std::filesystem::create_directories(scratch.path() / "empty");

    // The count is shared by all sessions in the process, so the test compares with the number
    // found at the start and not with zero.
    const int workers = zyp_display::SliceCache::LiveWorkers();
    {
        zyp_view::ViewerOptions options;
        options.library = ZYP_LIBRARY_FILE;
        // s3 is named by itself and found again in the folder, yet the series must end up with six
        // slices, not seven. It is the third slice by position, so opening on it first would leave
        // the view at the wrong place unless the scan moves it.
        options.inputs = {(scratch.path() / "s3").string(), scratch.path().string()};
        zyp_view::ViewSession session(options);
        EXPECT_EQ(zyp_display::SliceCache::LiveWorkers(), workers + 1);
        ViewerState state(200, 150, session.image().width, session.image().height);
        session.Attach(state);
        // The scan advances through the Idle calls, so the counts and the frame number are checked
        // once Busy turns false.
        while (session.Busy()) {
            session.Idle(state);
        }
        // The file named first came first, but the view follows the first
        // slice until the user moves.
        EXPECT_EQ(state.seriesCount(), 2);
        EXPECT_EQ(state.frameCount(), 6);
        EXPECT_EQ(state.frame(), 1);
        EXPECT_EQ(FirstValue(session.image()), 100);
        session.Render(state);
        // The report is read after a Render each time. The space after 2 keeps a longer count such
        // as 1/20 from matching.
        EXPECT_NE(session.Report().find("series=1/2 "), std::string::npos) << session.Report();
        EXPECT_NE(session.Report().find(" --series 1 --slice 1"), std::string::npos) << session.Report();

        // Masked because other change flags may be set along with kFrame.
        EXPECT_EQ(Press(state, session, Key::SliceLast) & zyp_view::kFrame, zyp_view::kFrame);
        EXPECT_EQ(FirstValue(session.image()), 105);
        // One back from slice 6 is slice 5, with i = 4 and the value 104.
        Press(state, session, Key::FramePrevious);
        EXPECT_EQ(FirstValue(session.image()), 104);
        session.Render(state);
        EXPECT_NE(session.Report().find(" --series 1 --slice 5"), std::string::npos) << session.Report();

        Press(state, session, Key::SeriesNext);
        EXPECT_EQ(state.series(), 2);
        EXPECT_EQ(state.frameCount(), 1);
        EXPECT_EQ(session.image().width, 4);
        session.Render(state);
        EXPECT_NE(session.Report().find(" --series 2 --slice 1"), std::string::npos) << session.Report();

        // A drop of nothing to show keeps what is shown and says why.
        session.OpenDropped({(scratch.path() / "empty").string()}, state);
        session.Render(state);
        EXPECT_NE(session.Report().find("DROPPED: NO IMAGE"), std::string::npos) << session.Report();
        EXPECT_NE(session.Report().find(" --series 2 --slice 1"), std::string::npos) << session.Report();
    }
    // The session was destroyed at the end of the inner block, so its worker must be gone by the
    // time the destructor returns.
    EXPECT_EQ(zyp_display::SliceCache::LiveWorkers(), workers);
}

TEST(SeriesSession, ThePhantomHasAListToo)
{
    zyp_view::ViewerOptions options;
    options.library = ZYP_LIBRARY_FILE;
    zyp_view::ViewSession session(options);
    // With no inputs the session shows the phantom and has nothing to scan, so no Idle loop is
    // needed before Attach.
    EXPECT_FALSE(session.Busy());
    ViewerState state(600, 300, session.image().width, session.image().height);
    session.Attach(state);
    Press(state, session, Key::SeriesList);
    const zyp_display::Raster window = session.Render(state);
    // The rendered window keeps its full 600 pixels; the list takes its width from the canvas, not
    // from the window.
    EXPECT_EQ(window.width, 600);
    EXPECT_EQ(state.canvasWidth(), 600 - zyp_view::kSeriesListWidth);
    // The phantom is the single series, so there is no next one to go to.
    EXPECT_EQ(Press(state, session, Key::SeriesNext), zyp_view::kNothing);
}

}  // namespace
