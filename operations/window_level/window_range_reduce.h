// The last step of the packed range scans: folding 16 byte or 8 word bounds
// into one. Internal linkage on purpose: the SSE2 and the AVX2 files compile
// these with different instruction sets, and neither copy may replace the other.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace ZYP_image::window_kernels {
namespace {

static inline void FoldByteRange(__m128i lo, __m128i hi, std::int32_t* minimum, std::int32_t* maximum)
{
    lo = _mm_min_epu8(lo, _mm_srli_si128(lo, 8));
    lo = _mm_min_epu8(lo, _mm_srli_si128(lo, 4));
    lo = _mm_min_epu8(lo, _mm_srli_si128(lo, 2));
    lo = _mm_min_epu8(lo, _mm_srli_si128(lo, 1));
    hi = _mm_max_epu8(hi, _mm_srli_si128(hi, 8));
    hi = _mm_max_epu8(hi, _mm_srli_si128(hi, 4));
    hi = _mm_max_epu8(hi, _mm_srli_si128(hi, 2));
    hi = _mm_max_epu8(hi, _mm_srli_si128(hi, 1));
    *minimum = _mm_cvtsi128_si32(lo) & 0xFF;
    *maximum = _mm_cvtsi128_si32(hi) & 0xFF;
}

// Unsigned samples were compared halved; their bounds are doubled back.
static inline void FoldWordRange(__m128i lo, __m128i hi, bool signedSamples, std::int32_t* minimum, std::int32_t* maximum)
{
    lo = _mm_min_epi16(lo, _mm_srli_si128(lo, 8));
    lo = _mm_min_epi16(lo, _mm_srli_si128(lo, 4));
    lo = _mm_min_epi16(lo, _mm_srli_si128(lo, 2));
    hi = _mm_max_epi16(hi, _mm_srli_si128(hi, 8));
    hi = _mm_max_epi16(hi, _mm_srli_si128(hi, 4));
    hi = _mm_max_epi16(hi, _mm_srli_si128(hi, 2));
    const std::int32_t a = static_cast<std::int16_t>(_mm_extract_epi16(lo, 0));
    const std::int32_t b = static_cast<std::int16_t>(_mm_extract_epi16(hi, 0));
    *minimum = signedSamples ? a : a * 2;
    *maximum = signedSamples ? b : b * 2;
}

}  // namespace
}  // namespace ZYP_image::window_kernels
