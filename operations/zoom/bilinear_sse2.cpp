/*
 * Makes a produced row in two steps: a horizontal pass mixes pairs of source bytes into 16-bit
 * values, and a vertical pass mixes two such rows down to bytes, 16 at a time with a plain tail.
 */
#include <emmintrin.h>

#include "operations/zoom/bilinear_forms.h"
#include "operations/zoom/bilinear_kernels.h"

namespace ZYP_image {

void HorizontalRowGather(const unsigned char* row, const TgbBilinearWork& work, std::int32_t blocks,
                         std::uint16_t* out)
{
    const std::int32_t n = blocks * kBlockBytes;
    for (std::int32_t p = 0; p < n; ++p) {
        // Shifting by 9 takes the factor 512 back out: 32768 gives weight 64.
        const std::int32_t w = work.scaledWeight[p] >> 9;
        out[p] = static_cast<std::uint16_t>(BlockForm(row[work.offsetA[p]], row[work.offsetB[p]], w));
    }
}

void VerticalRowSse2(const std::uint16_t* top, const std::uint16_t* bottom, std::int32_t fy, std::int32_t count,
                     unsigned char* out)
{
    // fy must stay below 128: 127 << 9 is 65024 and fits 16 bits, while 128 << 9 would wrap to 0.
    const __m128i f = _mm_set1_epi16(static_cast<short>(fy << 9));
    auto blend = [&](const std::uint16_t* t, const std::uint16_t* b) {
        const __m128i tv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
        const __m128i bv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
        // floor(x * fy / 128) as the high half of x * (fy * 512).
        return _mm_sub_epi16(_mm_add_epi16(tv, _mm_mulhi_epu16(bv, f)), _mm_mulhi_epu16(tv, f));
    };
    std::int32_t p = 0;
    for (; p + 16 <= count; p += 16) {
        const __m128i lo = blend(top + p, bottom + p);
        const __m128i hi = blend(top + p + 8, bottom + p + 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + p), _mm_packus_epi16(lo, hi));
    }
    // The last count % 16 bytes; ClampToByte takes the place of the saturating pack above.
    for (; p < count; ++p) out[p] = ClampToByte(BlockForm(top[p], bottom[p], fy));
}

}  // namespace ZYP_image
