// Moving through a stack of slices and between series: the wheel, the keys,
// the series list; the view stays from slice to slice.
#include <gtest/gtest.h>

#include "viewer_state.h"

namespace {

using zyp_view::Button;
using zyp_view::InputEvent;
using zyp_view::Key;
using zyp_view::ViewerState;

InputEvent Press(Key key)
{
    InputEvent event;
    event.kind = InputEvent::Kind::KeyDown;
    event.key = key;
    return event;
}

InputEvent Wheel(int notches, bool control = false)
{
    InputEvent event;
    event.kind = InputEvent::Kind::Wheel;
    event.x = 100;
    event.y = 80;
    event.wheel = notches;
    event.control = control;
    return event;
}

TEST(SeriesNavigation, TheWheelStepsAStackAndZoomsOneImageOrWithCtrl)
{
    struct Case {
        int slices;
        InputEvent event;
        int frame;  // after it, from slice 3
        bool zoomed;
    };
    const Case cases[] = {
        {10, Wheel(-1), 4, false},       // towards the user: on
        {10, Wheel(2), 1, false},        // away: back, not below the first
        {10, Wheel(1, true), 3, true},   // Ctrl: zoom
        {1, Wheel(1), 1, true},          // one image: zoom
        {10, Press(Key::SliceLast), 10, false},
        {10, Press(Key::SliceFirst), 1, false},
        {10, Press(Key::FrameNext), 4, false},
    };
    for (const Case& c : cases) {
        ViewerState state(200, 160, 64, 64);
        state.SetFrames(c.slices == 1 ? 1 : 3, c.slices);
        const double factor = state.Factor();
        const unsigned changes = state.Apply(c.event);
        EXPECT_EQ(state.frame(), c.frame) << c.slices;
        EXPECT_EQ(state.Factor() != factor, c.zoomed) << c.slices;
        EXPECT_EQ((changes & zyp_view::kFrame) != 0, c.frame != (c.slices == 1 ? 1 : 3)) << c.slices;
    }
}

TEST(SeriesNavigation, TheViewStaysFromSliceToSliceAndSeriesToSeries)
{
    ViewerState state(200, 160, 64, 64);
    state.SetFrames(1, 5);
    state.SetSeries(1, 2);
    state.Apply(Press(Key::RotateRight));
    state.Apply(Press(Key::ZoomIn));
    state.Apply(Press(Key::PresetBone));
    const zyp_display::PipelineSettings before = state.Settings();
    EXPECT_EQ(state.Apply(Press(Key::FrameNext)), zyp_view::kFrame | zyp_view::kRedraw);
    EXPECT_EQ(state.Apply(Press(Key::SeriesNext)), zyp_view::kSeries | zyp_view::kRedraw);
    EXPECT_EQ(state.series(), 2);
    EXPECT_EQ(state.Apply(Press(Key::SeriesNext)), zyp_view::kNothing);  // there is no third
    state.SetImageSize(64, 64);
    const zyp_display::PipelineSettings after = state.Settings();
    EXPECT_EQ(after.factor, before.factor);
    EXPECT_EQ(after.rotate, before.rotate);
    EXPECT_EQ(after.windowCenter, before.windowCenter);
    // Backspace resets the view, not the place in the study.
    state.Apply(Press(Key::Reset));
    EXPECT_EQ(state.series(), 2);
    EXPECT_EQ(state.frame(), 2);
    EXPECT_EQ(state.Settings().rotate, 0);
}

TEST(SeriesNavigation, TheListTakesTheRightOfTheWindowAndAClickPicksASeries)
{
    ViewerState state(600, 300, 64, 64);
    state.SetSeries(1, 3);
    state.Apply(Press(Key::SeriesList));
    EXPECT_EQ(state.canvasWidth(), 600 - zyp_view::kSeriesListWidth);
    InputEvent click;
    click.kind = InputEvent::Kind::ButtonDown;
    click.button = Button::Left;
    click.x = 600 - zyp_view::kSeriesListWidth + 10;
    click.y = 2 * zyp_view::kSeriesListLine + 1;  // the third line
    EXPECT_EQ(state.Apply(click), zyp_view::kSeries | zyp_view::kRedraw);
    EXPECT_EQ(state.series(), 3);
    click.y = 5 * zyp_view::kSeriesListLine;  // below the last series
    EXPECT_EQ(state.Apply(click), zyp_view::kNothing);
    state.Apply(Press(Key::SeriesList));
    EXPECT_EQ(state.canvasWidth(), 600);
    // A window too narrow for the list and an image keeps the image.
    ViewerState narrow(200, 300, 64, 64);
    narrow.Apply(Press(Key::SeriesList));
    EXPECT_EQ(narrow.canvasWidth(), 200);
}

}  // namespace
