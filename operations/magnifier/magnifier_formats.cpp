#include <cstring>
#include <memory>

#include "Server/numeric_conversion.h"
#include "operations/magnifier/magnifier.h"

namespace ZYP_image {

// 8bit

TgbMagnifier8bit::TgbMagnifier8bit()
    : TgbMagnifierBasis(1), zoom(std::make_unique<TgbZoom8bit>()),
      windowLevel(std::make_unique<TgbWindowCenterWidth8bit>())
{
}

TgbMagnifier8bit::~TgbMagnifier8bit() = default;

std::int32_t TgbMagnifier8bit::Magnify(const unsigned char* source, RECT region, unsigned char* destination,
                                       double factor, bool autoWindow)
{
    return Magnification(source, region, destination, factor, windowCenter, windowWidth, autoWindow);
}

std::int32_t TgbMagnifier8bit::MagnifyWithWindow(const unsigned char* source, RECT region,
                                                 unsigned char* destination, double factor, double center,
                                                 double widthRequested)
{
    return Magnification(source, region, destination, factor, center, widthRequested, false);
}

void TgbMagnifier8bit::WindowRegion(double center, double widthRequested, bool autoWindow)
{
    WindowWith(*windowLevel, center, widthRequested, autoWindow ? windowLevel.get() : nullptr);
}

// 16bit

TgbMagnifier16bit::TgbMagnifier16bit()
    : TgbMagnifierBasis(2), zoom(std::make_unique<TgbZoom16bit>()),
      windowLevel(std::make_unique<TgbWindowCenterWidth16bit>()),
      autoWindowLevel(std::make_unique<TgbWindowCenterWidth8bit>())
{
}

TgbMagnifier16bit::~TgbMagnifier16bit() = default;

std::int32_t TgbMagnifier16bit::Magnify(const unsigned char* source, RECT region, unsigned char* destination,
                                        double factor, bool autoWindow)
{
    return Magnification(source, region, destination, factor, windowCenter, windowWidth, autoWindow);
}

std::int32_t TgbMagnifier16bit::MagnifyWithWindow(const unsigned char* source, RECT region,
                                                  unsigned char* destination, double factor, double center,
                                                  double widthRequested)
{
    return Magnification(source, region, destination, factor, center, widthRequested, false);
}

void TgbMagnifier16bit::WindowRegion(double center, double widthRequested, bool autoWindow)
{
    WindowWith(*windowLevel, center, widthRequested, nullptr);
    if (!autoWindow) return;
    // The stretch sees the windowed display bytes, whatever the stored samples were.
    const std::int32_t columns = ClipWidth();
    const std::int32_t rows = ClipHeight();
    autoWindowLevel->Initialize(1, rows, columns, 0, 7, 1.0f, 0.0f);
    autoWindowLevel->ApplyAutoWindow(buffer, columns * rows, buffer);
}

// 24bit

TgbMagnifier24bit::TgbMagnifier24bit()
    : TgbMagnifierBasis(3), zoom(std::make_unique<TgbZoom24bit>()),
      windowLevel(std::make_unique<TgbWindowCenterWidth24bit>())
{
    // Three samples a pixel from the start, so a magnification before Initialize
    // gives the fill picture as for the one-sample formats.
    samplesPerPixel = 3;
}

TgbMagnifier24bit::~TgbMagnifier24bit() = default;

std::int32_t TgbMagnifier24bit::Magnify(const unsigned char* source, RECT region, unsigned char* destination,
                                        double factor, bool autoWindow)
{
    return Magnification(source, region, destination, factor, windowCenter, windowWidth, autoWindow);
}

std::int32_t TgbMagnifier24bit::MagnifyWithWindow(const unsigned char* source, RECT region,
                                                  unsigned char* destination, double factor, double center,
                                                  double widthRequested)
{
    return Magnification(source, region, destination, factor, center, widthRequested, false);
}

void TgbMagnifier24bit::WindowRegion(double center, double widthRequested, bool autoWindow)
{
    WindowWith(*windowLevel, center, widthRequested, autoWindow ? windowLevel.get() : nullptr);
}

// ThreeChannels

TgbMagnifierThreeChannels::TgbMagnifierThreeChannels()
    : TgbMagnifierBasis(3), zoom(std::make_unique<TgbZoom8bitThreeChannels>()),
      windowLevel(std::make_unique<TgbWindowCenterWidthThreeChannels>())
{
    // Three samples a pixel from the start, so a magnification before Initialize
    // gives the fill picture as for the one-sample formats.
    samplesPerPixel = 3;
}

TgbMagnifierThreeChannels::~TgbMagnifierThreeChannels() = default;

std::int32_t TgbMagnifierThreeChannels::Magnify(const unsigned char* source, RECT region,
                                                unsigned char* destination, double factor, bool autoWindow)
{
    return Magnification(source, region, destination, factor, windowCenter, windowWidth, autoWindow);
}

std::int32_t TgbMagnifierThreeChannels::MagnifyWithWindow(const unsigned char* source, RECT region,
                                                          unsigned char* destination, double factor, double center,
                                                          double widthRequested)
{
    return Magnification(source, region, destination, factor, center, widthRequested, false);
}

void TgbMagnifierThreeChannels::WindowRegion(double center, double widthRequested, bool autoWindow)
{
    WindowWith(*windowLevel, center, widthRequested, autoWindow ? windowLevel.get() : nullptr);
}

void TgbMagnifierThreeChannels::CopyRegion(const unsigned char* source)
{
    const std::int64_t columns = ClipWidth();
    const std::int64_t rows = ClipHeight();
    if (buffer == nullptr || source == nullptr || columns <= 0 || rows <= 0) return;
    const std::int64_t w = ImageWidth();
    const std::int64_t h = ImageHeight();
    const std::int64_t firstRow = h - half(static_cast<std::int32_t>(h)) - clip.bottom;
    const std::int64_t firstColumn = static_cast<std::int64_t>(clip.left) + half(static_cast<std::int32_t>(w));
    const std::size_t rowBytes = static_cast<std::size_t>(columns);
    for (std::int64_t plane = 0; plane < 3; ++plane) {
        const unsigned char* from = source + plane * w * h;
        unsigned char* to = buffer + static_cast<std::size_t>(plane * columns * rows);
        for (std::int64_t k = 0; k < rows; ++k)
            std::memcpy(to + static_cast<std::size_t>(k) * rowBytes, from + (firstRow + k) * w + firstColumn,
                        rowBytes);
    }
}

void TgbMagnifierThreeChannels::FillRegion()
{
    // Farthest plane first, so each plane moves over bytes already consumed.
    const std::size_t lensArea = static_cast<std::size_t>(static_cast<std::int64_t>(lens.right - lens.left) *
                                                          (lens.bottom - lens.top));
    const std::size_t clipArea = static_cast<std::size_t>(static_cast<std::int64_t>(ClipWidth()) * ClipHeight());
    WidenPlane(2 * clipArea, 2 * lensArea, 1);
    WidenPlane(clipArea, lensArea, 1);
    WidenPlane(0, 0, 1);
}

}  // namespace ZYP_image
