// The viewer's state machine over streams of events: keys, drags, the wheel,
// resizes, leaving the window, cine ticks and frame steps, each state drawn through the
// display pipeline (kept between pictures, as the viewer keeps it) on objects
// of the library. Every state must give a picture of its image area or a
// refusal with a message, and the reset key must give the state the viewer
// starts with.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ZYPDynamicOperations.h"
#include "library_host/library_host.h"
#include "pipeline/display_pipeline.h"
#include "reading/source_image.h"
#include "tool_error.h"
#include "viewer_event_codes.h"
#include "viewer_state.h"
#include "fuzz_check.h"

namespace {

using zyp_display::PipelineSettings;
using zyp_display::PixelFormat;
using zyp_view::Button;
using zyp_view::InputEvent;
using zyp_view::Key;
using zyp_view::ViewerState;

constexpr int kMaxEvents = 64;
// Image areas up to this side: a real window's sizes, drawn quickly enough
// for many states a second.
constexpr std::int32_t kMaxCanvasSide = 640;

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::int32_t Coordinate()
    {
        // Mostly inside a small area, sometimes far outside it.
        const std::uint8_t b = Byte();
        return b < 240 ? static_cast<std::int32_t>(Byte()) * 3 - 40 : static_cast<std::int16_t>(Byte() << 8 | Byte());
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

struct Picture {
    PixelFormat format;
    std::int32_t width, height;
};
// Gray 8 and 16, both colour layouts, and one smaller than the library's minimum.
constexpr Picture kPictures[] = {{PixelFormat::Gray16, 40, 30}, {PixelFormat::Gray8, 23, 17},
                                 {PixelFormat::Rgb24, 33, 16},  {PixelFormat::RgbPlanar, 16, 21},
                                 {PixelFormat::Gray8, 6, 5}};

zyp_display::SourceImage MakeImage(const Picture& picture)
{
    zyp_display::SourceImage image;
    image.format = picture.format;
    image.width = picture.width;
    image.height = picture.height;
    image.pixels.resize(static_cast<std::size_t>(zyp_display::SourceBytes(picture.format, picture.width, picture.height)));
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
    }
    if (picture.format == PixelFormat::Gray16) {
        image.highBit = 11;
        for (std::size_t i = 1; i < image.pixels.size(); i += 2) {
            image.pixels[i] &= 0x0F;
        }
        image.rescaleSlope = 1.0f;
        image.rescaleIntercept = -1024.0f;
        image.windows = {{"file window", 40.0, 400.0}};
    }
    image.description = "fuzz picture";
    return image;
}

// One component per format for the whole run, from the library's class objects.
const zyp_display::Component& ComponentOf(PixelFormat format)
{
    static std::unique_ptr<zyp_display::Component> components[4];
    auto& component = components[static_cast<int>(format)];
    if (!component) {
        component = std::make_unique<zyp_display::Component>();
        zyp_display::ComPtr<IUnknown> object;
        zyp_display::CreateThroughClassObject(&DllGetClassObject, format, object);
        zyp_display::QueryInterfaces(object.Get(), format, *component);
    }
    return *component;
}

void SameSettings(const PipelineSettings& a, const PipelineSettings& b)
{
    FUZZ_CHECK(a.window == b.window && a.windowCenter == b.windowCenter && a.windowWidth == b.windowWidth);
    FUZZ_CHECK(a.bicubic == b.bicubic && a.factorGiven == b.factorGiven && a.factor == b.factor);
    FUZZ_CHECK(a.displayGiven == b.displayGiven && a.displayWidth == b.displayWidth &&
                 a.displayHeight == b.displayHeight);
    FUZZ_CHECK(a.rotate == b.rotate && a.flipVertical == b.flipVertical && a.flipHorizontal == b.flipHorizontal);
    FUZZ_CHECK(a.panX == b.panX && a.panY == b.panY);
    FUZZ_CHECK(a.lens == b.lens && a.lensFactor == b.lensFactor);
}

// Draws the state as the viewer does: a picture of the image area, or the
// library's or the pipeline's refusal with its message.
void Render(zyp_display::DisplayPipeline& pipeline, ViewerState& state)
{
    const PipelineSettings settings = state.Settings();
    FUZZ_CHECK(settings.displayGiven && settings.displayWidth >= 1 && settings.displayHeight >= 1);
    zyp_display::PipelineReport report;
    try {
        const zyp_display::Raster picture = pipeline.Run(settings, &report);
        FUZZ_CHECK(picture.width == settings.displayWidth && picture.height == settings.displayHeight);
        FUZZ_CHECK(picture.data.size() == static_cast<std::size_t>(picture.width) * picture.height * picture.channels);
        state.SetShownWindow(report.windowCenter, report.windowWidth);
    } catch (const zyp_display::ToolError& error) {
        FUZZ_CHECK(error.code() == zyp_display::ExitCode::OperationRefused ||
                     error.code() == zyp_display::ExitCode::Usage);
        FUZZ_CHECK(*error.what() != '\0');
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    const Picture& picture = kPictures[in.Byte() % std::size(kPictures)];
    const int frames = in.Byte() % 4;  // 0: not known
    const zyp_display::SourceImage image = MakeImage(picture);
    zyp_display::DisplayPipeline pipeline(ComponentOf(picture.format), image);

    const std::int32_t canvasWidth = 16 + in.Byte() * 2;
    const std::int32_t canvasHeight = 16 + in.Byte() * 2;
    ViewerState state(canvasWidth, canvasHeight, image.width, image.height);
    state.SetFrames(1, frames);
    Render(pipeline, state);

    constexpr Button kButtons[] = {Button::None, Button::Left, Button::Middle, Button::Right};
    const int keys = static_cast<int>(Key::SeriesList) + 1;
    for (int n = 0; n < kMaxEvents && !in.empty(); ++n) {
        InputEvent event;
        const std::uint8_t kind = in.Byte();
        switch (kind % zyp_fuzz::kEventCodes) {
        case zyp_fuzz::kEventKey:
            event.kind = InputEvent::Kind::KeyDown;
            event.key = static_cast<Key>(in.Byte() % keys);
            break;
        case zyp_fuzz::kEventButtonDown:
        case zyp_fuzz::kEventButtonUp:
            event.kind = kind % zyp_fuzz::kEventCodes == zyp_fuzz::kEventButtonDown ? InputEvent::Kind::ButtonDown
                                                                                    : InputEvent::Kind::ButtonUp;
            event.button = kButtons[in.Byte() % 4];
            event.x = in.Coordinate();
            event.y = in.Coordinate();
            break;
        case zyp_fuzz::kEventMotion:
            event.kind = InputEvent::Kind::Motion;
            event.x = in.Coordinate();
            event.y = in.Coordinate();
            break;
        case zyp_fuzz::kEventWheel:
            event.kind = InputEvent::Kind::Wheel;
            event.wheel = static_cast<std::int8_t>(in.Byte());
            event.x = in.Coordinate();
            event.y = in.Coordinate();
            break;
        case zyp_fuzz::kEventResize:
            // Sizes a window system may report, 0 and negative ones too.
            event.kind = InputEvent::Kind::Resize;
            event.x = static_cast<std::int32_t>(in.Byte() * kMaxCanvasSide / 255) - 2;
            event.y = static_cast<std::int32_t>(in.Byte() * kMaxCanvasSide / 255) - 2;
            break;
        case zyp_fuzz::kEventTick:
            event.kind = InputEvent::Kind::Tick;
            break;
        default:
            event.kind = InputEvent::Kind::Leave;
            break;
        }
        const unsigned change = state.Apply(event);
        FUZZ_CHECK((change & ~127u) == 0);
        if (change & zyp_view::kFrame) {
            FUZZ_CHECK(state.frame() >= 1 && (frames == 0 || state.frame() <= frames));
        }
        if (change & (zyp_view::kRedraw | zyp_view::kFrame)) {
            Render(pipeline, state);
        }
        if (event.kind == InputEvent::Kind::KeyDown && event.key == Key::Reset) {
            ViewerState first(state.canvasWidth(), state.canvasHeight(), image.width, image.height);
            first.SetFrames(state.frame(), state.frameCount());
            SameSettings(state.Settings(), first.Settings());
            FUZZ_CHECK(state.Factor() == first.Factor() && state.DegreesCounterClockwise() == 0 &&
                         !state.Mirrored() && state.LensFactor() == first.LensFactor());
        }
    }
    return 0;
}
