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

constexpr std::int32_t kTile = 64;

// 64 rows x 16 columns of a stage of kTile-byte rows into 16 destination lines of
// 64 bytes. Each half of 32 rows is one 16 x 16 in-lane interleave with row r
// and row r + 16 sharing a register, one per lane, so that a[r] ends as 32 bytes
// of destination row r; the rows come in through broadcasts and a blend, which
// leave the shuffle unit to the interleave. The first half of each line waits in
// `half` until the second is ready, so that every line is written whole at once.
void Transpose64x16(const unsigned char* stage, unsigned char* destination, std::ptrdiff_t destinationStride,
                    unsigned char* half)
{
    for (int h = 0; h < 2; ++h) {
        const unsigned char* source = stage + h * 32 * kTile;
        __m256i a[16];
        __m256i b[16];
        for (int r = 0; r < 16; ++r) {
            const __m256i top =
                _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + r * kTile)));
            const __m256i bottom = _mm256_broadcastsi128_si256(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + (r + 16) * kTile)));
            a[r] = _mm256_blend_epi32(top, bottom, 0xF0);
        }
        for (int pass = 0; pass < 4; ++pass) {
            for (int i = 0; i < 8; ++i) {
                b[2 * i] = _mm256_unpacklo_epi8(a[i], a[i + 8]);
                b[2 * i + 1] = _mm256_unpackhi_epi8(a[i], a[i + 8]);
            }
            for (int r = 0; r < 16; ++r) a[r] = b[r];
        }
        for (int r = 0; r < 16; ++r) {
            if (h == 0) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(half + 32 * r), a[r]);
                continue;
            }
            unsigned char* row = destination + r * destinationStride;
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(half + 32 * r)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + 32), a[r]);
        }
    }
}

// Where tiles along one side start so that they begin on a 64-byte line: the
// offset that aligns `base`, when every row of the stride shares its alignment.
std::int32_t AlignedOffset(const void* base, std::ptrdiff_t stride)
{
    if (stride % kTile != 0) return 0;
    return static_cast<std::int32_t>((kTile - (reinterpret_cast<std::uintptr_t>(base) % kTile)) % kTile);
}

// The tile start after t along a side of n >= kTile: a first tile at 0 before
// the aligned ones, then one tile on, the last moved back to end at the edge;
// -1 when t was the last.
std::int32_t NextStart(std::int32_t n, std::int32_t aligned, std::int32_t t)
{
    std::int32_t next = t < aligned ? aligned : t + kTile;
    if (next + kTile > n) next = n - kTile;
    return next > t ? next : -1;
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
    if (p.rows < kTile || p.cols < kTile) {
        ForEachBlock<16, 32>(p.rows, p.cols, [&](std::int32_t i, std::int32_t j) {
            Transpose16x32(p.source + i * p.sourceStride + j, p.sourceStride,
                           p.destination + j * p.destinationStride + i, p.destinationStride);
        });
        return;
    }
    // Tiles of 64 x 64. Rows a large power of two apart share a few cache sets, so
    // a tile's source lines are first copied into a contiguous stage (whole lines,
    // while the previous tile is being turned), and each destination line is
    // written whole by two neighbouring stores; tiles start on destination and
    // source lines where the strides allow. Tiles moved back to end at an edge
    // rewrite the values they share with their neighbour unchanged.
    alignas(64) unsigned char stage[2][kTile * kTile];
    alignas(64) unsigned char half[16 * 32];
    const std::int32_t alignedRows = AlignedOffset(p.destination, p.destinationStride);
    const std::int32_t alignedCols = AlignedOffset(p.source, p.sourceStride);
    const auto copyRows = [&](std::int32_t ti, std::int32_t tj, unsigned char* to, std::int32_t r0, std::int32_t r1) {
        const unsigned char* from = p.source + ti * p.sourceStride + tj;
        for (std::int32_t r = r0; r < r1; ++r)
            for (std::int32_t k = 0; k < kTile; k += 32)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + r * kTile + k),
                                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + r * p.sourceStride + k)));
    };
    std::int32_t ti = 0;
    std::int32_t tj = 0;
    int current = 0;
    copyRows(ti, tj, stage[current], 0, kTile);
    for (;;) {
        std::int32_t ni = ti;
        std::int32_t nj = NextStart(p.cols, alignedCols, tj);
        if (nj < 0) {
            ni = NextStart(p.rows, alignedRows, ti);
            nj = 0;
        }
        const unsigned char* from = stage[current];
        unsigned char* to = p.destination + tj * p.destinationStride + ti;
        for (std::int32_t c = 0; c < kTile; c += 16) {
            if (ni >= 0) copyRows(ni, nj, stage[1 - current], c, c + 16);
            Transpose64x16(from + c, to + c * p.destinationStride, p.destinationStride, half);
        }
        if (ni < 0) return;
        ti = ni;
        tj = nj;
        current = 1 - current;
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
