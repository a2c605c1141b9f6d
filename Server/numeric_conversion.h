// Number conversions shared by every operation: truncation toward zero through a
// 64-bit integer, keeping the low 32 bits, with no undefined behaviour.
#pragma once

#include <cmath>
#include <cstdint>

namespace ZYP_image {

// NaN and magnitudes of 2^63 or more give 0; otherwise the value is truncated to
// 64 bits and the low 32 bits are the result (two's complement wrap).
inline std::int64_t TruncateToInt64(double value)
{
    if (!(std::fabs(value) < 9223372036854775808.0)) return 0;  // also catches NaN
    return static_cast<std::int64_t>(value);
}

inline std::int32_t TruncateToInt32(double value)
{
    const std::uint64_t bits = static_cast<std::uint64_t>(TruncateToInt64(value));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits & 0xFFFFFFFFu));
}

// Division by 2 truncating toward zero: half(7) = 3, half(-7) = -3.
constexpr std::int32_t half(std::int32_t v)
{
    return v / 2;
}

// A zoomed size: value + 0.5 truncated. Returns false when the exact 64-bit
// result is outside 0..2^31-1, so a wrapped size can never be used.
inline bool RoundedSizeInRange(double value, std::int32_t* size)
{
    const double rounded = value + 0.5;
    if (!(std::fabs(rounded) < 9223372036854775808.0)) return false;
    const std::int64_t wide = static_cast<std::int64_t>(rounded);
    if (wide < 0 || wide > INT32_MAX) return false;
    *size = static_cast<std::int32_t>(wide);
    return true;
}

// Product of int32 values in 64 bits, stored only when it fits in int32.
inline bool ProductFitsInt32(std::int64_t a, std::int64_t b, std::int64_t c, std::int32_t* result)
{
    // Each factor fits in int32, so a*b fits in int64; check before the third product.
    const std::int64_t ab = a * b;
    if (ab > INT32_MAX || ab < INT32_MIN) {
        if (c == 0) {
            *result = 0;
            return true;
        }
        return false;
    }
    const std::int64_t abc = ab * c;
    if (abc > INT32_MAX || abc < INT32_MIN) return false;
    *result = static_cast<std::int32_t>(abc);
    return true;
}

}  // namespace ZYP_image
