/*
 * Turns a requested centre and width, or a scanned minimum and maximum, into the integer bounds
 * that the pixel mapping uses. Initialize stores the geometry and rescale values first, since the
 * sample counts and the signed-range test read them. PlaceWindow asks that test which stored
 * values are possible and slides the window to meet them, while SetAutoWindow takes its bounds
 * straight from the image.
 */
#include <cmath>
#include <cstdint>

#include "Server/numeric_conversion.h"
#include "operations/window_level/window_level.h"

namespace ZYP_image {

namespace {

// Two's-complement arithmetic on the stored int32 bounds, without signed overflow.
std::int32_t Wrapped(std::int64_t value)
{
    // Keeps the low 32 bits, so 2147483648 becomes -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) & 0xFFFFFFFFu));
}

}  // namespace

bool TgbWindowCenterWidthBasis::Initialize(std::int32_t samples, std::int32_t rows, std::int32_t columns,
                                           std::int32_t representation, std::int32_t topBit, float slope,
                                           float intercept)
{
    samplesPerPixel = samples;
    height = rows;
    width = columns;
    pixelRepresentation = representation;
    highBit = topBit;
    rescaleSlope = slope;
    rescaleIntercept = intercept;
    // The settings are stored even when this returns false.
    return width >= 2 && height >= 2;
}

std::int32_t TgbWindowCenterWidthBasis::GetOutputSize()
{
    std::int32_t n = 0;
    if (!ProductFitsInt32(height, width, samplesPerPixel, &n) || n < 1) return 0;
    return n;
}

std::int32_t TgbWindowCenterWidthBasis::SampleCount() const
{
    std::int32_t n = 0;
    if (!ProductFitsInt32(height, width, samplesPerPixel, &n) || n < 1) return 0;
    // The apply methods return the source bytes read, which must fit their result.
    const std::int64_t sourceBytes = static_cast<std::int64_t>(n) * bitsPerSample / 8;
    // With 16-bit samples, 1.5 billion of them need 3 billion bytes, so this gives 0 while
    // GetOutputSize still returns the count.
    if (sourceBytes > INT32_MAX) return 0;
    return n;
}

double TgbWindowCenterWidthBasis::GetWindowCenter() { return windowCenter; }

double TgbWindowCenterWidthBasis::GetWindowWidth() { return windowWidth; }

const char* TgbWindowCenterWidthBasis::GetErrorText() { return errorText.Get(); }

bool TgbWindowCenterWidthBasis::SignedRange() const
{
    const double slope = rescaleSlope;
    const double intercept = rescaleIntercept;
    if (pixelRepresentation != 0) {
        if (std::isnan(slope)) return false;
        // The lowest stored value decides: at 16 bits, slope 1 and intercept -1024, 32768 > -1024
        // holds, but an intercept of 40000 keeps every real value positive.
        return std::ldexp(1.0, bitsPerSample - 1) * std::fabs(slope) > intercept;
    }
    // Unsigned samples reach their lowest real value at 0, or at the largest stored value when the
    // slope is negative: highBit 11 and slope -1 give m = -4095.
    double m = 0.0;
    if (!(slope >= 0.0)) {
        // Beyond this exponent the largest stored value is infinite and converts to 0.
        const std::int64_t exponent = static_cast<std::int64_t>(highBit) + 1;
        const int clamped = exponent > 4096 ? 4096 : (exponent < -4096 ? -4096 : static_cast<int>(exponent));
        const double largest = std::ldexp(1.0, clamped) - 1.0;
        m = TruncateToInt32(largest * slope);
    }
    return m + intercept < 0.0;
}

void TgbWindowCenterWidthBasis::PlaceWindow(double center, double widthRequested)
{
    windowCenter = center;
    // Not greater than 1, or not a number.
    windowWidth = widthRequested > 1.0 ? widthRequested : 2.0;
    std::int32_t low = TruncateToInt32(windowCenter - windowWidth * 0.5);
    // Derived from the truncated low, so the span follows the width: centre 40 and width 400 give
    // -160 to 239.
    std::int32_t high = TruncateToInt32(static_cast<double>(low) + windowWidth - 1.0);

    std::int64_t rangeMin = 0;
    std::int64_t rangeMax = (std::int64_t{1} << bitsPerSample) - 1;
    if (SignedRange()) {
        rangeMin = -(std::int64_t{1} << (bitsPerSample - 1));
        rangeMax = (std::int64_t{1} << (bitsPerSample - 1)) - 1;
    }
    // Slide the window, keeping its span, until it overlaps the representable range.
    const std::int64_t span = static_cast<std::int64_t>(high) - low;
    // In the range 0 to 255, a window of 300 to 399 becomes 254 to 353, and one of -200 to -101
    // becomes -98 to 1. windowCenter keeps the requested value.
    if (low >= rangeMax) {
        low = Wrapped(rangeMax - 1);
        high = Wrapped(static_cast<std::int64_t>(low) + span);
    } else if (high <= rangeMin) {
        high = Wrapped(rangeMin + 1);
        low = Wrapped(static_cast<std::int64_t>(high) - span);
    }
    windowLow = low;
    windowHigh = high;
}

void TgbWindowCenterWidthBasis::SetAutoWindow(std::int32_t minimum, std::int32_t maximum)
{
    windowLow = minimum;
    windowHigh = maximum;
    windowWidth = static_cast<double>(maximum) - static_cast<double>(minimum) + 1.0;
    // A flat image has width 1: if every sample is 7, the window becomes 7 to 8 with width 2 and
    // centre 8.
    if (!(windowWidth > 1.0)) {
        windowWidth = 2.0;
        windowHigh = Wrapped(static_cast<std::int64_t>(windowLow) + 1);
    }
    windowCenter = windowLow + windowWidth * 0.5;
}

}  // namespace ZYP_image
