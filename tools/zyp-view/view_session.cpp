/*
 * Turns the inputs into the picture of the viewer's window and keeps the shown slice in place
 * while the inputs are still being scanned. The constructor reads up to the first image and shows
 * it; Attach copies its size and position into the ViewerState, and LoadFrame follows the state
 * when another frame is asked for. Show gets a slice through the cache and Adopt rebuilds the
 * pipeline around it, while Idle advances the scan and Relocate finds the shown slice again by
 * key. Render leaves behind the raster that SaveShown writes and the text of Report. Positions are
 * 0-based here, 1-based in the state.
 */
#include "view_session.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>

#include <array>
#include <filesystem>
#include <optional>
#include <vector>

#include "drawing/bitmap_font.h"
#include "drawing/png_writer.h"
#include "files/file_names.h"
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
// Fills the image area when drawing the view throws a ToolError.
const unsigned char kRefusedArea[3] = {48, 16, 16};

// Four significant digits: CT windows in whole units, a dose in gray still readable.
std::string Short(double v)
{
    // %.4g drops trailing zeros and turns to an exponent from 10000 up: 40.0 gives 40, 0.0123456
    // gives 0.01235, 12346 gives 1.235e+04.
    char text[32];
    std::snprintf(text, sizeof(text), "%.4g", v);
    return text;
}

// Joins the names of the set bits in the order of the table, so window and lens together give
// "window+lens"; a bit without an entry adds nothing.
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
    // snprintf cuts a number longer than the buffer instead of writing past it.
    char text[48];
    std::snprintf(text, sizeof(text), "%.*f", decimals, v);
    return text;
}

// What the mouse points at: the image pixel, its values, and where it lies in
// the patient when the image says so.
std::vector<std::string> CursorItems(const ViewerState& state, const zyp_display::SourceImage& image)
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    if (!state.Cursor(&x, &y)) {
        return {};
    }
    double imageX = 0.0;
    double imageY = 0.0;
    // The half pixel asks for the centre of the display pixel, not its corner.
    zyp_display::DisplayToImage(state.Settings(), image.width, image.height, x + 0.5, y + 0.5, &imageX, &imageY);
    // floor and not a plain cast: -0.2 has to become column -1, outside the image, where a cast
    // would give column 0.
    const auto column = static_cast<std::int32_t>(std::floor(imageX));
    const auto row = static_cast<std::int32_t>(std::floor(imageY));
    zyp_display::PixelValue value;
    if (!std::isfinite(imageX) || !std::isfinite(imageY) ||
        !zyp_display::PixelAt(image, column, row, &value)) {
        return {"OUTSIDE THE IMAGE"};
    }
    std::vector<std::string> items = {"X " + std::to_string(column) + " Y " + std::to_string(row)};
    // Good only until the push_back of the patient position below, which may move the strings;
    // what is appended through it has to come before that.
    std::string& text = items.front();
    if (value.colour) {
        text += " RGB " + std::to_string(value.rgb[0]) + "," + std::to_string(value.rgb[1]) + "," +
                std::to_string(value.rgb[2]);
    } else {
        const std::string unit = image.attributes ? image.attributes->unit : std::string();
        // The file's own stored value: the reader may have brought the
        // samples to the library's (1-bit to 0 and 255, 32-bit to 16 bits),
        // keeping the real values, so the file's rescale takes them back
        // (a scaled 32-bit sample to within half the new slope).
        long long stored = value.stored;
        if (image.attributes && image.fileRescaleSlope != 0.0 && std::isfinite(value.real)) {
            // Undoes the file's rescale: with slope 2 and intercept -1024, a real value of 40 was
            // stored as (40 + 1024) / 2 = 532.
            const double fileStored = (value.real - image.fileRescaleIntercept) / image.fileRescaleSlope;
            // Up to this bound the result fits a long long and a double still holds whole numbers
            // exactly; beyond it the reader's own stored value is shown.
            if (std::fabs(fileStored) < 9e15) {
                stored = std::llround(fileStored);
            }
        }
        text += " STORED " + std::to_string(stored);
        // Real values are said when a rescale or a unit gives them a meaning of their own.
        if (!unit.empty() || image.rescaleSlope != 1.0f || image.rescaleIntercept != 0.0f) {
            text += " REAL " + Short(value.real) + (unit.empty() ? "" : " " + zyp_display::SafeDisplayText(unit, 16));
        }
    }
    std::array<double, 3> patient{};
    if (zyp_display::PatientPoint(image, column, row, &patient)) {
        items.push_back("PATIENT " + Fixed(patient[0], 1) + "," + Fixed(patient[1], 1) + "," + Fixed(patient[2], 1) +
                        " MM");
    }
    return items;
}

// The status items in the order they are said.
std::vector<std::string> StatusItems(const PipelineSettings& s, const PipelineReport& report, const ViewerState& state,
                                     const zyp_display::SourceImage& image, double milliseconds, bool slices)
{
    // The cursor comes first because StatusLines cuts from the end when room runs out.
    std::vector<std::string> items = CursorItems(state, image);
    // Center and width are those the report says were used, not those asked for in the settings.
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
    if (state.seriesCount() > 1) {
        items.push_back("SERIES " + std::to_string(state.series()) + "/" + std::to_string(state.seriesCount()));
    }
    std::string frame = (slices ? "SLICE " : "FRAME ") + std::to_string(state.frame());
    if (state.frameCount() > 0) {
        frame += "/" + std::to_string(state.frameCount());
    }
    items.push_back(frame);
    if (state.frameCount() > 1) {
        items.push_back((state.playing() ? "PLAYING " : "CINE ") + Short(state.cineRate()) + "/S");
    }
    // A ruler that is shown takes the place of the prompt to draw one.
    if (state.ruler().shown) {
        items.push_back("RULER " + zyp_display::RulerLength(image, state.ruler()));
    } else if (state.measuring()) {
        items.push_back("MEASURE: DRAG A RULER");
    }
    // Render recognises this item by its ending " MS" and leaves it out of the report, so the
    // ending must stay the same in both places and no other item should end that way.
    items.push_back(Fixed(milliseconds, 1) + " MS");
    return items;
}

void DrawStatus(Raster& window, std::int32_t top, const std::vector<std::string>& items, const unsigned char colour[3])
{
    zyp_display::FillRect(window, 0, top, window.width, kStatusHeight, kOverlayBackground);
    int scale = 1;
    const std::vector<std::string> lines = StatusLines(items, window.width, &scale);
    const int pitch = (zyp_display::kGlyphHeight + 2) * scale;
    // The gap below the last line is not counted, 2 pixels at scale 1 and 4 at scale 2, so the
    // text itself is centred in the strip.
    const int height = static_cast<int>(lines.size()) * pitch - 2 * scale;
    int y = top + (kStatusHeight - height) / 2;
    for (const std::string& line : lines) {
        zyp_display::DrawLabel(line, 4, y, scale, [&](int x, int py) {
            // Clips glyph pixels that would fall below the strip.
            if (py < top + kStatusHeight) {
                zyp_display::FillRect(window, x, py, 1, 1, colour);
            }
        });
        y += pitch;
    }
}

}  // namespace

// Packs the items greedily, two spaces between them, first for two lines at scale 2. If something
// had to be cut there, the packing starts afresh for four lines at scale 1, and that result is
// returned whether cut or not.
std::vector<std::string> StatusLines(const std::vector<std::string>& items, std::int32_t width, int* scale)
{
    const std::string mark = "...";
    for (int s : {2, 1}) {
        const std::size_t most = s == 2 ? 2 : 4;
        // Four pixels stay free on either side. The minimum of four characters keeps perLine -
        // mark.size() at 1 or more; as an unsigned value it would wrap on a very narrow window.
        const std::size_t perLine = static_cast<std::size_t>(
            std::max<std::int32_t>(static_cast<std::int32_t>(mark.size()) + 1,
                                   (width - 8) / (zyp_display::kGlyphAdvance * s)));
        std::vector<std::string> lines(1);
        bool cut = false;
        for (const std::string& item : items) {
            // With 20 characters to a line, items of 10 and 6 join to 10 + 2 + 6 = 18 and fit; a
            // further one of 7 would make 27 and starts a new line.
            const std::string joined = lines.back().empty() ? item : lines.back() + "  " + item;
            if (joined.size() <= perLine) {
                lines.back() = joined;
                continue;
            }
            if (!lines.back().empty()) {
                if (lines.size() == most) {
                    // What is left does not fit: the last line says so.
                    std::string& last = lines.back();
                    // Makes room for the mark: at 20 characters to a line, a last line of 18 keeps
                    // 17 and ends in the mark, while one of 15 keeps its whole text.
                    last = last.substr(0, std::min(last.size(), perLine - mark.size())) + mark;
                    cut = true;
                    break;
                }
                lines.emplace_back();
            }
            // An item longer than a whole line is cut by itself, which also counts as a cut and so
            // rules out scale 2.
            lines.back() = item.size() <= perLine ? item : item.substr(0, perLine - mark.size()) + mark;
            cut = cut || item.size() > perLine;
        }
        if (!cut || s == 1) {
            *scale = s;
            return lines;
        }
    }
    return {};
}

ViewSession::ViewSession(const ViewerOptions& options)
    : inputs_(options.inputs), oneFile_(zyp_display::IsOneImageFile(options.inputs)),
      cacheBytes_(options.cacheBytes), library_(options.library), frameGiven_(options.frame),
      sizeWidth_(options.width), sizeHeight_(options.height)
{
    // Without inputs neither scan_ nor cache_ is made. The other methods take a null scan_ as the
    // sign of the phantom, and OpenDropped makes the cache when it is first needed.
    if (inputs_.empty()) {
        Adopt(std::make_shared<const zyp_display::SourceImage>(zyp_display::MakePhantom()));
        return;
    }
    if (frameGiven_ != 0 && !oneFile_) {
        throw zyp_display::ToolError(zyp_display::ExitCode::Usage,
                                     "--frame applies to one input file (see --help)");
    }
    cache_ = std::make_unique<zyp_display::SliceCache>(cacheBytes_);
    if (!StartScan(inputs_)) {
        if (oneFile_) {
            // The reader says best what is wrong with the one file.
            zyp_display::ImageFile file(inputs_.front());
            // Meant to throw the reader's own error; if it returns, the scan's summary and first
            // problem are reported below.
            file.Frame(1);
        }
        const std::vector<std::string>& problems = scan_->problems();
        throw zyp_display::ToolError(zyp_display::ExitCode::BadInput,
                                     "no image in the input (" + scan_->Summary() + ")" +
                                         (problems.empty() ? "" : ": " + problems.front()));
    }
    const zyp_display::Series& first = scan_->series().front();
    if (oneFile_ && frameGiven_ != 0) {
        if (!first.slices.front().attributes) {
            throw zyp_display::ToolError(zyp_display::ExitCode::BadInput,
                                         inputs_.front() + ": --frame applies to DICOM files only");
        }
        // Has to be checked here, because Show clamps the slice and would quietly display the last
        // frame instead.
        if (frameGiven_ > static_cast<int>(first.slices.size())) {
            throw zyp_display::ToolError(zyp_display::ExitCode::BadInput,
                                         inputs_.front() + ": frame " + std::to_string(frameGiven_) +
                                             " requested, the file has " + std::to_string(first.slices.size()));
        }
    }
    // A frame named on the command line counts as a choice, so Relocate will not jump back to the
    // first slice.
    moved_ = frameGiven_ != 0;
    // Turns the 1-based option into an index: 5 becomes 4, and 0, not given, becomes 0 as well.
    if (!Show(0, oneFile_ ? std::max(frameGiven_, 1) - 1 : 0)) {
        throw zyp_display::ToolError(zyp_display::ExitCode::BadInput, message_);
    }
}

ViewSession::~ViewSession()
{
    // The pipeline refers to the image and the component; the cache's worker
    // ends before the session does.
    pipeline_.reset();
    // Null when the session showed the phantom and nothing was dropped on it.
    if (cache_) {
        cache_->Close();
    }
}

bool ViewSession::StartScan(const std::vector<std::string>& inputs)
{
    auto scan = std::make_unique<zyp_display::SeriesScan>(inputs);
    // A step ends as soon as the first image is in.
    while (scan->series().empty() && scan->Step(std::chrono::milliseconds(50))) {
    }
    if (scan->series().empty()) {
        // The failed scan is kept as well, since the callers build their messages from its summary
        // and problems.
        scan_ = std::move(scan);
        return false;
    }
    scan_ = std::move(scan);
    // Taken as already seen, so Idle calls Relocate only for changes that come after this point.
    revision_ = scan_->revision();
    lastProgress_ = std::chrono::steady_clock::now();
    return true;
}

// Replaces the image and what depends on it. CreateComponent, which may throw, runs before any
// member is touched, so a failure there leaves the old image, component and pipeline working
// together.
void ViewSession::Adopt(std::shared_ptr<const zyp_display::SourceImage> image)
{
    zyp_display::Component component;
    // An image of the same pixel format goes on using the component already there; the pipeline is
    // rebuilt in either case.
    const bool sameClass = image_ && component_.library && image->format == image_->format;
    if (!sameClass) {
        component = zyp_display::CreateComponent(image->format, library_);
    }
    // The old pipeline goes first because it refers to the image and component replaced next.
    pipeline_.reset();
    image_ = std::move(image);
    if (!sameClass) {
        component_ = std::move(component);
    }
    // The pipeline works on the image that image_ holds, so the shared pointer must keep it alive
    // as long as the pipeline exists.
    pipeline_ = std::make_unique<zyp_display::DisplayPipeline>(component_, *image_);
}

bool ViewSession::Show(int series, int slice)
{
    const zyp_display::Series& s = scan_->series()[static_cast<std::size_t>(series)];
    // Slices past either end become the first or last one; a series index is not clamped here and
    // must be valid.
    slice = std::clamp(slice, 0, static_cast<int>(s.slices.size()) - 1);
    const zyp_display::Slice& wanted = s.slices[static_cast<std::size_t>(slice)];
    // The sign of the move for the read-ahead: from slice 5 to 7 gives 1, from 5 to 3 gives -1,
    // and a change of series gives 0.
    const int direction = s.key == seriesKey_ ? (slice > slice_) - (slice < slice_) : 0;
    cache_->Want(zyp_display::ReadAheadOrder(s.slices, static_cast<std::size_t>(slice), direction, cache_->budget()));
    const zyp_display::CachedSlice got = cache_->Get(wanted.key);
    // The picture, position and keys stay as they were; the message counts from 1 as the user
    // does.
    if (!got.image) {
        message_ = (oneFile_ ? "FRAME " : "SLICE ") + std::to_string(slice + 1) + ": " + got.error;
        return false;
    }
    Adopt(got.image);
    // The position is set after Adopt has returned, so if that throws, it still names the picture
    // that was kept.
    series_ = series;
    slice_ = slice;
    seriesKey_ = s.key;
    sliceKey_ = wanted.key;
    message_.clear();
    return true;
}

// Renews the cache's wish list around the slice already shown, without loading another picture.
void ViewSession::ReadAhead(int direction)
{
    const zyp_display::Series& s = scan_->series()[static_cast<std::size_t>(series_)];
    cache_->Want(zyp_display::ReadAheadOrder(s.slices, static_cast<std::size_t>(slice_), direction, cache_->budget()));
}

// Example: a 4096 x 1024 image on a 1920 x 1080 work area has room for 1632 x 878. The shrink is
// 1632 / 4096, which gives 1632 x 408, and the height is then raised to 512; the canvas need not
// have the proportions of the image.
void OpeningCanvas(std::int32_t imageWidth, std::int32_t imageHeight, std::int32_t screenWidth,
                   std::int32_t screenHeight, std::int32_t* width, std::int32_t* height)
{
    if (screenWidth <= 0 || screenHeight <= 0) {
        screenWidth = 1024;
        screenHeight = 768;
    }
    // The rest of the screen is left to the window's frame and title.
    const double roomWidth = std::max(64.0, std::floor(screenWidth * kScreenShare));
    // The lower bound keeps the room positive when a very small screen leaves nothing after the
    // status lines.
    const double roomHeight = std::max(64.0, std::floor(screenHeight * kScreenShare) - kStatusHeight);
    const double shrink = std::min({1.0, roomWidth / imageWidth, roomHeight / imageHeight});
    const auto side = [](double image, double room) {
        // The minimum is applied before the room, so on a small screen the room wins.
        const double wanted = std::max(std::floor(image), static_cast<double>(kMinimumOpeningSide));
        return static_cast<std::int32_t>(std::min(wanted, room));
    };
    *width = side(imageWidth * shrink, roomWidth);
    *height = side(imageHeight * shrink, roomHeight);
}

void ViewSession::InitialCanvas(std::int32_t screenWidth, std::int32_t screenHeight, std::int32_t* width,
                                std::int32_t* height) const
{
    // The width alone decides, so both sides of the size have to be given together.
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
    if (scan_) {
        const zyp_display::Series& s = scan_->series()[static_cast<std::size_t>(series_)];
        state.SetSeries(series_ + 1, static_cast<int>(scan_->series().size()));
        state.SetFrames(slice_ + 1, static_cast<int>(s.slices.size()));
    } else {
        // The phantom counts as one series with one frame.
        state.SetSeries(1, 1);
        state.SetFrames(1, 1);
    }
    if (image_->attributes) {
        // Without a rate in the file the state keeps the one it has.
        if (const std::optional<double> rate = zyp_display::FileFrameRate(*image_->attributes)) {
            state.SetCineRate(*rate);
        }
    }
}

void ViewSession::LoadFrame(ViewerState& state)
{
    // Nothing to do for the phantom or when the state already names the slice shown; this makes
    // repeated calls cheap.
    if (!scan_ || (state.series() == series_ + 1 && state.frame() == slice_ + 1)) {
        return;
    }
    // From here on the user has chosen a place, and Relocate keeps it instead of following the
    // first slice.
    moved_ = true;
    const int series = std::clamp(state.series() - 1, 0, static_cast<int>(scan_->series().size()) - 1);
    // Another series starts at its first slice.
    const int slice = series == series_ ? state.frame() - 1 : 0;
    const bool newSeries = series != series_;
    if (Show(series, slice)) {
        state.SetImageSize(image_->width, image_->height);
        if (newSeries) {
            Attach(state);
        }
    }
    // Runs after success and failure alike: it writes back the clamped position, or the old one
    // when the slice could not be read.
    state.SetSeries(series_ + 1, static_cast<int>(scan_->series().size()));
    state.SetFrames(slice_ + 1, static_cast<int>(scan_->series()[static_cast<std::size_t>(series_)].slices.size()));
}

bool ViewSession::Busy() const
{
    return scan_ && !scan_->done();
}

// Called when the scan's lists have changed, which may have shifted the indices of the shown
// slice; series_ and slice_ are therefore found again from the keys.
void ViewSession::Relocate(ViewerState& state)
{
    const std::vector<zyp_display::Series>& list = scan_->series();
    // Until the user moves, the view follows whatever slice the scan has sorted to the front. If
    // that slice cannot be read, the current one is looked up below like any other.
    if (!moved_ && !(list.front().slices.front().key == sliceKey_) && Show(0, 0)) {
        Attach(state);
        return;
    }
    const int series = scan_->FindSeries(seriesKey_);
    if (series < 0) {
        return;  // a series never leaves the list
    }
    const std::vector<zyp_display::Slice>& slices = list[static_cast<std::size_t>(series)].slices;
    for (std::size_t i = 0; i < slices.size(); ++i) {
        if (slices[i].key == sliceKey_) {
            // If two slices were sorted in before the shown one, index 4 becomes 6 and the picture
            // stays without being loaded again.
            slice_ = static_cast<int>(i);
            break;
        }
    }
    series_ = series;
    state.SetSeries(series_ + 1, static_cast<int>(list.size()));
    state.SetFrames(slice_ + 1, static_cast<int>(slices.size()));
    // The neighbours may be new even though the slice is the same.
    ReadAhead(0);
}

void ViewSession::SayProgress(bool final)
{
    if (oneFile_) {
        return;
    }
    const zyp_display::ScanCounts& counts = scan_->counts();
    if (final) {
        std::cerr << "zyp-view: " << scan_->Summary() << std::endl;
    } else {
        // The plus says that files are still being listed, so the total can grow. Progress goes to
        // cerr and stays out of the report lines on cout.
        std::cerr << "zyp-view: reading " << counts.read << " of " << counts.found << (counts.listing ? "+" : "")
                  << " files, " << scan_->series().size() << " series so far" << std::endl;
    }
}

unsigned ViewSession::Idle(ViewerState& state)
{
    if (!Busy()) {
        return kNothing;
    }
    // A short slice of work, so that the window can handle its events between two calls.
    scan_->Step(std::chrono::milliseconds(25));
    if (scan_->revision() != revision_) {
        revision_ = scan_->revision();
        Relocate(state);
    }
    // Asked again because the step may have finished the scan; the summary and the last redraw
    // then come at once, without waiting for the timer below.
    if (!Busy()) {
        SayProgress(true);
        return kRedraw;
    }
    // The progress on the status lines four times a second, on the terminal
    // once a second.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastProgress_ < std::chrono::milliseconds(250)) {
        return kNothing;
    }
    lastProgress_ = now;
    // Ticks are at least 250 ms apart, so each fourth one makes about a second.
    if (++progressTicks_ % 4 == 0) {
        SayProgress(false);
    }
    return kRedraw;
}

void ViewSession::OpenDropped(const std::vector<std::string>& paths, ViewerState& state)
{
    if (paths.empty()) {
        return;
    }
    if (!cache_) {
        cache_ = std::make_unique<zyp_display::SliceCache>(cacheBytes_);
    }
    // The running scan is set aside, so a drop without any image can put it back and let it read
    // on.
    std::unique_ptr<zyp_display::SeriesScan> previous = std::move(scan_);
    const std::uint64_t previousRevision = revision_;
    if (!StartScan(paths)) {
        // Built before the old scan returns, as the summary is that of the failed one.
        message_ = "DROPPED: NO IMAGE (" + scan_->Summary() + ")";
        scan_ = std::move(previous);
        revision_ = previousRevision;
        return;
    }
    // With no key to match, Show does not derive a direction from a slice of the last input.
    seriesKey_.clear();
    moved_ = false;
    if (!Show(0, 0)) {
        // The new inputs stay, the last picture with them; the message says
        // what is wrong with their first slice.
        const zyp_display::Series& first = scan_->series().front();
        series_ = 0;
        slice_ = 0;
        seriesKey_ = first.key;
        sliceKey_ = first.slices.front().key;
    }
    inputs_ = paths;
    oneFile_ = zyp_display::IsOneImageFile(paths);
    // The number belonged to the file on the command line; kept, it would make the report name a
    // frame even for the first one of the new file.
    frameGiven_ = 0;
    state.ClearRuler();  // its points were the last input's
    Attach(state);
}

// Draws the image area in a raster of its own, pastes it beside the series list and above the
// status lines, and builds the report from the same settings and items.
Raster ViewSession::Render(ViewerState& state)
{
    const auto start = std::chrono::steady_clock::now();
    const PipelineSettings settings = state.Settings();
    const std::int32_t width = settings.displayWidth;
    const std::int32_t height = settings.displayHeight;
    const bool slices = scan_ && !oneFile_;
    Raster window(width + state.SeriesListWidth(), height + kStatusHeight, 3);
    Raster area(width, height, 3);
    PipelineReport report;
    std::string refused;
    try {
        // Run fills the report that the annotations and SetShownWindow need, so it comes first.
        // The state's window is updated at the end and stays unchanged when the view is refused.
        zyp_display::PasteRaster(area, pipeline_->Run(settings, &report), 0, 0);
        zyp_display::AnnotationSettings annotations;
        annotations.overlays = state.overlays();
        annotations.ruler = state.ruler();
        if (slices) {
            annotations.slice = state.frame();
            annotations.sliceCount = state.frameCount();
        }
        zyp_display::DrawAnnotations(area, *image_, settings, report, annotations);
        state.SetShownWindow(report.windowCenter, report.windowWidth);
    } catch (const zyp_display::ToolError& error) {
        // The library refuses some views (an image area below 16 pixels, say);
        // the viewer stays open and says why.
        refused = error.what();
        // Also covers anything drawn before the exception.
        zyp_display::FillRect(area, 0, 0, width, height, kRefusedArea);
    }
    zyp_display::PasteRaster(window, area, 0, 0);
    if (state.SeriesListWidth() > 0) {
        DrawSeriesList(window, width, height, state.series() - 1);
    }
    // Taken before the status lines are drawn, since they show the time; drawing them is not
    // included.
    const double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Moved after the paste above, which still needs it. SaveShown writes this raster, so the file
    // has the annotations but neither the list nor the status lines.
    shown_ = std::move(area);

    // A refusal of the current view goes before an older message about a slice or a drop.
    const std::string& problem = refused.empty() ? message_ : refused;
    std::vector<std::string> items = StatusItems(settings, report, state, *image_, milliseconds, slices);
    if (Busy()) {
        const zyp_display::ScanCounts& counts = scan_->counts();
        // Put in front so that it is the last to be cut.
        items.insert(items.begin(), "READING " + std::to_string(counts.read) + "/" + std::to_string(counts.found) +
                                        (counts.listing ? "+" : "") + " FILES");
    }
    if (!notice_.empty()) {
        items.push_back(notice_);
    }
    if (problem.empty()) {
        DrawStatus(window, height, items, kOverlayText);
    } else {
        // A problem takes the place of the items on the screen; the report below still carries
        // both.
        DrawStatus(window, height, {problem}, kErrorText);
    }
    // The status items but the time, for --report.
    std::string status;
    for (const std::string& item : items) {
        // The size is tested first because size() - 3 would wrap for shorter items.
        if (item.size() < 3 || item.compare(item.size() - 3, 3, " MS") != 0) {
            status += (status.empty() ? "" : "; ") + item;
        }
    }

    // zyp-display reads the first frame when none is named, and takes
    // --frame for DICOM files only; of several inputs, a folder or a
    // DICOMDIR it takes the series and the slice.
    const bool dicomFile = oneFile_ && image_->attributes != nullptr;
    // 0 means that no frame is named. The third frame has slice_ 2 and gives 3; the first one
    // gives 1 if --frame was used and 0 if not.
    const int frame = dicomFile && (frameGiven_ != 0 || slice_ > 0) ? slice_ + 1 : 0;
    char time[32];
    std::snprintf(time, sizeof(time), "%.3f", milliseconds);
    std::string seriesText;
    std::string seriesArguments;
    if (slices) {
        seriesText = " series=" + std::to_string(series_ + 1) + "/" + std::to_string(scan_->series().size()) +
                     (Busy() ? " reading" : "");
        seriesArguments = " --series " + std::to_string(series_ + 1) + " --slice " + std::to_string(slice_ + 1);
    }
    report_ = "canvas=" + std::to_string(width) + "x" + std::to_string(height) + " stages=" + Stages(report.stages) +
              " ms=" + time + " frame=" + std::to_string(slice_ + 1) + seriesText +
              (problem.empty() ? "" : " error=\"" + problem + "\"") + " status=\"" + status + "\" | " +
              DisplayArguments(settings, frame, state.overlays(), state.ruler()) + seriesArguments;
    return window;
}

void ViewSession::DrawSeriesList(Raster& window, std::int32_t left, std::int32_t height, int current) const
{
    const unsigned char background[3] = {16, 16, 24};
    const unsigned char marked[3] = {48, 48, 96};
    zyp_display::FillRect(window, left, 0, window.width - left, height, background);
    // Four pixels of margin on either side, and no fewer than four characters however narrow the
    // list is.
    const std::size_t chars =
        static_cast<std::size_t>(std::max<std::int32_t>(4, (window.width - left - 8) / zyp_display::kGlyphAdvance));
    auto line = [&](const std::string& text, std::int32_t y, const unsigned char colour[3]) {
        zyp_display::DrawLabel(zyp_display::SafeDisplayText(text, chars), left + 4, y + 2, 1, [&](int x, int py) {
            // Clips at the right and lower edges of the list, as a glyph may reach past them.
            if (py < height && x < window.width) {
                zyp_display::FillRect(window, x, py, 1, 1, colour);
            }
        });
    };
    if (!scan_) {
        line("THE PHANTOM: NO INPUT", 0, kOverlayText);
        return;
    }
    const std::vector<zyp_display::Series>& list = scan_->series();
    // What the scan read and skipped, at the bottom.
    const std::int32_t footer = height - 2 * kSeriesListLine;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto y = static_cast<std::int32_t>(i) * kSeriesListLine;
        if (y + kSeriesListLine > footer) {
            line("... " + std::to_string(list.size() - i) + " MORE (N AND P)", y, kOverlayText);
            break;
        }
        // The bar is filled before the label is drawn, or it would cover the text.
        if (static_cast<int>(i) == current) {
            zyp_display::FillRect(window, left, y, window.width - left, kSeriesListLine, marked);
        }
        line(list[i].Label(), y, kOverlayText);
    }
    const zyp_display::ScanCounts& counts = scan_->counts();
    line(Busy() ? "READING " + std::to_string(counts.read) + "/" + std::to_string(counts.found) + " FILES"
                : std::to_string(counts.read) + " FILES",
         footer, kOverlayText);
    // Duplicates count in the total but are not named in the brackets: 2 without an image, 1
    // unreadable and 2 duplicates read "5 SKIPPED (2 NO IMAGE, 1 UNREADABLE)".
    const std::size_t skipped = counts.nonImage + counts.unreadable + counts.duplicates;
    line(std::to_string(skipped) + " SKIPPED" +
             (skipped == 0 ? ""
                           : " (" + std::to_string(counts.nonImage) + " NO IMAGE, " +
                                 std::to_string(counts.unreadable) + " UNREADABLE)"),
         footer + kSeriesListLine, kOverlayText);
}

std::string ViewSession::SaveShown()
{
    // The notice of a save stays on the status lines until the next save begins.
    notice_.clear();
    try {
        for (int n = 1; n < 1000000; ++n) {
            const std::string name = "zyp-view-" + std::to_string(n) + ".png";
            // With numbers 1 and 2 taken, the third is used. If WriteNewPng returns false, the
            // loop goes on to the next number.
            if (!std::filesystem::exists(zyp_display::FilePath(name)) && zyp_display::WriteNewPng(name, shown_)) {
                notice_ = "SAVED " + name;
                return name;
            }
        }
        notice_ = "NOT SAVED: NO FREE NAME";
    } catch (const std::exception& error) {
        // A failed write becomes a notice and does not end the viewer.
        notice_ = std::string("NOT SAVED: ") + error.what();
    }
    return {};
}

}  // namespace zyp_view
