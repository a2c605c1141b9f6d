// AVX2 transposes (built with -mavx2, called only after the runtime check).
#include <immintrin.h>

#include "operations/rotate/transpose_kernels.h"

namespace ZYP_image::transpose {

namespace {

// 16 rows x 32 columns: the in-lane interleave of the 16 x 16 form works on two
// blocks at once, the low lanes giving destination rows 0-15, the high lanes 16-31.
void Transpose16x32(const unsigned char* source, std::ptrdiff_t sourceStride, unsigned char* destination,
                    std::ptrdiff_t destinationStride)
{
    __m256i a[16];
    __m256i b[16];
    for (int r = 0; r < 16; ++r)
        a[r] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + r * sourceStride));
    for (int pass = 0; pass < 4; ++pass) {
        for (int i = 0; i < 8; ++i) {
            b[2 * i] = _mm256_unpacklo_epi8(a[i], a[i + 8]);
            b[2 * i + 1] = _mm256_unpackhi_epi8(a[i], a[i + 8]);
        }
        for (int r = 0; r < 16; ++r) a[r] = b[r];
    }
    for (int r = 0; r < 16; ++r) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + r * destinationStride), _mm256_castsi256_si128(a[r]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + (r + 16) * destinationStride),
                         _mm256_extracti128_si256(a[r], 1));
    }
}

// 8 x 8 three-byte pixels: each row is widened to 32-bit lanes, the four 4 x 4
// quarters are transposed as dwords, and each destination row is packed back to
// 24 bytes. Loads and stores touch exactly the block's 24 bytes per row.
void Transpose8x8Pixels3(const unsigned char* source, std::ptrdiff_t sourceStride, unsigned char* destination,
                         std::ptrdiff_t destinationStride)
{
    const __m128i widen = _mm_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128);
    __m128i m[8][2];
    for (int r = 0; r < 8; ++r) {
        const unsigned char* row = source + r * sourceStride;
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
        const __m128i rest = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + 16));
        m[r][0] = _mm_shuffle_epi8(head, widen);
        m[r][1] = _mm_shuffle_epi8(_mm_alignr_epi8(rest, head, 12), widen);
    }
    __m128i t[8][2];  // t[c][h]: destination row c, source rows 4h..4h+3
    for (int h = 0; h < 2; ++h) {
        for (int q = 0; q < 2; ++q) {
            const __m128i a0 = m[4 * h][q], a1 = m[4 * h + 1][q], a2 = m[4 * h + 2][q], a3 = m[4 * h + 3][q];
            const __m128i lo01 = _mm_unpacklo_epi32(a0, a1), lo23 = _mm_unpacklo_epi32(a2, a3);
            const __m128i hi01 = _mm_unpackhi_epi32(a0, a1), hi23 = _mm_unpackhi_epi32(a2, a3);
            t[4 * q][h] = _mm_unpacklo_epi64(lo01, lo23);
            t[4 * q + 1][h] = _mm_unpackhi_epi64(lo01, lo23);
            t[4 * q + 2][h] = _mm_unpacklo_epi64(hi01, hi23);
            t[4 * q + 3][h] = _mm_unpackhi_epi64(hi01, hi23);
        }
    }
    const __m128i packLow = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128);
    const __m128i packHighStart = _mm_setr_epi8(-128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128,
                                                -128, 0, 1, 2, 4);
    const __m128i packHighRest = _mm_setr_epi8(5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128, -128, -128, -128,
                                               -128);
    for (int c = 0; c < 8; ++c) {
        unsigned char* out = destination + c * destinationStride;
        const __m128i first = _mm_or_si128(_mm_shuffle_epi8(t[c][0], packLow), _mm_shuffle_epi8(t[c][1], packHighStart));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), first);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm_shuffle_epi8(t[c][1], packHighRest));
    }
}

}  // namespace

void TransposeBytesAvx2(const Plane& p)
{
    constexpr std::int32_t kTile = 64;
    if (p.rows < kTile || p.cols < kTile) {
        ForEachBlock<16, 32>(p.rows, p.cols, [&](std::int32_t i, std::int32_t j) {
            Transpose16x32(p.source + i * p.sourceStride + j, p.sourceStride,
                           p.destination + j * p.destinationStride + i, p.destinationStride);
        });
        return;
    }
    // Each 64 x 64 tile is transposed into a small contiguous buffer and then copied
    // out a whole destination line per row: written straight, the 16-byte pieces of
    // 64 destination rows a large power-of-two stride apart evict one another from
    // the cache before their lines are complete. The last tile in each direction is
    // moved back to end at the edge; the rows it shares are rewritten unchanged.
    alignas(64) unsigned char stage[kTile * kTile];
    for (std::int32_t i0 = 0; i0 < p.rows; i0 += kTile) {
        const std::int32_t ti = p.rows - i0 < kTile ? p.rows - kTile : i0;
        for (std::int32_t j0 = 0; j0 < p.cols; j0 += kTile) {
            const std::int32_t tj = p.cols - j0 < kTile ? p.cols - kTile : j0;
            const unsigned char* from = p.source + ti * p.sourceStride + tj;
            for (std::int32_t i = 0; i < kTile; i += 16)
                for (std::int32_t j = 0; j < kTile; j += 32)
                    Transpose16x32(from + i * p.sourceStride + j, p.sourceStride, stage + j * kTile + i, kTile);
            unsigned char* to = p.destination + tj * p.destinationStride + ti;
            for (std::int32_t r = 0; r < kTile; ++r)
                for (std::int32_t k = 0; k < kTile; k += 32)
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + r * p.destinationStride + k),
                                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(stage + r * kTile + k)));
        }
    }
}

void TransposePixels3Avx2(const Plane& p)
{
    ForEachBlock<8, 8>(p.rows, p.cols, [&](std::int32_t i, std::int32_t j) {
        Transpose8x8Pixels3(p.source + i * p.sourceStride + std::ptrdiff_t{3} * j, p.sourceStride,
                            p.destination + j * p.destinationStride + std::ptrdiff_t{3} * i, p.destinationStride);
    });
}

}  // namespace ZYP_image::transpose
