#include "operations/rotate/rotate.h"

#include <cstring>

#include "Server/numeric_conversion.h"
#include "operations/flip/mirror_kernels.h"
#include "operations/rotate/transpose_kernels.h"
#include "platform/worker_pool.h"

namespace ZYP_image {

namespace {

// Source columns per band boundary of a quarter turn: a whole tile of the kernels.
constexpr std::int64_t kColumnUnit = 64;

bool FitsInt32(std::int64_t v)
{
    return v >= INT32_MIN && v <= INT32_MAX;
}

}  // namespace

bool TgbRotateBasis::Initialize(std::int32_t newLeft, std::int32_t newTop, std::int32_t right, std::int32_t bottom,
                                std::int32_t newHeight, std::int32_t newWidth)
{
    left = newLeft;
    top = newTop;
    height = newHeight;
    width = newWidth;
    // A rectangle whose sides do not fit int32 has no size; zero fails the size test.
    const std::int64_t w = std::int64_t{right} - newLeft;
    const std::int64_t h = std::int64_t{bottom} - newTop;
    rectWidth = FitsInt32(w) ? static_cast<std::int32_t>(w) : 0;
    rectHeight = FitsInt32(h) ? static_cast<std::int32_t>(h) : 0;
    return true;
}

TgbRotateBasis::Turn TgbRotateBasis::TurnFor(double angle)
{
    if (angle == 90.0) return Turn::QuarterA;
    if (angle == 180.0) return Turn::Half;
    if (angle == 270.0) return Turn::QuarterB;
    return Turn::Copy;
}

bool TgbRotateBasis::Geometry(double angle)
{
    errorText.Clear();
    std::int64_t newX, newY, outW, outH;
    if (angle == 90.0 || angle == 270.0) {
        newX = std::int64_t{left} + half(rectWidth) - half(rectHeight);
        newY = std::int64_t{top} + half(rectHeight) - half(rectWidth);
        outW = rectHeight;
        outH = rectWidth;
    } else if (angle == 0.0 || angle == 180.0) {
        newX = left;
        newY = top;
        outW = rectWidth;
        outH = rectHeight;
    } else {
        // Only exact quarter angles have a geometry; the stored one stays as it was.
        return false;
    }
    if (outW < 16 || outH < 16) return false;
    // The reported rectangle and buffer size must be representable, or the caller
    // would size its destination from a wrapped number.
    // Both sides are below 2^31, so only the pixel size could overflow 64 bits.
    const std::int64_t bufferPixels = outW * ((outH + 3) / 4 * 4);
    if (!FitsInt32(newX + outW) || !FitsInt32(newY + outH) || !FitsInt32(newX) || !FitsInt32(newY) ||
        bufferPixels > INT32_MAX / bytesPerPixel)
        return false;
    x = static_cast<std::int32_t>(newX);
    y = static_cast<std::int32_t>(newY);
    outputWidth = static_cast<std::int32_t>(outW);
    outputHeight = static_cast<std::int32_t>(outH);
    return true;
}

bool TgbRotateBasis::GetRotateRect(double angle, RECT* rect)
{
    if (!Geometry(angle) || rect == nullptr) return false;
    rect->left = x;
    rect->top = y;
    rect->right = x + outputWidth;
    rect->bottom = y + outputHeight;
    return true;
}

std::int32_t TgbRotateBasis::GetBufferSize(double angle)
{
    if (!Geometry(angle)) return -1;
    return outputWidth * ((outputHeight + 3) / 4 * 4) * bytesPerPixel;
}

const char* TgbRotateBasis::GetErrorText()
{
    return errorText.Get();
}

void TgbRotateBasis::TurnPlane(const unsigned char* source, unsigned char* destination, Turn turn,
                               int pixelBytes) const
{
    const std::ptrdiff_t w = rectWidth;
    const std::ptrdiff_t h = rectHeight;
    const std::ptrdiff_t rowBytes = w * pixelBytes;
    const std::ptrdiff_t turnedRowBytes = h * pixelBytes;
    switch (turn) {
    case Turn::Copy:
        std::memmove(destination, source, static_cast<std::size_t>(rowBytes * h));
        return;
    case Turn::Half: {
        const std::int32_t bands = BandsFor(rowBytes * h / kMemoryMoveShare, h);
        auto band = [&](std::int32_t b) {
            const TgbBandSpan rows = BandSpan(h, b, bands);
            for (std::ptrdiff_t r = rows.begin; r < rows.end; ++r) {
                const unsigned char* from = source + (h - 1 - r) * rowBytes;
                unsigned char* to = destination + r * rowBytes;
                if (pixelBytes == 3)
                    mirror::ReverseCopyPixels3(from, to, static_cast<std::size_t>(w));
                else
                    mirror::ReverseCopyBytes(from, to, static_cast<std::size_t>(w));
            }
        };
        ForEachBand(bands, band);
        return;
    }
    case Turn::QuarterA:
    case Turn::QuarterB: {
        // A: destination row r is source column r read from the last source row up,
        // a transpose of the source with its rows taken in reverse.
        // B: destination row r is source column W-1-r read downwards, a transpose
        // into the destination with its rows taken in reverse.
        transpose::Plane plane{source, rowBytes, destination, turnedRowBytes, rectHeight, rectWidth};
        if (turn == Turn::QuarterA) {
            plane.source = source + (h - 1) * rowBytes;
            plane.sourceStride = -rowBytes;
        } else {
            plane.destination = destination + (w - 1) * turnedRowBytes;
            plane.destinationStride = -turnedRowBytes;
        }
        // Bands of destination rows are bands of source columns: each band turns
        // the strip of columns it owns, in whole tiles of the kernels.
        const std::int32_t bands = BandsFor(rowBytes * h, w / kColumnUnit);
        auto band = [&](std::int32_t b) {
            const TgbBandSpan columns = BandSpan(w, b, bands, kColumnUnit);
            transpose::Plane strip = plane;
            strip.source = plane.source + columns.begin * pixelBytes;
            strip.destination = plane.destination + columns.begin * plane.destinationStride;
            strip.cols = static_cast<std::int32_t>(columns.end - columns.begin);
            if (pixelBytes == 3)
                transpose::TransposePixels3(strip);
            else
                transpose::TransposeBytes(strip);
        };
        ForEachBand(bands, band);
        return;
    }
    }
}

std::int32_t TgbRotate8bit::Rotate(const unsigned char* source, unsigned char* destination, double angle)
{
    if (!Geometry(angle) || source == nullptr || destination == nullptr) return 0;
    TurnPlane(source, destination, TurnFor(angle), 1);
    return outputWidth * outputHeight;
}

std::int32_t TgbRotate16bit::Rotate(const unsigned char* source, unsigned char* destination, double angle)
{
    return TgbRotate8bit::Rotate(source, destination, angle);
}

std::int32_t TgbRotate24bit::Rotate(const unsigned char* source, unsigned char* destination, double angle)
{
    if (!Geometry(angle) || source == nullptr || destination == nullptr) return 0;
    TurnPlane(source, destination, TurnFor(angle), 3);
    return outputWidth * outputHeight * 3;
}

std::int32_t TgbRotate8bitThreeChannels::Rotate(const unsigned char* source, unsigned char* destination, double angle)
{
    if (!Geometry(angle) || source == nullptr || destination == nullptr) return 0;
    const Turn turn = TurnFor(angle);
    const std::ptrdiff_t planeBytes = std::ptrdiff_t{rectWidth} * rectHeight;
    for (std::ptrdiff_t k = 0; k < 3; ++k) TurnPlane(source + k * planeBytes, destination + k * planeBytes, turn, 1);
    return outputWidth * outputHeight * 3;
}

}  // namespace ZYP_image
