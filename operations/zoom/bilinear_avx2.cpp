/*
 * Interpolates rows of bytes between source pixels, 16 or 32 at a time, following a plan that says
 * where each block's neighbours lie and how to load them. GatherBlock carries out the plan for one
 * block, and BlendLanes does the block-form arithmetic. Output comes about in three ways:
 * HorizontalRowAvx2 stores 16-bit rows that VerticalRowAvx2 later blends into bytes,
 * BlendTwoRowsAvx2 does both passes without storing them, and EdgeRowAvx2 uses one source row and
 * the single form. The plan must be complete, shuffles included, before its readers run.
 */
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
    // The largest scaled weight is 127 * 512 = 65024, which fits 16 bits only as unsigned, hence
    // mulhi_epu16. With a = 10, b = 200 and w = 64 the scaled weight is 32768, the quotients are
    // 100 and 5, and the result is 105.
    return _mm256_sub_epi16(_mm256_add_epi16(a, _mm256_mulhi_epu16(b, scaledW)), _mm256_mulhi_epu16(a, scaledW));
}

// Both neighbours of the 16 produced bytes of block b of one source row, in
// 16-bit lanes.
inline void GatherBlock(const unsigned char* row, const TgbBilinearWork& work, std::int32_t b, __m256i* left,
                        __m256i* right)
{
    const std::int32_t p0 = b * kBlockBytes;
    const int kind = work.blockLoads[b];
    if (kind == kBlockPairs) {
        // Left and right neighbours alternate in memory, so the low byte of each 16-bit lane is a
        // left one and the high byte its right one; a mask and a shift separate them without a
        // shuffle.
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + work.blockBase[b]));
        *left = _mm256_and_si256(v, _mm256_set1_epi16(0x00FF));
        *right = _mm256_srli_epi16(v, 8);
        return;
    }
    if (kind == 0) {
        // Neighbours spread too far for the shuffles: gather them one by one.
        alignas(32) std::uint16_t a[kBlockBytes];
        alignas(32) std::uint16_t c[kBlockBytes];
        for (std::int32_t q = 0; q < kBlockBytes; ++q) {
            a[q] = row[work.offsetA[p0 + q]];
            c[q] = row[work.offsetB[p0 + q]];
        }
        *left = _mm256_load_si256(reinterpret_cast<const __m256i*>(a));
        *right = _mm256_load_si256(reinterpret_cast<const __m256i*>(c));
        return;
    }
    const unsigned char* src = row + work.blockBase[b];
    // Masks come in left/right pairs, one pair per load: m + 0 and m + 1 for the first 16 bytes, m
    // + 2 and m + 3 for the next. A block's 96 mask bytes are a multiple of 16, as the aligned
    // loads need.
    const __m128i* m =
        reinterpret_cast<const __m128i*>(work.masks + static_cast<std::int64_t>(b) * kMaskBytesPerBlock);
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    __m128i a = _mm_shuffle_epi8(v0, _mm_load_si128(m + 0));
    __m128i c = _mm_shuffle_epi8(v0, _mm_load_si128(m + 1));
    // Makes only as many loads as the plan counted: a further one could leave the source row, and
    // BuildShuffles writes no masks for it.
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
    *left = _mm256_cvtepu8_epi16(a);
    *right = _mm256_cvtepu8_epi16(c);
}

// The 16 horizontal results (block form) of block b of one source row.
inline __m256i HorizontalBlock(const unsigned char* row, const TgbBilinearWork& work, std::int32_t b)
{
    __m256i a, c;
    GatherBlock(row, work, b, &a, &c);
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(work.scaledWeight + b * kBlockBytes));
    return BlendLanes(a, c, w);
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
    // For fy = 127 this is 65024, negative as a short; just the bit pattern matters, since
    // BlendLanes multiplies unsigned.
    const __m256i f = _mm256_set1_epi16(static_cast<short>(fy << 9));
    const __m256i low = _mm256_set1_epi16(0x00FF);
    // Local copies: the stores to 'out' could otherwise alias the plan.
    const unsigned char* const kinds = work.blockLoads;
    const std::int32_t* const bases = work.blockBase;
    const std::uint16_t* const weights = work.scaledWeight;
    std::int32_t b = 0;
    const std::int32_t whole = count / kBlockBytes;
    while (b < whole) {
        if (kinds[b] == kBlockPairs) {
            // A run of consecutive pairs, the common shape of a shrink to half:
            // two blocks per step straight from both rows.
            const std::int32_t end = work.pairRunEnd[b] < whole ? work.pairRunEnd[b] : whole;
            // Inside a run each block's base lies 32 bytes after the previous one, so the first
            // base is enough and the pointers simply advance.
            const std::int64_t base = bases[b];
            const unsigned char* t = top + base;
            const unsigned char* u = bottom + base;
            const unsigned char* n = nextTop != nullptr ? nextTop + base : nullptr;
            const std::uint16_t* w = weights + b * kBlockBytes;
            unsigned char* o = out + b * kBlockBytes;
            auto load = [](const void* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); };
            auto pairs = [&](__m256i v, __m256i weight) {
                return BlendLanes(_mm256_and_si256(v, low), _mm256_srli_epi16(v, 8), weight);
            };
            // One step reads 64 bytes of each source row and writes 32. A run of 5 blocks takes
            // two steps and leaves one block to the code below.
            for (; b + 2 <= end; b += 2, t += 64, u += 64, w += 32, o += 32) {
                if (n != nullptr) {
                    _mm_prefetch(reinterpret_cast<const char*>(n), _MM_HINT_T0);
                    _mm_prefetch(reinterpret_cast<const char*>(n + rowStride), _MM_HINT_T0);
                    n += 64;
                }
                const __m256i w0 = load(w);
                const __m256i w1 = load(w + 16);
                const __m256i v0 = BlendLanes(pairs(load(t), w0), pairs(load(u), w0), f);
                const __m256i v1 = BlendLanes(pairs(load(t + 32), w1), pairs(load(u + 32), w1), f);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(o),
                                    _mm256_permute4x64_epi64(_mm256_packus_epi16(v0, v1), 0xD8));
            }
            // pairRunEnd is at least b + 1 for a pairs block, so either the loop above or this
            // step moves b forward and the outer loop can't stall.
            if (b < end) {
                const __m256i w0 = load(w);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                                 PackLanes(BlendLanes(pairs(load(t), w0), pairs(load(u), w0), f)));
                ++b;
            }
            continue;
        }
        const __m256i v = BlendLanes(HorizontalBlock(top, work, b), HorizontalBlock(bottom, work, b), f);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + b * kBlockBytes), PackLanes(v));
        ++b;
    }
    const std::int32_t rest = count - b * kBlockBytes;
    if (rest > 0) {
        // A full block is computed, but the bytes after count belong to later columns or the next
        // row and must not be written. For count = 40, two whole blocks come first and rest is 8.
        alignas(16) unsigned char tail[kBlockBytes];
        const __m256i v = BlendLanes(HorizontalBlock(top, work, b), HorizontalBlock(bottom, work, b), f);
        _mm_store_si128(reinterpret_cast<__m128i*>(tail), PackLanes(v));
        std::memcpy(out + b * kBlockBytes, tail, static_cast<std::size_t>(rest));
    }
}

void EdgeRowAvx2(const unsigned char* row, const TgbBilinearWork& work, std::int32_t count, unsigned char* out)
{
    std::int32_t b = 0;
    for (; b * kBlockBytes < count; ++b) {
        __m256i a, c;
        GatherBlock(row, work, b, &a, &c);
        const __m256i scaled =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(work.scaledWeight + b * kBlockBytes));
        // Undoes the scaling, giving w in 0..127 again. The signed product below then peaks at 255
        // * 127 = 32385 and fits a 16-bit lane.
        const __m256i w = _mm256_srli_epi16(scaled, 9);
        // a + (c - a) * w / 128 with the division truncating toward zero: add 127
        // to negative products before the arithmetic shift. A pixel without a
        // right neighbour has c == a and stays unchanged.
        const __m256i p = _mm256_mullo_epi16(_mm256_sub_epi16(c, a), w);
        // For a = 10, c = 7 and w = 64 the product is -192; adding 127 gives -65, the shift gives
        // -1 and the result is 9. Without the bias the shift would give -2 and the result 8.
        const __m256i bias = _mm256_and_si256(_mm256_srai_epi16(p, 15), _mm256_set1_epi16(127));
        const __m256i v = _mm256_add_epi16(a, _mm256_srai_epi16(_mm256_add_epi16(p, bias), 7));
        alignas(16) unsigned char bytes[kBlockBytes];
        _mm_store_si128(reinterpret_cast<__m128i*>(bytes), PackLanes(v));
        const std::int32_t rest = count - b * kBlockBytes;
        const std::int32_t n = rest < kBlockBytes ? rest : kBlockBytes;
        std::memcpy(out + b * kBlockBytes, bytes, static_cast<std::size_t>(n));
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
        const __m256i v = BlendLanes(load(top + p), load(bottom + p), f);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + p), PackLanes(v));
    }
    // The scalar block form matches BlendLanes, so a byte's value doesn't depend on which of the
    // three loops reaches it. A count of 50 splits into 32, 16 and 2.
    for (; p < count; ++p) out[p] = ClampToByte(BlockForm(top[p], bottom[p], fy));
}

}  // namespace ZYP_image
