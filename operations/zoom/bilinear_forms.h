// The two interpolation forms. Both take bytes a, b and a weight w in 0..127
// (w/128) and stay within 0..255; their integer arithmetic differs and both are
// part of the result.
#pragma once

#include <cstdint>

namespace ZYP_image {

// a + floor(b*w/128) - floor(a*w/128): the block path's 16-bit lane form.
static inline std::int32_t BlockForm(std::int32_t a, std::int32_t b, std::int32_t w)
{
    return a + ((b * w) >> 7) - ((a * w) >> 7);
}

// a + (b - a)*w/128, the division truncating toward zero.
static inline std::int32_t SingleForm(std::int32_t a, std::int32_t b, std::int32_t w)
{
    return a + (b - a) * w / 128;
}

static inline unsigned char ClampToByte(std::int32_t v)
{
    return static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

}  // namespace ZYP_image
