/*
 * Turns a source image into a finished display raster by passing it through the library's window
 * level, zoom, magnifier, rotation and flip objects and drawing the result on a canvas. From the
 * zoom on, RunPipeline carries a Placed: packed pixels with the rectangle they cover. That
 * rectangle is measured from the display's centre with y growing downwards, while buffer rows
 * start at the bottom. The library objects keep state, so a stage initializes its object with the
 * current sizes before using it. Refused turns a library failure into a ToolError.
 */
#include "display_pipeline.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "tool_error.h"

namespace zyp_display {
namespace {

// Rounds toward zero: Half(5) is 2 and Half(-5) is -2. Shifts to and from the centre both use it,
// so -Half(width) and +Half(width) cancel for odd sizes too.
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
    // Relative to the display's centre; right and bottom are exclusive, so the sides are plain
    // differences.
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
    // Clips to the overlap of picture and target; without one the loops do not run.
    const std::int64_t y0 = std::max<std::int64_t>(top, target.rect.top);
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{top} + height, target.rect.bottom);
    const std::int64_t x0 = std::max<std::int64_t>(left, target.rect.left);
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{left} + width, target.rect.right);
    for (std::int64_t y = y0; y < y1; ++y) {
        // Buffer rows count from the bottom. In a target from top -50 to bottom 50, y = -50 is row
        // 99 and y = 49 is row 0.
        const std::size_t targetRow = static_cast<std::size_t>(target.rect.bottom - 1 - y);
        const std::size_t pictureRow = static_cast<std::size_t>(top + height - 1 - y);
        for (std::int64_t x = x0; x < x1; ++x) {
            const std::size_t t = targetRow * target.Width() + static_cast<std::size_t>(x - target.rect.left);
            const std::size_t p = pictureRow * width + static_cast<std::size_t>(x - left);
            for (int k = 0; k < channels; ++k) {
                // Planar buffers hold whole planes one after another, and the two plane sizes
                // differ with the pictures; interleaved ones keep a pixel's channels side by side.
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
template <class ZoomInterface>
Placed RunZoom(ZoomInterface* zoom, const char* name, const unsigned char* source, const SourceImage& image,
               PixelFormat format, std::int32_t rectWidth, std::int32_t rectHeight, double factor)
{
    // The display rectangle is centred on the display origin, so the zoomed
    // image is centred in it.
    const std::int32_t left = -Half(rectWidth);
    const std::int32_t top = -Half(rectHeight);
    zoom->Initialize(left, top, left + rectWidth, top + rectHeight, image.height, image.width);
    Placed result;
    result.format = format;
    if (!zoom->GetZoomRect(factor, &result.rect)) {
        Refused(name, zoom->GetErrorText(), "the visible image would be smaller than 16 x 16 pixels");
    }
    const std::int32_t size = zoom->GetBufferSize(factor);
    // Zoom fills a buffer of this size and later stages index it by the rectangle, so the two have
    // to agree exactly, without row padding.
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

}  // namespace

// Rounds half up: 5 * 1.5 + 0.5 = 8.0 gives 8. NaN, a value below zero or a result above
// kMaxDisplaySide gives -1, tested before the cast because converting an out-of-range double to an
// integer is undefined.
std::int32_t ZoomedSize(std::int32_t size, double factor)
{
    const double value = size * factor + 0.5;
    if (!(value >= 0.0) || value >= kMaxDisplaySide + 1.0) {
        return -1;
    }
    return static_cast<std::int32_t>(value);
}

// Enlarges until the shorter side reaches the library's minimum: 8 x 100 gives 16 / 8 = 2, shown
// as 16 x 200. Both sides have to be above 0, as the shorter one is a divisor.
double DefaultFactor(std::int32_t width, std::int32_t height)
{
    const std::int32_t shorter = std::min(width, height);
    // ZoomedSize(shorter, 16 / shorter) is 16 whatever the rounding of the quotient.
    return shorter < kMinLibrarySide ? static_cast<double>(kMinLibrarySide) / shorter : 1.0;
}

// The lens is laid over the picture before the turn and the flip, so it is turned and mirrored
// with it. report may be null; when a stage throws, it can be left partly filled.
Raster RunPipeline(const Component& component, const SourceImage& image, const PipelineSettings& settings,
                   PipelineReport* report)
{
    const PixelFormat format = image.format;
    // Everything after the window level works on display bytes; a 16-bit
    // image has one byte per pixel there.
    const PixelFormat displayFormat = format == PixelFormat::Gray16 ? PixelFormat::Gray8 : format;
    const std::size_t displayBytes = DisplayBytes(format, image.width, image.height);
    PipelineReport localReport;
    PipelineReport& info = report ? *report : localReport;

    // 1. Window level. Windows come in real units; the library works in stored units.
    const bool useWindow = format == PixelFormat::Gray16 || settings.window != PipelineSettings::Window::FromImage ||
                           !image.windows.empty();
    // Declared outside the window level block because display may point into it until the zoom has
    // read the bytes.
    std::vector<unsigned char> windowed;
    const unsigned char* display = image.pixels.data();
    double storedCenter = 128.0;  // the library's own default: bytes unchanged
    double storedWidth = 256.0;
    info.window = "none";
    // 16-bit samples have to pass through here to become display bytes; 8-bit ones do so only when
    // the settings or the file bring a window.
    if (useWindow) {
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
        windowed.assign(displayBytes, 0);
        std::int32_t read = 0;
        // With FromImage, an image without windows goes to the automatic branch, so front() below
        // has an entry in that case.
        const bool automatic = settings.window == PipelineSettings::Window::Auto ||
                               (settings.window == PipelineSettings::Window::FromImage && image.windows.empty());
        if (automatic) {
            read = level->ApplyAutoWindow(image.pixels.data(), outputSize, windowed.data());
            info.window = "auto";
        } else {
            const bool given = settings.window == PipelineSettings::Window::Given;
            const double center = given ? settings.windowCenter : image.windows.front().center;
            const double width = given ? settings.windowWidth : image.windows.front().width;
            const double slope = image.rescaleSlope;
            // Solves real = stored * slope + intercept for stored. Center 40 and width 400 with
            // slope 2 and intercept -1024 give (40 + 1024) / 2 = 532 and 400 / 2 = 200. The
            // absolute slope keeps the width positive when the slope is negative.
            read = level->ApplyWindow(image.pixels.data(), outputSize, windowed.data(),
                                      (center - image.rescaleIntercept) / slope, width / std::fabs(slope));
            info.window = Number(center) + "/" + Number(width) + (given ? "" : " (" + image.windows.front().name + ")");
        }
        // The return value counts source bytes: 512 x 512 16-bit pixels give 524288, although
        // outputSize is 262144.
        if (read != static_cast<std::int32_t>(image.pixels.size())) {
            Refused("window level", level->GetErrorText(), "no display values produced");
        }
        // Read back because an automatic window is known only now; the magnifier is given the same
        // window as the picture around it.
        storedCenter = level->GetWindowCenter();
        storedWidth = level->GetWindowWidth();
        if (image.invert) {
            Invert(windowed.data(), windowed.size());
        }
        display = windowed.data();
    }

    // 2. Canvas and zoom. Turned pictures are zoomed into the turned rectangle.
    double factor = settings.factor;
    std::int32_t canvasWidth = settings.displayWidth;
    std::int32_t canvasHeight = settings.displayHeight;
    if (!settings.factorGiven) {
        // The tighter ratio decides: 512 x 512 on a 1024 x 768 display gives min(2, 1.5) = 1.5.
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
        // A small factor can round a side to 0: 100 * 0.001 + 0.5 = 0.6 is cut to 0.
        canvasWidth = std::max(canvasWidth, 1);
        canvasHeight = std::max(canvasHeight, 1);
        if (turned) {
            std::swap(canvasWidth, canvasHeight);
        }
    }
    info.factor = factor;
    // The canvas has the sides after the turn, but the zoom runs before it: a 200 x 300 canvas
    // needs a 300 x 200 rectangle, which covers it once turned.
    const std::int32_t rectWidth = turned ? canvasHeight : canvasWidth;
    const std::int32_t rectHeight = turned ? canvasWidth : canvasHeight;
    Placed picture = settings.bicubic
                         ? RunZoom(component.bicubicZoom.Get(), "bicubic zoom", display, image, displayFormat,
                                   rectWidth, rectHeight, factor)
                         : RunZoom(component.zoom.Get(), "zoom", display, image, displayFormat, rectWidth, rectHeight,
                                   factor);

    // 3. Magnifier lens over the zoomed picture, at the lens's place on the display.
    if (settings.lens) {
        ZYP_image::IMagnifier* magnifier = component.magnifier.Get();
        magnifier->Initialize(SamplesPerPixel(format), image.height, image.width, image.highBit,
                              image.pixelRepresentation, factor, 1.0, storedCenter, storedWidth, image.rescaleSlope,
                              image.rescaleIntercept);
        magnifier->SetFillValue(image.invert ? 255 : 0);
        // Moves the lens from positions counted from the image's top-left corner to ones counted
        // from its centre: left 100 in a 512-wide image becomes 100 - 256 = -156.
        RECT lens{settings.lensLeft - Half(image.width), settings.lensTop - Half(image.height),
                  settings.lensRight - Half(image.width), settings.lensBottom - Half(image.height)};
        RECT placed{};
        magnifier->PlaceLens(lens, &placed);
        const std::int32_t lensWidth = ZoomedSize(lens.right - lens.left, factor);
        const std::int32_t lensHeight = ZoomedSize(lens.bottom - lens.top, factor);
        if (lensWidth < 0 || lensHeight < 0) {
            throw ToolError(ExitCode::Usage, "the lens is too large for the display");
        }
        // Sized for the lens at display scale: 64 x 48 at factor 2 gives 128 x 96 pixels. The
        // added byte keeps the buffer non-empty when a side rounds to 0.
        std::vector<unsigned char> lensPicture(DisplayBytes(format, lensWidth, lensHeight) + 1, 0);
        const std::int32_t produced = magnifier->MagnifyWithWindow(image.pixels.data(), lens, lensPicture.data(),
                                                                   settings.lensFactor, storedCenter, storedWidth);
        if (produced == 0) {
            Refused("magnifier", magnifier->GetErrorText(),
                    "the lens picture would be smaller than 16 x 16 pixels or the factor is not above 0");
        }
        // Width sits in the low 16 bits and height in the high ones: 0x00600080 is 128 x 96.
        const std::int32_t width = produced & 0xFFFF;
        const std::int32_t height = (produced >> 16) & 0xFFFF;
        // Overlay reads width * height pixels from lensPicture, so sides above the allocated ones
        // could take it past the end.
        if (width > lensWidth || height > lensHeight) {
            Refused("magnifier", nullptr, "lens picture larger than its display rectangle");
        }
        if (image.invert) {
            Invert(lensPicture.data(), DisplayBytes(format, width, height));
        }
        const double centerX = (placed.left + placed.right) * 0.5 * factor;
        const double centerY = (placed.top + placed.bottom) * 0.5 * factor;
        // floor rounds down on both sides of the origin, where a plain cast would take -10.5 to
        // -10 and 10.5 to 10.
        const auto left = static_cast<std::int32_t>(std::floor(centerX)) - Half(width);
        const auto top = static_cast<std::int32_t>(std::floor(centerY)) - Half(height);
        Overlay(picture, lensPicture.data(), width, height, left, top);
        info.lensShown = true;
        info.lensX = left + Half(canvasWidth);
        info.lensY = top + Half(canvasHeight);
        info.lensWidth = width;
        info.lensHeight = height;
    }

    // 4. Quarter turn about the picture's centre.
    if (turned) {
        ZYP_image::IRotate* rotate = component.rotate.Get();
        const double angle = settings.rotate;
        rotate->Initialize(picture.rect.left, picture.rect.top, picture.rect.right, picture.rect.bottom,
                           picture.Height(), picture.Width());
        Placed turnedPicture;
        turnedPicture.format = displayFormat;
        if (!rotate->GetRotateRect(angle, &turnedPicture.rect)) {
            Refused("rotate", rotate->GetErrorText(), "the picture is smaller than 16 x 16 pixels");
        }
        const std::int32_t size = rotate->GetBufferSize(angle);
        const std::size_t resultBytes = DisplayBytes(displayFormat, turnedPicture.Width(), turnedPicture.Height());
        // The size may exceed the result here, so only a smaller one is refused; Rotate's return
        // value is compared with the exact result.
        if (size < 0 || static_cast<std::size_t>(size) < resultBytes) {
            Refused("rotate", rotate->GetErrorText(), "no buffer size for angle " + Number(angle));
        }
        turnedPicture.bytes.assign(static_cast<std::size_t>(size), 0);
        if (rotate->Rotate(picture.bytes.data(), turnedPicture.bytes.data(), angle) !=
            static_cast<std::int32_t>(resultBytes)) {
            Refused("rotate", rotate->GetErrorText(), "no pixels produced");
        }
        // The buffer size has room for rows the turn may write past the result.
        turnedPicture.bytes.resize(resultBytes);
        picture = std::move(turnedPicture);
    }

    // 5. Mirror in place.
    if (settings.flip == 'v' || settings.flip == 'h') {
        const bool vertical = settings.flip == 'v';
        std::int32_t result = 0;
        const char* errorText = nullptr;
        if (vertical) {
            component.flipVertical->Initialize(picture.Height(), picture.Width());
            result = component.flipVertical->Flip(picture.bytes.data(), 1);
            errorText = component.flipVertical->GetErrorText();
        } else {
            component.flipHorizontal->Initialize(picture.Height(), picture.Width());
            result = component.flipHorizontal->Flip(picture.bytes.data(), 1);
            errorText = component.flipHorizontal->GetErrorText();
        }
        if (result != 1) {
            Refused(vertical ? "vertical flip" : "horizontal flip", errorText,
                    "the picture is smaller than 16 x 16 pixels");
        }
    }

    // 6. Onto the display, whose centre is the display origin.
    Raster canvas(canvasWidth, canvasHeight, DisplayChannels(format));
    // Adding half the canvas moves from centre-based to corner-based positions: left -256 on a
    // 512-wide canvas becomes 0.
    DrawPicture(canvas, LibraryPicture{picture.bytes.data(), picture.Width(), picture.Height(), displayFormat},
                picture.rect.left + Half(canvasWidth), picture.rect.top + Half(canvasHeight));
    return canvas;
}

}  // namespace zyp_display
