/*
 * Turns an image upside down in the caller's buffer by exchanging rows from the two ends towards
 * the middle. Interleaved formats exchange rows over the whole image, while planar colour does so
 * within each plane. The size comes from Initialize, and a Flip that is refused returns 0 before
 * any row moves.
 */
#include "operations/flip/flip_vertical.h"

#include "operations/flip/mirror_kernels.h"
#include "platform/worker_pool.h"

namespace ZYP_image {

void TgbImageFlipVerticalBasis::Initialize(std::int32_t newHeight, std::int32_t newWidth)
{
    height = newHeight;
    width = newWidth;
}

const char* TgbImageFlipVerticalBasis::GetErrorText()
{
    return errorText.Get();
}

void TgbImageFlipVerticalBasis::ExchangeRows(unsigned char* base, std::int64_t rows, std::int64_t rowBytes)
{
    // A band exchanges its pairs of rows, which no other band touches.
    const std::size_t n = static_cast<std::size_t>(rowBytes);
    // With an odd number of rows the middle one stays in place: 5 rows give 2 pairs, 0 with 4 and
    // 1 with 3.
    const std::int64_t pairs = rows / 2;
    const std::int32_t bands = BandsFor(rows * rowBytes / kMemoryMoveShare, pairs);
    auto band = [&](std::int32_t b) {
        const TgbBandSpan span = BandSpan(pairs, b, bands);
        for (std::int64_t i = span.begin; i < span.end; ++i)
            mirror::SwapBytes(base + i * rowBytes, base + (rows - 1 - i) * rowBytes, n);
    };
    ForEachBand(bands, band);
}

std::int32_t TgbImageFlipVerticalBasis::FlipInterleaved(unsigned char* buffer, std::int32_t returnValue)
{
    errorText.Clear();
    if (width < 16) return 0;
    if (height < 16 || buffer == nullptr) return 0;
    // Multiplying before the division by 8 keeps the result exact for whole bytes: 100 pixels of 3
    // samples at 8 bits give 2400 / 8 = 300.
    const std::int64_t rowBytes = std::int64_t{width} * samplesPerPixel * bitsPerSample / 8;
    ExchangeRows(buffer, height, rowBytes);
    return returnValue;
}

std::int32_t TgbImageFlipVertical8bit::Flip(unsigned char* buffer, std::int32_t returnValue)
{
    return FlipInterleaved(buffer, returnValue);
}

std::int32_t TgbImageFlipVertical16bit::Flip(unsigned char* buffer, std::int32_t returnValue)
{
    return TgbImageFlipVertical8bit::Flip(buffer, returnValue);
}

std::int32_t TgbImageFlipVertical24bit::Flip(unsigned char* buffer, std::int32_t returnValue)
{
    return FlipInterleaved(buffer, returnValue);
}

std::int32_t TgbImageFlipVerticalThreeChannels::Flip(unsigned char* buffer, std::int32_t returnValue)
{
    errorText.Clear();
    if (width < 16) return 0;
    if (height < 16 || buffer == nullptr) return 0;
    // Each plane by itself, so no row moves from one plane to another.
    const std::int64_t rowBytes = std::int64_t{width} * bitsPerSample / 8;
    // For 100 x 80 one-byte planes the bases are 0, 8000 and 16000. A single exchange over 240
    // rows would swap row 0 with row 239, which belongs to the last plane.
    for (std::int64_t plane = 0; plane < 3; ++plane) ExchangeRows(buffer + plane * rowBytes * height, height, rowBytes);
    return returnValue;
}

}  // namespace ZYP_image
