#include <immintrin.h>

#include <cstring>

#include "operations/zoom/bilinear_forms.h"
#include "operations/zoom/bilinear_kernels.h"

namespace ZYP_image {

namespace {

// a + floor(b*w/128) - floor(a*w/128), with w given times 512 so that the high
// half of each product is the floored quotient.
inline __m256i BlendLanes(__m256i a, __m256i b, __m256i scaledW)
{
    return _mm256_sub_epi16(_mm256_add_epi16(a, _mm256_mulhi_epu16(b, scaledW)), _mm256_mulhi_epu16(a, scaledW));
}

// The 16 horizontal results of block b of one source row, in 16-bit lanes.
inline __m256i HorizontalBlock(const unsigned char* row, const TgbBilinearWork& work, std::int32_t b)
{
    const std::int32_t p0 = b * kBlockBytes;
    const int kind = work.blockLoads[b];
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(work.scaledWeight + p0));
    if (kind == kBlockPairs) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + work.blockBase[b]));
        return BlendLanes(_mm256_and_si256(v, _mm256_set1_epi16(0x00FF)), _mm256_srli_epi16(v, 8), w);
    }
    if (kind == 0) {
        // Neighbours spread too far for the shuffles: gather them one by one.
        alignas(32) std::uint16_t h[kBlockBytes];
        for (std::int32_t q = 0; q < kBlockBytes; ++q) {
            h[q] = static_cast<std::uint16_t>(
                BlockForm(row[work.offsetA[p0 + q]], row[work.offsetB[p0 + q]], work.scaledWeight[p0 + q] >> 9));
        }
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(h));
    }
    const unsigned char* src = row + work.blockBase[b];
    const __m128i* m =
        reinterpret_cast<const __m128i*>(work.masks + static_cast<std::int64_t>(b) * kMaskBytesPerBlock);
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    __m128i a = _mm_shuffle_epi8(v0, _mm_load_si128(m + 0));
    __m128i c = _mm_shuffle_epi8(v0, _mm_load_si128(m + 1));
    if (kind > 1) {
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16));
        a = _mm_or_si128(a, _mm_shuffle_epi8(v1, _mm_load_si128(m + 2)));
        c = _mm_or_si128(c, _mm_shuffle_epi8(v1, _mm_load_si128(m + 3)));
        if (kind > 2) {
            const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 32));
            a = _mm_or_si128(a, _mm_shuffle_epi8(v2, _mm_load_si128(m + 4)));
            c = _mm_or_si128(c, _mm_shuffle_epi8(v2, _mm_load_si128(m + 5)));
        }
    }
    return BlendLanes(_mm256_cvtepu8_epi16(a), _mm256_cvtepu8_epi16(c), w);
}

inline __m128i PackLanes(__m256i v)
{
    return _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
}

}  // namespace

void HorizontalRowAvx2(const unsigned char* row, const TgbBilinearWork& work, std::int32_t blocks,
                       std::uint16_t* out)
{
    for (std::int32_t b = 0; b < blocks; ++b) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + b * kBlockBytes), HorizontalBlock(row, work, b));
    }
}

void BlendTwoRowsAvx2(const unsigned char* top, const unsigned char* bottom, const unsigned char* nextTop,
                      std::int64_t rowStride, const TgbBilinearWork& work, std::int32_t fy, std::int32_t count,
                      unsigned char* out)
{
    const __m256i f = _mm256_set1_epi16(static_cast<short>(fy << 9));
    const __m256i low = _mm256_set1_epi16(0x00FF);
    // Local copies: the stores to 'out' could otherwise alias the plan.
    const unsigned char* const kinds = work.blockLoads;
    const std::int32_t* const bases = work.blockBase;
    const std::uint16_t* const weights = work.scaledWeight;
    auto pairBlock = [&](const unsigned char* row, std::int32_t b, __m256i w) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + bases[b]));
        return BlendLanes(_mm256_and_si256(v, low), _mm256_srli_epi16(v, 8), w);
    };
    std::int32_t b = 0;
    const std::int32_t whole = count / kBlockBytes;
    while (b < whole) {
        if (nextTop != nullptr) {
            // Both rows lie inside the source; the next row reads them.
            _mm_prefetch(reinterpret_cast<const char*>(nextTop + bases[b]), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(nextTop + rowStride + bases[b]), _MM_HINT_T0);
        }
        if (b + 1 < whole && kinds[b] == kBlockPairs && kinds[b + 1] == kBlockPairs) {
            // Two blocks of consecutive pairs: the common shape of a shrink to half.
            const __m256i w0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + b * kBlockBytes));
            const __m256i w1 =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + (b + 1) * kBlockBytes));
            const __m256i v0 = BlendLanes(pairBlock(top, b, w0), pairBlock(bottom, b, w0), f);
            const __m256i v1 = BlendLanes(pairBlock(top, b + 1, w1), pairBlock(bottom, b + 1, w1), f);
            const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(v0, v1), 0xD8);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + b * kBlockBytes), packed);
            b += 2;
            continue;
        }
        const __m256i v = BlendLanes(HorizontalBlock(top, work, b), HorizontalBlock(bottom, work, b), f);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + b * kBlockBytes), PackLanes(v));
        ++b;
    }
    const std::int32_t rest = count - b * kBlockBytes;
    if (rest > 0) {
        alignas(16) unsigned char tail[kBlockBytes];
        const __m256i v = BlendLanes(HorizontalBlock(top, work, b), HorizontalBlock(bottom, work, b), f);
        _mm_store_si128(reinterpret_cast<__m128i*>(tail), PackLanes(v));
        std::memcpy(out + b * kBlockBytes, tail, static_cast<std::size_t>(rest));
    }
}

void VerticalRowAvx2(const std::uint16_t* top, const std::uint16_t* bottom, std::int32_t fy, std::int32_t count,
                     unsigned char* out)
{
    const __m256i f = _mm256_set1_epi16(static_cast<short>(fy << 9));
    auto load = [](const std::uint16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); };
    std::int32_t p = 0;
    for (; p + 32 <= count; p += 32) {
        const __m256i lo = BlendLanes(load(top + p), load(bottom + p), f);
        const __m256i hi = BlendLanes(load(top + p + 16), load(bottom + p + 16), f);
        // packus works per 128-bit lane; put the quarters back in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + p), packed);
    }
    for (; p + 16 <= count; p += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + p), PackLanes(BlendLanes(load(top + p), load(bottom + p), f)));
    }
    for (; p < count; ++p) out[p] = ClampToByte(BlockForm(top[p], bottom[p], fy));
}

}  // namespace ZYP_image
