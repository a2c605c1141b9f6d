/*
 * Prepares the pixels of a magnifier lens for two image formats. The 16-bit class turns the
 * clipped samples into display bytes and can stretch them afterwards. The three-channel class
 * packs the clip of each plane into the buffer, and FillRegion then spreads those planes to lens
 * size. The steps meet in the shared buffer, so a region has to be there before it is stretched or
 * filled.
 */
#include <cstring>
#include <memory>

#include "Server/numeric_conversion.h"
#include "operations/magnifier/magnifier.h"

namespace ZYP_image {

// The stretch gets its own 8-bit operator because it works on windowed output of one byte per
// pixel, not on the two-byte samples.
TgbMagnifier16bit::TgbMagnifier16bit()
    : TgbMagnifierWith(2), autoWindowLevel(std::make_unique<TgbWindowCenterWidth8bit>())
{
}

void TgbMagnifier16bit::WindowRegion(double center, double widthRequested, bool autoWindow)
{
    WindowWith(*windowLevel, center, widthRequested, nullptr);
    if (autoWindow) StretchRegion();
}

// Windows straight from the image into the buffer, stepping by whole image rows, so no separate
// copy of the samples comes first.
void TgbMagnifier16bit::CopyAndWindowRegion(const unsigned char* source, double center, double widthRequested,
                                            bool autoWindow)
{
    const std::int32_t columns = ClipWidth();
    const std::int32_t rows = ClipHeight();
    // The clip lies inside the lens, whose work-buffer size fits int32.
    const std::int32_t bytes = columns * rows * bytesPerPixel;
    windowLevel->Initialize(samplesPerPixel, rows, columns, pixelRepresentation, highBit, rescaleSlope,
                            rescaleIntercept);
    // An empty clip maps nothing; its first pixel need not lie in the image.
    const unsigned char* first = columns > 0 && rows > 0 ? source + ClipOffset() * bytesPerPixel : source;
    // The length counts source bytes: a 10 x 8 clip at 2 bytes per pixel passes 160, while
    // StretchRegion later passes 80.
    windowLevel->ApplyWindowToRows(first, static_cast<std::int64_t>(ImageWidth()) * bytesPerPixel, bytes, buffer,
                                   center, widthRequested);
    if (autoWindow) StretchRegion();
}

void TgbMagnifier16bit::StretchRegion()
{
    // The stretch sees the windowed display bytes, whatever the stored samples were.
    const std::int32_t columns = ClipWidth();
    const std::int32_t rows = ClipHeight();
    // One unsigned 8-bit sample per pixel with an identity rescale, and the result overwrites its
    // input.
    autoWindowLevel->Initialize(1, rows, columns, 0, 7, 1.0f, 0.0f);
    autoWindowLevel->ApplyAutoWindow(buffer, columns * rows, buffer);
}

void TgbMagnifierThreeChannels::CopyRegion(const unsigned char* source)
{
    const std::int64_t columns = ClipWidth();
    const std::int64_t rows = ClipHeight();
    if (buffer == nullptr || source == nullptr || columns <= 0 || rows <= 0) return;
    const std::int64_t w = ImageWidth();
    const std::int64_t h = ImageHeight();
    // A larger clip.bottom starts at an earlier row: with h = 100, a half of 50 and bottom = 20,
    // copying starts at row 30.
    const std::int64_t firstRow = h - half(static_cast<std::int32_t>(h)) - clip.bottom;
    const std::int64_t firstColumn = static_cast<std::int64_t>(clip.left) + half(static_cast<std::int32_t>(w));
    const std::size_t rowBytes = static_cast<std::size_t>(columns);
    for (std::int64_t plane = 0; plane < 3; ++plane) {
        const unsigned char* from = source + plane * w * h;
        // Planes are packed without gaps, which FillRegion relies on: a 10 x 8 clip puts them at
        // 0, 80 and 160.
        unsigned char* to = buffer + static_cast<std::size_t>(plane * columns * rows);
        for (std::int64_t k = 0; k < rows; ++k)
            std::memcpy(to + static_cast<std::size_t>(k) * rowBytes, from + (firstRow + k) * w + firstColumn,
                        rowBytes);
    }
}

void TgbMagnifierThreeChannels::FillRegion()
{
    // Farthest plane first, so each plane moves over bytes already consumed.
    const std::size_t lensArea = static_cast<std::size_t>(static_cast<std::int64_t>(lensWidth) * lensHeight);
    const std::size_t clipArea = static_cast<std::size_t>(static_cast<std::int64_t>(ClipWidth()) * ClipHeight());
    // With a clip area of 80 and a lens area of 320, the planes go from 160 to 640, 80 to 320, and
    // 0 to 0.
    WidenPlane(2 * clipArea, 2 * lensArea, 1);
    WidenPlane(clipArea, lensArea, 1);
    WidenPlane(0, 0, 1);
}

}  // namespace ZYP_image
