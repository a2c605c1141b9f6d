#include "pipeline/display_pipeline.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "tool_error.h"

namespace zyp_display {
namespace {

std::int32_t Half(std::int32_t v)
{
    return v / 2;
}

[[noreturn]] void Refused(const std::string& operation, const char* errorText, const std::string& otherwise)
{
    const std::string reason = (errorText != nullptr && errorText[0] != '\0') ? std::string(errorText) : otherwise;
    throw ToolError(ExitCode::OperationRefused, "the library refused the " + operation + ": " + reason);
}

std::string Number(double v)
{
    std::ostringstream text;
    text << v;
    return text.str();
}

// A library buffer placed on the display; rows bottom row first.
struct Placed {
    std::vector<unsigned char> bytes;
    RECT rect{};
    PixelFormat format = PixelFormat::Gray8;
    std::int32_t Width() const { return rect.right - rect.left; }
    std::int32_t Height() const { return rect.bottom - rect.top; }
};

std::size_t DisplayBytes(PixelFormat format, std::int32_t width, std::int32_t height)
{
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * DisplayChannels(format);
}

// Copies the part of picture (top-left at display (left, top)) that falls
// inside target.
void Overlay(Placed& target, const unsigned char* picture, std::int32_t width, std::int32_t height,
             std::int32_t left, std::int32_t top)
{
    const int channels = DisplayChannels(target.format);
    const bool planar = target.format == PixelFormat::RgbPlanar;
    const std::size_t targetPlane = static_cast<std::size_t>(target.Width()) * target.Height();
    const std::size_t picturePlane = static_cast<std::size_t>(width) * height;
    const std::int64_t y0 = std::max<std::int64_t>(top, target.rect.top);
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{top} + height, target.rect.bottom);
    const std::int64_t x0 = std::max<std::int64_t>(left, target.rect.left);
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{left} + width, target.rect.right);
    for (std::int64_t y = y0; y < y1; ++y) {
        const std::size_t targetRow = static_cast<std::size_t>(target.rect.bottom - 1 - y);
        const std::size_t pictureRow = static_cast<std::size_t>(top + height - 1 - y);
        for (std::int64_t x = x0; x < x1; ++x) {
            const std::size_t t = targetRow * target.Width() + static_cast<std::size_t>(x - target.rect.left);
            const std::size_t p = pictureRow * width + static_cast<std::size_t>(x - left);
            for (int k = 0; k < channels; ++k) {
                if (planar) {
                    target.bytes[k * targetPlane + t] = picture[k * picturePlane + p];
                } else {
                    target.bytes[t * channels + k] = picture[p * channels + k];
                }
            }
        }
    }
}

// IZoom and IBicubicZoom carry the same methods.
template <class ZoomInterface, class Rect>
Placed RunZoom(ZoomInterface* zoom, const char* name, const unsigned char* source, const SourceImage& image,
               PixelFormat format, const Rect& rect, double factor)
{
    // The library shows the part of the zoomed image, centred on the
    // rectangle's centre, that a box of the rectangle's size centred on the
    // display origin holds.
    zoom->Initialize(rect.left, rect.top, rect.left + rect.width, rect.top + rect.height, image.height, image.width);
    Placed result;
    result.format = format;
    if (!zoom->GetZoomRect(factor, &result.rect)) {
        Refused(name, zoom->GetErrorText(), "the visible image would be smaller than 16 x 16 pixels");
    }
    const std::int32_t size = zoom->GetBufferSize(factor);
    if (size < 0 || static_cast<std::size_t>(size) != DisplayBytes(format, result.Width(), result.Height())) {
        Refused(name, zoom->GetErrorText(), "no buffer size for factor " + Number(factor));
    }
    result.bytes.assign(static_cast<std::size_t>(size), 0);
    if (zoom->Zoom(source, result.bytes.data(), factor) != size) {
        Refused(name, zoom->GetErrorText(), "no pixels produced for factor " + Number(factor));
    }
    return result;
}

void Invert(unsigned char* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<unsigned char>(255 - bytes[i]);
    }
}

// A quarter turn of the picture about its centre.
Placed Turn(ZYP_image::IRotate* rotate, const Placed& picture, int degrees)
{
    const double angle = degrees;
    rotate->Initialize(picture.rect.left, picture.rect.top, picture.rect.right, picture.rect.bottom, picture.Height(),
                       picture.Width());
    Placed turned;
    turned.format = picture.format;
    if (!rotate->GetRotateRect(angle, &turned.rect)) {
        Refused("rotate", rotate->GetErrorText(), "the picture is smaller than 16 x 16 pixels");
    }
    const std::int32_t size = rotate->GetBufferSize(angle);
    const std::size_t resultBytes = DisplayBytes(picture.format, turned.Width(), turned.Height());
    if (size < 0 || static_cast<std::size_t>(size) < resultBytes) {
        Refused("rotate", rotate->GetErrorText(), "no buffer size for angle " + Number(angle));
    }
    turned.bytes.assign(static_cast<std::size_t>(size), 0);
    if (rotate->Rotate(picture.bytes.data(), turned.bytes.data(), angle) != static_cast<std::int32_t>(resultBytes)) {
        Refused("rotate", rotate->GetErrorText(), "no pixels produced");
    }
    // The buffer size has room for rows the turn may write past the result.
    turned.bytes.resize(resultBytes);
    return turned;
}

// IFlipVertical and IFlipHorizontal carry the same methods; the picture is mirrored in place.
template <class FlipInterface>
void Mirror(FlipInterface* flip, const char* name, Placed& picture)
{
    flip->Initialize(picture.Height(), picture.Width());
    if (flip->Flip(picture.bytes.data(), 1) != 1) {
        Refused(name, flip->GetErrorText(), "the picture is smaller than 16 x 16 pixels");
    }
}


// A rectangle of display pixels, top-left origin.
struct Box {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
};

// Where a picture at box in the zoom's rectangle (top-left origin) lands on
// the display after the quarter turn and the flips. The turn and the flips
// act on the whole display, pixel for pixel, so a pan (and a lens) keeps its
// place on the display whether or not the zoomed image fills it; the
// library turns and mirrors the picture's pixels, this decides where they go.
Box PlaceOnDisplay(Box box, const PipelineSettings& settings, std::int32_t canvasWidth, std::int32_t canvasHeight)
{
    Box out = box;
    if (settings.rotate == 90) {
        // Counter-clockwise: zoom pixel (u, v) goes to (v, canvasHeight - 1 - u).
        out = {box.y, canvasHeight - box.x - box.width, box.height, box.width};
    } else if (settings.rotate == 270) {
        // Clockwise: zoom pixel (u, v) goes to (canvasWidth - 1 - v, u).
        out = {canvasWidth - box.y - box.height, box.x, box.height, box.width};
    }
    if (settings.flipHorizontal) {
        out.x = canvasWidth - out.x - out.width;
    }
    if (settings.flipVertical) {
        out.y = canvasHeight - out.y - out.height;
    }
    return out;
}

// The image centre's place in the zoom's rectangle for a pan on the display:
// the pan with the flips and the turn undone.
void ZoomCentre(const PipelineSettings& settings, std::int32_t* x, std::int32_t* y)
{
    const std::int32_t px = settings.flipHorizontal ? -settings.panX : settings.panX;
    const std::int32_t py = settings.flipVertical ? -settings.panY : settings.panY;
    if (settings.rotate == 90) {
        *x = -py;
        *y = px;
    } else if (settings.rotate == 270) {
        *x = py;
        *y = -px;
    } else {
        *x = px;
        *y = py;
    }
}

struct WindowKey {
    PipelineSettings::Window window = PipelineSettings::Window::FromImage;
    double center = 0.0, width = 0.0;
    bool invert = false;
    bool operator==(const WindowKey&) const = default;
};

struct ZoomKey {
    bool bicubic = false;
    double factor = 0.0;
    std::int32_t left = 0, top = 0, width = 0, height = 0;  // the zoom's display rectangle
    bool operator==(const ZoomKey&) const = default;
};

struct LensKey {
    bool lens = false;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    double factor = 0.0;
    bool operator==(const LensKey&) const = default;
};

struct OrientKey {
    int rotate = 0;
    bool flipVertical = false, flipHorizontal = false;
    std::int32_t canvasWidth = 0, canvasHeight = 0;
    bool operator==(const OrientKey&) const = default;
};

}  // namespace

struct DisplayPipeline::Cache {
    bool windowValid = false;
    WindowKey windowKey;
    std::vector<unsigned char> windowed;
    bool useWindowed = false;
    double storedCenter = 128.0, storedWidth = 256.0;
    std::string windowText;

    bool zoomValid = false;
    ZoomKey zoomKey;
    Placed zoomed;

    bool lensValid = false;
    LensKey lensKey;
    Placed withLens;
    bool lensShown = false;
    Box lens;  // in the zoom's rectangle, top-left origin

    bool orientValid = false;
    OrientKey orientKey;
    Raster canvas;
    Box lensOnCanvas;
};

std::int32_t ZoomedSize(std::int32_t size, double factor)
{
    const double value = size * factor + 0.5;
    if (!(value >= 0.0) || value >= kMaxDisplaySide + 1.0) {
        return -1;
    }
    return static_cast<std::int32_t>(value);
}

double DefaultFactor(std::int32_t width, std::int32_t height)
{
    const std::int32_t shorter = std::min(width, height);
    // ZoomedSize(shorter, 16 / shorter) is 16 whatever the rounding of the quotient.
    return shorter < kMinLibrarySide ? static_cast<double>(kMinLibrarySide) / shorter : 1.0;
}

DisplayPipeline::DisplayPipeline(const Component& component, const SourceImage& image)
    : component_(component), image_(image), cache_(std::make_unique<Cache>())
{
}

DisplayPipeline::~DisplayPipeline() = default;

Raster DisplayPipeline::Run(const PipelineSettings& settings, PipelineReport* report)
{
    const SourceImage& image = image_;
    const Component& component = component_;
    Cache& cache = *cache_;
    const PixelFormat format = image.format;
    // Everything after the window level works on display bytes; a 16-bit
    // image has one byte per pixel there.
    const PixelFormat displayFormat = format == PixelFormat::Gray16 ? PixelFormat::Gray8 : format;
    PipelineReport localReport;
    PipelineReport& info = report ? *report : localReport;
    info.stages = 0;
    bool upstreamRan = false;

    // 1. Window level. Windows come in real units; the library works in stored units.
    const bool given = settings.window == PipelineSettings::Window::Given;
    const bool windowing = format == PixelFormat::Gray16 || settings.window != PipelineSettings::Window::FromImage ||
                       !image.windows.empty();
    // Bytes shown as they are carry no inversion of their own.
    const bool invert = windowing ? image.invert != settings.invert : settings.invert;
    const WindowKey windowKey{settings.window, given ? settings.windowCenter : 0.0, given ? settings.windowWidth : 0.0,
                              invert};
    if (!cache.windowValid || !(cache.windowKey == windowKey)) {
        cache.windowValid = false;
        const std::size_t displayBytes = DisplayBytes(format, image.width, image.height);
        cache.useWindowed = windowing || invert;
        cache.storedCenter = 128.0;  // the library's own default: bytes unchanged
        cache.storedWidth = 256.0;
        cache.windowText = "none";
        cache.windowed.clear();
        if (!windowing && invert) {
            cache.windowed = image.pixels;
            Invert(cache.windowed.data(), cache.windowed.size());
        } else if (windowing) {
            ZYP_image::IWindowLevel* level = component.windowLevel.Get();
            if (!level->Initialize(SamplesPerPixel(format), image.height, image.width, image.pixelRepresentation,
                                   image.highBit, image.rescaleSlope, image.rescaleIntercept)) {
                Refused("window level", level->GetErrorText(),
                        "image of " + std::to_string(image.width) + " x " + std::to_string(image.height) + " pixels");
            }
            const std::int32_t outputSize = level->GetOutputSize();
            if (outputSize < 0 || static_cast<std::size_t>(outputSize) != displayBytes) {
                Refused("window level", level->GetErrorText(), "unexpected output size " + std::to_string(outputSize));
            }
            cache.windowed.assign(displayBytes, 0);
            std::int32_t read = 0;
            const bool automatic = settings.window == PipelineSettings::Window::Auto ||
                                   (settings.window == PipelineSettings::Window::FromImage && image.windows.empty());
            if (automatic) {
                read = level->ApplyAutoWindow(image.pixels.data(), outputSize, cache.windowed.data());
                cache.windowText = "auto";
            } else {
                const double center = given ? settings.windowCenter : image.windows.front().center;
                const double width = given ? settings.windowWidth : image.windows.front().width;
                const double slope = image.rescaleSlope;
                read = level->ApplyWindow(image.pixels.data(), outputSize, cache.windowed.data(),
                                          (center - image.rescaleIntercept) / slope, width / std::fabs(slope));
                cache.windowText =
                    Number(center) + "/" + Number(width) + (given ? "" : " (" + image.windows.front().name + ")");
            }
            if (read != static_cast<std::int32_t>(image.pixels.size())) {
                Refused("window level", level->GetErrorText(), "no display values produced");
            }
            cache.storedCenter = level->GetWindowCenter();
            cache.storedWidth = level->GetWindowWidth();
            if (invert) {
                Invert(cache.windowed.data(), cache.windowed.size());
            }
        }
        cache.windowKey = windowKey;
        cache.windowValid = true;
        info.stages |= kStageWindow;
        upstreamRan = true;
    }
    info.window = cache.windowText;
    info.windowCenter = cache.storedCenter * image.rescaleSlope + image.rescaleIntercept;
    info.windowWidth = cache.storedWidth * std::fabs(image.rescaleSlope);
    const unsigned char* display = cache.useWindowed ? cache.windowed.data() : image.pixels.data();

    // 2. Canvas and zoom. Turned pictures are zoomed into the turned rectangle.
    double factor = settings.factor;
    std::int32_t canvasWidth = settings.displayWidth;
    std::int32_t canvasHeight = settings.displayHeight;
    if (!settings.factorGiven) {
        factor = settings.displayGiven ? std::min(static_cast<double>(canvasWidth) / image.width,
                                                  static_cast<double>(canvasHeight) / image.height)
                                       : DefaultFactor(image.width, image.height);
        info.zoomedUp = !settings.displayGiven && factor != 1.0;
    }
    const bool turned = settings.rotate == 90 || settings.rotate == 270;
    if (!settings.displayGiven) {
        canvasWidth = ZoomedSize(image.width, factor);
        canvasHeight = ZoomedSize(image.height, factor);
        if (canvasWidth < 0 || canvasHeight < 0) {
            throw ToolError(ExitCode::Usage, "a zoom by " + Number(factor) + " gives a display larger than " +
                                                 std::to_string(kMaxDisplaySide) + " pixels; give --display WxH");
        }
        canvasWidth = std::max(canvasWidth, 1);
        canvasHeight = std::max(canvasHeight, 1);
        if (turned) {
            std::swap(canvasWidth, canvasHeight);
        }
    }
    info.factor = factor;
    const std::int32_t rectWidth = turned ? canvasHeight : canvasWidth;
    const std::int32_t rectHeight = turned ? canvasWidth : canvasHeight;
    std::int32_t centreX = 0;
    std::int32_t centreY = 0;
    ZoomCentre(settings, &centreX, &centreY);
    const ZoomKey zoomKey{settings.bicubic, factor, centreX - Half(rectWidth), centreY - Half(rectHeight), rectWidth,
                          rectHeight};
    if (upstreamRan || !cache.zoomValid || !(cache.zoomKey == zoomKey)) {
        cache.zoomValid = false;
        cache.zoomed =
            settings.bicubic
                ? RunZoom(component.bicubicZoom.Get(), "bicubic zoom", display, image, displayFormat, zoomKey, factor)
                : RunZoom(component.zoom.Get(), "zoom", display, image, displayFormat, zoomKey, factor);
        cache.zoomKey = zoomKey;
        cache.zoomValid = true;
        info.stages |= kStageZoom;
        upstreamRan = true;
    }

    // 3. Magnifier lens over the zoomed picture, at the lens's place on the display.
    const LensKey lensKey = settings.lens ? LensKey{true, settings.lensLeft, settings.lensTop, settings.lensRight,
                                                    settings.lensBottom, settings.lensFactor}
                                          : LensKey{};
    if (upstreamRan || !cache.lensValid || !(cache.lensKey == lensKey)) {
        cache.lensValid = false;
        cache.lensShown = false;
        cache.withLens = Placed{};
        if (settings.lens) {
            ZYP_image::IMagnifier* magnifier = component.magnifier.Get();
            magnifier->Initialize(SamplesPerPixel(format), image.height, image.width, image.highBit,
                                  image.pixelRepresentation, factor, 1.0, cache.storedCenter, cache.storedWidth,
                                  image.rescaleSlope, image.rescaleIntercept);
            magnifier->SetFillValue(invert ? 255 : 0);
            RECT lens{settings.lensLeft - Half(image.width), settings.lensTop - Half(image.height),
                      settings.lensRight - Half(image.width), settings.lensBottom - Half(image.height)};
            RECT placed{};
            magnifier->PlaceLens(lens, &placed);
            const std::int32_t lensWidth = ZoomedSize(lens.right - lens.left, factor);
            const std::int32_t lensHeight = ZoomedSize(lens.bottom - lens.top, factor);
            if (lensWidth < 0 || lensHeight < 0) {
                throw ToolError(ExitCode::Usage, "the lens is too large for the display");
            }
            std::vector<unsigned char> lensPicture(DisplayBytes(format, lensWidth, lensHeight) + 1, 0);
            const std::int32_t produced =
                magnifier->MagnifyWithWindow(image.pixels.data(), lens, lensPicture.data(), settings.lensFactor,
                                             cache.storedCenter, cache.storedWidth);
            if (produced == 0) {
                Refused("magnifier", magnifier->GetErrorText(),
                        "the lens picture would be smaller than 16 x 16 pixels or the factor is not above 0");
            }
            const std::int32_t width = produced & 0xFFFF;
            const std::int32_t height = (produced >> 16) & 0xFFFF;
            if (width > lensWidth || height > lensHeight) {
                Refused("magnifier", nullptr, "lens picture larger than its display rectangle");
            }
            if (invert) {
                Invert(lensPicture.data(), DisplayBytes(format, width, height));
            }
            const double centerX = (placed.left + placed.right) * 0.5 * factor + centreX;
            const double centerY = (placed.top + placed.bottom) * 0.5 * factor + centreY;
            const auto left = static_cast<std::int32_t>(std::floor(centerX)) - Half(width);
            const auto top = static_cast<std::int32_t>(std::floor(centerY)) - Half(height);
            cache.withLens = cache.zoomed;
            Overlay(cache.withLens, lensPicture.data(), width, height, left, top);
            cache.lensShown = true;
            cache.lens = {left + Half(rectWidth), top + Half(rectHeight), width, height};
        }
        cache.lensKey = lensKey;
        cache.lensValid = true;
        info.stages |= settings.lens ? kStageLens : 0u;
        upstreamRan = true;
    }

    // 4. Quarter turn and mirrors; the library's picture onto the display.
    const OrientKey orientKey{settings.rotate, settings.flipVertical, settings.flipHorizontal, canvasWidth,
                              canvasHeight};
    if (upstreamRan || !cache.orientValid || !(cache.orientKey == orientKey)) {
        cache.orientValid = false;
        Placed picture = cache.lensShown ? cache.withLens : cache.zoomed;
        const Box zoomBox{picture.rect.left + Half(rectWidth), picture.rect.top + Half(rectHeight), picture.Width(),
                          picture.Height()};
        if (turned) {
            picture = Turn(component.rotate.Get(), picture, settings.rotate);
        }
        if (settings.flipVertical) {
            Mirror(component.flipVertical.Get(), "vertical flip", picture);
        }
        if (settings.flipHorizontal) {
            Mirror(component.flipHorizontal.Get(), "horizontal flip", picture);
        }
        const Box where = PlaceOnDisplay(zoomBox, settings, canvasWidth, canvasHeight);
        cache.canvas = Raster(canvasWidth, canvasHeight, DisplayChannels(format));
        const LibraryPicture shown{picture.bytes.data(), picture.Width(), picture.Height(), displayFormat};
        DrawPicture(cache.canvas, shown, where.x, where.y);
        cache.lensOnCanvas = cache.lensShown ? PlaceOnDisplay(cache.lens, settings, canvasWidth, canvasHeight) : Box{};
        cache.orientKey = orientKey;
        cache.orientValid = true;
        info.stages |= kStageOrient;
    }
    info.lensShown = cache.lensShown;
    info.lensX = cache.lensOnCanvas.x;
    info.lensY = cache.lensOnCanvas.y;
    info.lensWidth = cache.lensOnCanvas.width;
    info.lensHeight = cache.lensOnCanvas.height;
    return cache.canvas;
}

namespace {

// Where the library's zoom puts the image in the zoom's rectangle (top-left
// origin) and how it samples it: zoomed pixel k (counted from the zoomed
// image's left edge, and its rows from its bottom edge, as the library's
// buffers run) shows the image at k / step pixels from the first pixel's
// centre. Bicubic zoom steps by the factor; bilinear zoom by a step that
// puts the first and last pixels it produces on image pixel centres, and
// rows by the columns' step.
struct ZoomGeometry {
    double left = 0.0, top = 0.0;  // the zoomed image's top-left corner
    double zoomedHeight = 0.0;
    double step = 1.0;
};

ZoomGeometry Geometry(const PipelineSettings& settings, std::int32_t imageWidth, std::int32_t imageHeight)
{
    const bool turned = settings.rotate == 90 || settings.rotate == 270;
    const std::int32_t rectWidth = turned ? settings.displayHeight : settings.displayWidth;
    const std::int32_t rectHeight = turned ? settings.displayWidth : settings.displayHeight;
    std::int32_t centreX = 0;
    std::int32_t centreY = 0;
    ZoomCentre(settings, &centreX, &centreY);
    // Sized as the library sizes it (any size: the library produces only what the display shows).
    const auto zoomed = [&](std::int32_t size) { return static_cast<std::int64_t>(size * settings.factor + 0.5); };
    const std::int64_t zoomedWidth = zoomed(imageWidth);
    ZoomGeometry g;
    g.left = Half(rectWidth) + centreX - static_cast<double>(zoomedWidth / 2);
    g.top = Half(rectHeight) + centreY - static_cast<double>(zoomed(imageHeight) / 2);
    g.zoomedHeight = static_cast<double>(zoomed(imageHeight));
    g.step = settings.factor;
    // The columns produced: the zoomed width, or the rectangle's when it is wider.
    const double produced = static_cast<double>(std::min<std::int64_t>(zoomedWidth, rectWidth));
    const double spanned = produced / settings.factor;
    // One column has no spacing: the step would be 0, and the way back infinite.
    if (!settings.bicubic && settings.factor != 1.0 && spanned > 1.0 && produced > 1.0) {
        g.step = (produced - 1.0) / (spanned - 1.0);
    }
    return g;
}

}  // namespace

void DisplayToImage(const PipelineSettings& settings, std::int32_t imageWidth, std::int32_t imageHeight, double x,
                    double y, double* imageX, double* imageY)
{
    const std::int32_t canvasWidth = settings.displayWidth;
    const std::int32_t canvasHeight = settings.displayHeight;
    // The flips and the turn of PlaceOnDisplay undone, on continuous coordinates.
    if (settings.flipHorizontal) {
        x = canvasWidth - x;
    }
    if (settings.flipVertical) {
        y = canvasHeight - y;
    }
    double u = x;
    double v = y;
    if (settings.rotate == 90) {
        u = canvasHeight - y;
        v = x;
    } else if (settings.rotate == 270) {
        u = y;
        v = canvasWidth - x;
    }
    const ZoomGeometry g = Geometry(settings, imageWidth, imageHeight);
    // Pixel centres lie at k + 0.5 on both sides.
    *imageX = (u - g.left - 0.5) / g.step + 0.5;
    *imageY = imageHeight - 0.5 - (g.top + g.zoomedHeight - 0.5 - v) / g.step;
}

void ImageToDisplay(const PipelineSettings& settings, std::int32_t imageWidth, std::int32_t imageHeight, double x,
                    double y, double* displayX, double* displayY)
{
    const std::int32_t canvasWidth = settings.displayWidth;
    const std::int32_t canvasHeight = settings.displayHeight;
    const ZoomGeometry g = Geometry(settings, imageWidth, imageHeight);
    const double u = g.left + 0.5 + (x - 0.5) * g.step;
    const double v = g.top + g.zoomedHeight - 0.5 - (imageHeight - 0.5 - y) * g.step;
    // The turn and the flips of PlaceOnDisplay, on continuous coordinates.
    double dx = u;
    double dy = v;
    if (settings.rotate == 90) {
        dx = v;
        dy = canvasHeight - u;
    } else if (settings.rotate == 270) {
        dx = canvasWidth - v;
        dy = u;
    }
    if (settings.flipHorizontal) {
        dx = canvasWidth - dx;
    }
    if (settings.flipVertical) {
        dy = canvasHeight - dy;
    }
    *displayX = dx;
    *displayY = dy;
}

Raster RunPipeline(const Component& component, const SourceImage& image, const PipelineSettings& settings,
                   PipelineReport* report)
{
    DisplayPipeline pipeline(component, image);
    return pipeline.Run(settings, report);
}

}  // namespace zyp_display
