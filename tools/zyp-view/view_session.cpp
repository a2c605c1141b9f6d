#include "view_session.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "drawing/bitmap_font.h"
#include "reading/phantom.h"
#include "tool_error.h"
#include "viewer_options.h"

namespace zyp_view {
namespace {

using zyp_display::PipelineReport;
using zyp_display::PipelineSettings;
using zyp_display::Raster;

const unsigned char kOverlayBackground[3] = {24, 24, 32};
const unsigned char kOverlayText[3] = {255, 220, 90};
const unsigned char kErrorText[3] = {255, 110, 90};
const unsigned char kRefusedArea[3] = {48, 16, 16};

// Four significant digits: CT windows in whole units, a dose in gray still readable.
std::string Short(double v)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.4g", v);
    return text;
}

std::string Stages(unsigned stages)
{
    std::string text;
    const std::pair<unsigned, const char*> names[] = {{zyp_display::kStageWindow, "window"},
                                                       {zyp_display::kStageZoom, "zoom"},
                                                       {zyp_display::kStageLens, "lens"},
                                                       {zyp_display::kStageOrient, "orient"}};
    for (const auto& [bit, name] : names) {
        if (stages & bit) {
            text += (text.empty() ? "" : "+") + std::string(name);
        }
    }
    return text.empty() ? "none" : text;
}

std::string OverlayLine(const PipelineSettings& s, const PipelineReport& report, const ViewerState& state,
                        double milliseconds)
{
    std::string text = "C " + Short(report.windowCenter) + " W " + Short(report.windowWidth);
    char zoom[32];
    std::snprintf(zoom, sizeof(zoom), "%.3g", s.factor);
    text += "  ZOOM " + std::string(zoom) + (s.bicubic ? " BICUBIC" : " BILINEAR");
    text += "  ROT " + std::to_string(s.rotate);
    if (s.flipVertical || s.flipHorizontal) {
        text += std::string(" FLIP ") + (s.flipVertical ? "V" : "") + (s.flipHorizontal ? "H" : "");
    }
    if (s.lens) {
        text += "  LENS " + Short(s.lensFactor) + "X";
    }
    text += "  FRAME " + std::to_string(state.frame());
    if (state.frameCount() > 0) {
        text += "/" + std::to_string(state.frameCount());
    }
    char time[32];
    std::snprintf(time, sizeof(time), "  %.1f MS", milliseconds);
    return text + time;
}

void DrawOverlay(Raster& window, std::int32_t top, const std::string& text, const unsigned char colour[3])
{
    zyp_display::FillRect(window, 0, top, window.width, kOverlayHeight, kOverlayBackground);
    // Twice the font's size when the line fits, else its own size.
    const int scale = zyp_display::TextWidth(text, 2) + 8 <= window.width ? 2 : 1;
    const int y = top + (kOverlayHeight - zyp_display::kGlyphHeight * scale) / 2;
    zyp_display::DrawLabel(text, 4, y, scale, [&](int x, int py) {
        if (py < top + kOverlayHeight) {
            zyp_display::FillRect(window, x, py, 1, 1, colour);
        }
    });
}

}  // namespace

ViewSession::ViewSession(const ViewerOptions& options)
    : input_(options.input), library_(options.library), frameGiven_(options.frame), sizeWidth_(options.width),
      sizeHeight_(options.height), frame_(std::max(options.frame, 1))
{
    if (!input_.empty()) {
        file_ = std::make_unique<zyp_display::ImageFile>(input_);
        if (frameGiven_ != 0 && !file_->IsDicom()) {
            throw zyp_display::ToolError(zyp_display::ExitCode::BadInput,
                                         input_ + ": --frame applies to DICOM files only");
        }
    }
    Open(frame_);
}

ViewSession::~ViewSession()
{
    // The pipeline refers to the image and the component.
    pipeline_.reset();
}

void ViewSession::Open(int frame)
{
    auto image = std::make_unique<zyp_display::SourceImage>(file_ ? file_->Frame(frame) : zyp_display::MakePhantom());
    zyp_display::Component component;
    const bool sameClass = image_ && component_.library && image->format == image_->format;
    if (!sameClass) {
        component = zyp_display::CreateComponent(image->format, library_);
    }
    pipeline_.reset();
    image_ = std::move(image);
    if (!sameClass) {
        component_ = std::move(component);
    }
    pipeline_ = std::make_unique<zyp_display::DisplayPipeline>(component_, *image_);
}

void ViewSession::InitialCanvas(std::int32_t* width, std::int32_t* height) const
{
    *width = sizeWidth_ > 0 ? sizeWidth_ : std::clamp<std::int32_t>(image_->width, 320, 1024);
    *height = sizeHeight_ > 0 ? sizeHeight_ : std::clamp<std::int32_t>(image_->height, 240, 768);
}

void ViewSession::Attach(ViewerState& state) const
{
    state.SetImageSize(image_->width, image_->height);
    state.SetFrames(frame_, file_ ? file_->FrameCount() : 1);
}

void ViewSession::LoadFrame(ViewerState& state)
{
    if (state.frame() == frame_) {
        return;
    }
    try {
        Open(state.frame());
        frame_ = state.frame();
        message_.clear();
        state.SetImageSize(image_->width, image_->height);
    } catch (const zyp_display::ToolError& error) {
        message_ = "FRAME " + std::to_string(state.frame()) + ": " + error.what();
        state.SetFrames(frame_, state.frameCount());
    }
}

Raster ViewSession::Render(ViewerState& state)
{
    const auto start = std::chrono::steady_clock::now();
    const PipelineSettings settings = state.Settings();
    const std::int32_t width = settings.displayWidth;
    const std::int32_t height = settings.displayHeight;
    Raster window(width, height + kOverlayHeight, 3);
    PipelineReport report;
    std::string refused;
    try {
        zyp_display::PasteRaster(window, pipeline_->Run(settings, &report), 0, 0);
        state.SetShownWindow(report.windowCenter, report.windowWidth);
    } catch (const zyp_display::ToolError& error) {
        // The library refuses some views (an image area below 16 pixels, say);
        // the viewer stays open and says why.
        refused = error.what();
        zyp_display::FillRect(window, 0, 0, width, height, kRefusedArea);
    }
    const double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    const std::string& problem = refused.empty() ? message_ : refused;
    if (problem.empty()) {
        DrawOverlay(window, height, OverlayLine(settings, report, state, milliseconds), kOverlayText);
    } else {
        DrawOverlay(window, height, problem, kErrorText);
    }

    // zyp-display reads the first frame when none is named, and takes
    // --frame for DICOM files only.
    const int frame = file_ && file_->IsDicom() && (frameGiven_ != 0 || frame_ > 1) ? frame_ : 0;
    char time[32];
    std::snprintf(time, sizeof(time), "%.3f", milliseconds);
    report_ = "canvas=" + std::to_string(width) + "x" + std::to_string(height) + " stages=" + Stages(report.stages) +
              " ms=" + time + " frame=" + std::to_string(frame_) +
              (problem.empty() ? "" : " error=\"" + problem + "\"") + " | " + DisplayArguments(settings, frame);
    return window;
}

}  // namespace zyp_view
