/*
 * Mirrors an image left to right within the caller's buffer, with the rows divided into bands.
 * Formats with one byte per sample reverse the bytes of a row, while packed pixels go through a
 * reversal by threes. Flip uses the size stored by Initialize and hands back the caller's
 * returnValue on success.
 */
#include "operations/flip/flip_horizontal.h"

#include "operations/flip/mirror_kernels.h"
#include "platform/worker_pool.h"

namespace ZYP_image {

// Height comes before width, and neither is checked until Flip.
void TgbImageFlipHorizontalBasis::Initialize(std::int32_t newHeight, std::int32_t newWidth)
{
    height = newHeight;
    width = newWidth;
}

const char* TgbImageFlipHorizontalBasis::GetErrorText()
{
    return errorText.Get();
}

std::int32_t TgbImageFlipHorizontal8bit::Flip(unsigned char* buffer, std::int32_t returnValue)
{
    errorText.Clear();
    // A refusal returns 0 and leaves the buffer untouched, so a caller that passes 0 as
    // returnValue cannot tell the two outcomes apart.
    if (width < 16) return 0;
    if (height < 16 || buffer == nullptr) return 0;
    // Three planes are 3 x height rows of the same width.
    const std::int64_t rows = std::int64_t{height} * samplesPerPixel;
    const std::size_t n = static_cast<std::size_t>(width);
    const std::int32_t bands = BandsFor(rows * width / kMemoryMoveShare, rows);
    auto band = [&](std::int32_t b) {
        const TgbBandSpan span = BandSpan(rows, b, bands);
        for (std::int64_t r = span.begin; r < span.end; ++r) mirror::ReverseBytes(buffer + r * width, n);
    };
    ForEachBand(bands, band);
    return returnValue;
}

std::int32_t TgbImageFlipHorizontal16bit::Flip(unsigned char* buffer, std::int32_t returnValue)
{
    // A row is width bytes here too, one byte per pixel.
    return TgbImageFlipHorizontal8bit::Flip(buffer, returnValue);
}

std::int32_t TgbImageFlipHorizontalThreeChannels::Flip(unsigned char* buffer, std::int32_t returnValue)
{
    return TgbImageFlipHorizontal8bit::Flip(buffer, returnValue);
}

std::int32_t TgbImageFlipHorizontal24bit::Flip(unsigned char* buffer, std::int32_t returnValue)
{
    errorText.Clear();
    if (width < 16) return 0;
    if (height < 16 || buffer == nullptr) return 0;
    const std::int64_t rowBytes = std::int64_t{width} * samplesPerPixel;
    const std::size_t n = static_cast<std::size_t>(width);
    const std::int32_t bands = BandsFor(height * rowBytes / kMemoryMoveShare, height);
    auto band = [&](std::int32_t b) {
        const TgbBandSpan span = BandSpan(height, b, bands);
        // The step between rows is in bytes but n counts pixels: a width of 100 gives rowBytes 300
        // and n 100.
        for (std::int64_t r = span.begin; r < span.end; ++r) mirror::ReversePixels3(buffer + r * rowBytes, n);
    };
    ForEachBand(bands, band);
    return returnValue;
}

}  // namespace ZYP_image
