#include "view_session.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include <array>
#include <filesystem>
#include <optional>
#include <vector>

#include "drawing/bitmap_font.h"
#include "drawing/png_writer.h"
#include "pipeline/view_annotations.h"
#include "reading/dicom_attributes.h"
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
            if (!text.empty()) {
                text += '+';
            }
            text += name;
        }
    }
    return text.empty() ? "none" : text;
}

std::string Fixed(double v, int decimals)
{
    char text[48];
    std::snprintf(text, sizeof(text), "%.*f", decimals, v);
    return text;
}

// What the mouse points at: the image pixel, its values, and where it lies in
// the patient when the image says so.
std::string CursorText(const ViewerState& state, const zyp_display::SourceImage& image)
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    if (!state.Cursor(&x, &y)) {
        return {};
    }
    double imageX = 0.0;
    double imageY = 0.0;
    zyp_display::DisplayToImage(state.Settings(), image.width, image.height, x + 0.5, y + 0.5, &imageX, &imageY);
    const auto column = static_cast<std::int32_t>(std::floor(imageX));
    const auto row = static_cast<std::int32_t>(std::floor(imageY));
    zyp_display::PixelValue value;
    if (!std::isfinite(imageX) || !std::isfinite(imageY) ||
        !zyp_display::PixelAt(image, column, row, &value)) {
        return "OUTSIDE THE IMAGE";
    }
    std::string text = "X " + std::to_string(column) + " Y " + std::to_string(row);
    if (value.colour) {
        text += " RGB " + std::to_string(value.rgb[0]) + "," + std::to_string(value.rgb[1]) + "," +
                std::to_string(value.rgb[2]);
    } else {
        const std::string unit = image.attributes ? image.attributes->unit : std::string();
        text += " STORED " + std::to_string(value.stored);
        // Real values are said when a rescale or a unit gives them a meaning of their own.
        if (!unit.empty() || image.rescaleSlope != 1.0f || image.rescaleIntercept != 0.0f) {
            text += " REAL " + Short(value.real) + (unit.empty() ? "" : " " + zyp_display::SafeDisplayText(unit, 16));
        }
    }
    std::array<double, 3> patient{};
    if (zyp_display::PatientPoint(image, column, row, &patient)) {
        text += " PATIENT " + Fixed(patient[0], 1) + "," + Fixed(patient[1], 1) + "," + Fixed(patient[2], 1) + " MM";
    }
    return text;
}

// The status items in the order they are said.
std::vector<std::string> StatusItems(const PipelineSettings& s, const PipelineReport& report, const ViewerState& state,
                                     const zyp_display::SourceImage& image, double milliseconds)
{
    std::vector<std::string> items;
    const std::string cursor = CursorText(state, image);
    if (!cursor.empty()) {
        items.push_back(cursor);
    }
    items.push_back("C " + Short(report.windowCenter) + " W " + Short(report.windowWidth) +
                    (s.invert ? " INVERTED" : ""));
    char zoom[32];
    std::snprintf(zoom, sizeof(zoom), "%.3g", s.factor);
    items.push_back("ZOOM " + std::string(zoom) + (s.bicubic ? " BICUBIC" : " BILINEAR"));
    const std::string orientation = state.OrientationText();
    if (!orientation.empty()) {
        items.push_back(orientation);
    }
    if (s.lens) {
        items.push_back("LENS " + Short(s.lensFactor) + "X");
    }
    std::string frame = "FRAME " + std::to_string(state.frame());
    if (state.frameCount() > 0) {
        frame += "/" + std::to_string(state.frameCount());
    }
    items.push_back(frame);
    if (state.frameCount() > 1) {
        items.push_back((state.playing() ? "PLAYING " : "CINE ") + Short(state.cineRate()) + "/S");
    }
    if (state.ruler().shown) {
        items.push_back("RULER " + zyp_display::RulerLength(image, state.ruler()));
    } else if (state.measuring()) {
        items.push_back("MEASURE: DRAG A RULER");
    }
    items.push_back(Fixed(milliseconds, 1) + " MS");
    return items;
}

void DrawStatus(Raster& window, std::int32_t top, const std::vector<std::string>& items, const unsigned char colour[3])
{
    zyp_display::FillRect(window, 0, top, window.width, kStatusHeight, kOverlayBackground);
    int scale = 1;
    const std::vector<std::string> lines = StatusLines(items, window.width, &scale);
    const int pitch = (zyp_display::kGlyphHeight + 2) * scale;
    const int height = static_cast<int>(lines.size()) * pitch - 2 * scale;
    int y = top + (kStatusHeight - height) / 2;
    for (const std::string& line : lines) {
        zyp_display::DrawLabel(line, 4, y, scale, [&](int x, int py) {
            if (py < top + kStatusHeight) {
                zyp_display::FillRect(window, x, py, 1, 1, colour);
            }
        });
        y += pitch;
    }
}

}  // namespace

std::vector<std::string> StatusLines(const std::vector<std::string>& items, std::int32_t width, int* scale)
{
    for (int s : {2, 1}) {
        const int most = s == 2 ? 2 : 4;
        const std::size_t perLine =
            static_cast<std::size_t>(std::max<std::int32_t>(1, (width - 8) / (zyp_display::kGlyphAdvance * s)));
        std::vector<std::string> lines(1);
        bool fits = true;
        for (const std::string& item : items) {
            const std::string& piece = item;
            const std::string joined = lines.back().empty() ? piece : lines.back() + "  " + piece;
            if (joined.size() <= perLine) {
                lines.back() = joined;
                continue;
            }
            if (!lines.back().empty()) {
                if (static_cast<int>(lines.size()) == most) {
                    fits = false;
                    break;
                }
                lines.emplace_back();
            }
            lines.back() = piece.substr(0, perLine);
            if (piece.size() > perLine) {
                fits = false;
            }
        }
        if (fits || s == 1) {
            *scale = s;
            if (!fits) {
                std::string& last = lines.back();
                last = last.substr(0, perLine - 1) + "~";
            }
            return lines;
        }
    }
    return {};
}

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

void OpeningCanvas(std::int32_t imageWidth, std::int32_t imageHeight, std::int32_t screenWidth,
                   std::int32_t screenHeight, std::int32_t* width, std::int32_t* height)
{
    if (screenWidth <= 0 || screenHeight <= 0) {
        screenWidth = 1024;
        screenHeight = 768;
    }
    // The rest of the screen is left to the window's frame and title.
    const double roomWidth = std::max(64.0, std::floor(screenWidth * kScreenShare));
    const double roomHeight = std::max(64.0, std::floor(screenHeight * kScreenShare) - kStatusHeight);
    const double shrink = std::min({1.0, roomWidth / imageWidth, roomHeight / imageHeight});
    const auto side = [](double image, double room) {
        const double wanted = std::max(std::floor(image), static_cast<double>(kMinimumOpeningSide));
        return static_cast<std::int32_t>(std::min(wanted, room));
    };
    *width = side(imageWidth * shrink, roomWidth);
    *height = side(imageHeight * shrink, roomHeight);
}

void ViewSession::InitialCanvas(std::int32_t screenWidth, std::int32_t screenHeight, std::int32_t* width,
                                std::int32_t* height) const
{
    if (sizeWidth_ > 0) {
        *width = sizeWidth_;
        *height = sizeHeight_;
        return;
    }
    OpeningCanvas(image_->width, image_->height, screenWidth, screenHeight, width, height);
}

void ViewSession::Attach(ViewerState& state) const
{
    state.SetImageSize(image_->width, image_->height);
    state.SetFrames(frame_, file_ ? file_->FrameCount() : 1);
    if (image_->attributes) {
        if (const std::optional<double> rate = zyp_display::FileFrameRate(*image_->attributes)) {
            state.SetCineRate(*rate);
        }
    }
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
    Raster window(width, height + kStatusHeight, 3);
    PipelineReport report;
    std::string refused;
    try {
        Raster area(width, height, 3);
        zyp_display::PasteRaster(area, pipeline_->Run(settings, &report), 0, 0);
        zyp_display::AnnotationSettings annotations;
        annotations.overlays = state.overlays();
        annotations.ruler = state.ruler();
        zyp_display::DrawAnnotations(area, *image_, settings, report, annotations);
        zyp_display::PasteRaster(window, area, 0, 0);
        state.SetShownWindow(report.windowCenter, report.windowWidth);
    } catch (const zyp_display::ToolError& error) {
        // The library refuses some views (an image area below 16 pixels, say);
        // the viewer stays open and says why.
        refused = error.what();
        zyp_display::FillRect(window, 0, 0, width, height, kRefusedArea);
    }
    const double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    shown_ = Raster(width, height, 3);
    std::copy(window.data.begin(), window.data.begin() + static_cast<std::ptrdiff_t>(shown_.data.size()),
              shown_.data.begin());

    const std::string& problem = refused.empty() ? message_ : refused;
    std::vector<std::string> items = StatusItems(settings, report, state, *image_, milliseconds);
    if (!notice_.empty()) {
        items.push_back(notice_);
    }
    if (problem.empty()) {
        DrawStatus(window, height, items, kOverlayText);
    } else {
        DrawStatus(window, height, {problem}, kErrorText);
    }
    // The status items but the time, for --report.
    std::string status;
    for (const std::string& item : items) {
        if (item.size() < 3 || item.compare(item.size() - 3, 3, " MS") != 0) {
            status += (status.empty() ? "" : "; ") + item;
        }
    }

    // zyp-display reads the first frame when none is named, and takes
    // --frame for DICOM files only.
    const int frame = file_ && file_->IsDicom() && (frameGiven_ != 0 || frame_ > 1) ? frame_ : 0;
    char time[32];
    std::snprintf(time, sizeof(time), "%.3f", milliseconds);
    report_ = "canvas=" + std::to_string(width) + "x" + std::to_string(height) + " stages=" + Stages(report.stages) +
              " ms=" + time + " frame=" + std::to_string(frame_) +
              (problem.empty() ? "" : " error=\"" + problem + "\"") + " status=\"" + status + "\" | " +
              DisplayArguments(settings, frame, state.overlays(), state.ruler());
    return window;
}

std::string ViewSession::SaveShown()
{
    notice_.clear();
    try {
        for (int n = 1; n < 1000000; ++n) {
            const std::string name = "zyp-view-" + std::to_string(n) + ".png";
            if (!std::filesystem::exists(name) && zyp_display::WriteNewPng(name, shown_)) {
                notice_ = "SAVED " + name;
                return name;
            }
        }
        notice_ = "NOT SAVED: NO FREE NAME";
    } catch (const std::exception& error) {
        notice_ = std::string("NOT SAVED: ") + error.what();
    }
    return {};
}

}  // namespace zyp_view
