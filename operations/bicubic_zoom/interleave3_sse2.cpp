// SSE2 split and merge of three-byte pixels, sixteen pixels (48 bytes) a step.
//
// Riffling 48 bytes (byte m of the first half to 2m, byte m of the second half
// to 2m + 1) moves position q to 2q mod 47. Four riffles move q to 16q mod 47,
// which takes byte 3i + k to 16k + i: exactly the split into three planes of
// sixteen. The merge undoes it with four inverse riffles (even bytes, then odd).
#include <emmintrin.h>

#include "operations/bicubic_zoom/interleave3.h"

namespace ZYP_image::interleave3 {

namespace {

__m128i Load(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void Store(unsigned char* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

void Riffle(__m128i& v0, __m128i& v1, __m128i& v2)
{
    // First half: v0 and the low 8 bytes of v1; second half: the high 8 bytes of v1 and v2.
    const __m128i a = _mm_unpacklo_epi8(v0, _mm_srli_si128(v1, 8));
    const __m128i b = _mm_unpacklo_epi8(_mm_srli_si128(v0, 8), v2);
    const __m128i c = _mm_unpacklo_epi8(v1, _mm_srli_si128(v2, 8));
    v0 = a;
    v1 = b;
    v2 = c;
}

void Unriffle(__m128i& v0, __m128i& v1, __m128i& v2)
{
    const __m128i low = _mm_set1_epi16(0x00FF);
    const __m128i e0 = _mm_and_si128(v0, low), e1 = _mm_and_si128(v1, low), e2 = _mm_and_si128(v2, low);
    const __m128i o0 = _mm_srli_epi16(v0, 8), o1 = _mm_srli_epi16(v1, 8), o2 = _mm_srli_epi16(v2, 8);
    v0 = _mm_packus_epi16(e0, e1);
    v1 = _mm_packus_epi16(e2, o0);
    v2 = _mm_packus_epi16(o1, o2);
}

}  // namespace

void SplitSse2(const unsigned char* source, unsigned char* planes, std::size_t count)
{
    SplitSse2(source, planes, count, count);
}

void SplitSse2(const unsigned char* source, unsigned char* planes, std::size_t count, std::size_t stride)
{
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        __m128i v0 = Load(source + 3 * i), v1 = Load(source + 3 * i + 16), v2 = Load(source + 3 * i + 32);
        for (int n = 0; n < 4; ++n) Riffle(v0, v1, v2);
        Store(planes + i, v0);
        Store(planes + stride + i, v1);
        Store(planes + 2 * stride + i, v2);
    }
    // The pixels after the last whole group, one at a time in the same way.
    for (; i < count; ++i)
        for (std::size_t k = 0; k < 3; ++k) planes[k * stride + i] = source[3 * i + k];
}

void MergeSse2(const unsigned char* planes, unsigned char* destination, std::size_t count)
{
    MergeSse2(planes, destination, count, count);
}

void MergeSse2(const unsigned char* planes, unsigned char* destination, std::size_t count, std::size_t stride)
{
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        __m128i v0 = Load(planes + i), v1 = Load(planes + stride + i), v2 = Load(planes + 2 * stride + i);
        for (int n = 0; n < 4; ++n) Unriffle(v0, v1, v2);
        Store(destination + 3 * i, v0);
        Store(destination + 3 * i + 16, v1);
        Store(destination + 3 * i + 32, v2);
    }
    for (; i < count; ++i)
        for (std::size_t k = 0; k < 3; ++k) destination[3 * i + k] = planes[k * stride + i];
}

}  // namespace ZYP_image::interleave3
