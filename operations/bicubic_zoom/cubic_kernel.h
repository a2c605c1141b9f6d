// The cubic convolution kernel (a = -0.5) and the four tap weights of a source
// position, in 1/128 steps. The weights are truncated and deliberately not
// corrected, so a group can sum to 127 or 129.
#pragma once

#include <cmath>
#include <cstdint>

#include "Server/numeric_conversion.h"

namespace ZYP_image {

// Evaluated in double precision, each polynomial left to right as written, so
// exact fractions such as 1/4 give exact weights.
inline double CubicKernel(double x)
{
    if (x == 0.0) return 1.0;
    const double s = std::fabs(x);
    if (s <= 1.0) return 1.5 * s * s * s - 2.5 * s * s + 1.0;
    if (s < 2.0) return -0.5 * s * s * s + 2.5 * s * s - 4.0 * s + 2.0;
    return 0.0;
}

// Weights of the taps at i - 1, i, i + 1, i + 2 for the fraction f = p - i.
// The kernel lies within [-0.075, 1], so every weight fits in [-9, 128].
inline void CubicTapWeights(double f, std::int16_t weights[4])
{
    weights[0] = static_cast<std::int16_t>(TruncateToInt32(128.0 * CubicKernel(-f - 1.0)));
    weights[1] = static_cast<std::int16_t>(TruncateToInt32(128.0 * CubicKernel(-f)));
    weights[2] = static_cast<std::int16_t>(TruncateToInt32(128.0 * CubicKernel(1.0 - f)));
    weights[3] = static_cast<std::int16_t>(TruncateToInt32(128.0 * CubicKernel(2.0 - f)));
}

// A source position: index (truncated toward zero) and tap weights of its fraction.
struct TgbCubicTaps {
    std::int64_t index;
    std::int16_t weights[4];
};

inline TgbCubicTaps CubicTapsAt(std::int64_t zoomedPosition, double factor)
{
    TgbCubicTaps taps{};
    const double p = static_cast<double>(zoomedPosition) / factor;
    taps.index = TruncateToInt64(p);
    CubicTapWeights(p - static_cast<double>(taps.index), taps.weights);
    return taps;
}

}  // namespace ZYP_image
