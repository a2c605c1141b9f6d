// AVX2 transposes (built with -mavx2, called only after the runtime check).
#include <immintrin.h>

#include "operations/rotate/transpose_kernels.h"

namespace ZYP_image::transpose {

namespace {

// Interleaving register i with register i + 8 four times moves every byte of
// each lane from (row, column) to (column, row): each pass rotates the 8-bit
// address by one.
inline void InterleaveRows(__m256i a[16])
{
    __m256i b[16];
    for (int pass = 0; pass < 4; ++pass) {
        for (int i = 0; i < 8; ++i) {
            b[2 * i] = _mm256_unpacklo_epi8(a[i], a[i + 8]);
            b[2 * i + 1] = _mm256_unpackhi_epi8(a[i], a[i + 8]);
        }
        for (int r = 0; r < 16; ++r) a[r] = b[r];
    }
}

// 16 rows x 32 columns: the in-lane interleave of the 16 x 16 form works on two
// blocks at once, the low lanes giving destination rows 0-15, the high lanes 16-31.
void Transpose16x32(const unsigned char* source, std::ptrdiff_t sourceStride, unsigned char* destination,
                    std::ptrdiff_t destinationStride)
{
    __m256i a[16];
    for (int r = 0; r < 16; ++r)
        a[r] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + r * sourceStride));
    InterleaveRows(a);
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
        for (int r = 0; r < 16; ++r) {
            const __m256i top =
                _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + r * kTile)));
            const __m256i bottom = _mm256_broadcastsi128_si256(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + (r + 16) * kTile)));
            a[r] = _mm256_blend_epi32(top, bottom, 0xF0);
        }
        InterleaveRows(a);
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
    return static_cast<std::int32_t>((kTile - reinterpret_cast<std::uintptr_t>(base) % kTile) % kTile);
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

// Visits the kTile x kTile tiles of a plane with rows, cols >= kTile, row bands
// outside, each with the start of the tile after it (ni < 0 after the last), so
// that the next tile's source can be staged while this one is turned.
template <typename Visit>
void ForEachTile(const Plane& p, std::int32_t alignedRows, std::int32_t alignedCols, Visit visit)
{
    std::int32_t ti = 0;
    std::int32_t tj = 0;
    for (;;) {
        std::int32_t ni = ti;
        std::int32_t nj = NextStart(p.cols, alignedCols, tj);
        if (nj < 0) {
            ni = NextStart(p.rows, alignedRows, ti);
            nj = 0;
        }
        visit(ti, tj, ni, nj);
        if (ni < 0) return;
        ti = ni;
        tj = nj;
    }
}

// Copies rows r0..r1-1 of the tile at (ti, tj) into a stage of kTile-byte rows.
void StageRows(const Plane& p, std::int32_t ti, std::int32_t tj, unsigned char* stage, std::int32_t r0, std::int32_t r1)
{
    const unsigned char* from = p.source + ti * p.sourceStride + tj;
    for (std::int32_t r = r0; r < r1; ++r)
        for (std::int32_t k = 0; k < kTile; k += 32)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(stage + r * kTile + k),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + r * p.sourceStride + k)));
}

// 8 x 8 three-byte pixels with 256-bit lanes. Each source row is widened to
// eight 32-bit lanes, pixels 0-3 in the low lane and 4-7 in the high one: Inside
// the row, from one 32-byte load starting 4 bytes before the block (its low lane
// holds pixels 0-3 at bytes 4-15, its high lane pixels 4-7 at bytes 0-11), which
// reads 4 bytes on each side of the block's 24, so the caller keeps that form to
// blocks with at least 2 pixels before them and 2 after (see Pixels3InsideRow);
// at a row's edges from two 16-byte loads within the block. Inside a row a block
// takes 40 vector operations besides its loads and stores, against 72 for two
// broadcast loads and a blend per row and a permute and a gather per destination row. The rows are then transposed as dwords in
// each lane, which leaves destination row q's pixels from source rows 0-3 in the
// low lane of one register and those from rows 4-7 in the low lane of another,
// and row q + 4's in their high lanes; each lane is packed to 12 bytes. Row q is
// written as two 16-byte stores, at 0 and at 12, row q + 4 as one 32-byte store
// after a permute: both write up to eight bytes past the block's 24, which the
// caller lets the block after it in the row rewrite, and asks for Exact (24
// bytes stored) where less than that follows.
template <bool Exact, bool Inside>
void Transpose8x8Pixels3(const unsigned char* source, std::ptrdiff_t sourceStride, unsigned char* destination,
                         std::ptrdiff_t destinationStride)
{
    __m256i m[8];
    for (int r = 0; r < 8; ++r) {
        const unsigned char* row = source + r * sourceStride;
        if (Inside) {
            const __m256i widen = _mm256_setr_epi8(4, 5, 6, -128, 7, 8, 9, -128, 10, 11, 12, -128, 13, 14, 15, -128, 0,
                                                   1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128);
            m[r] = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row - 4)), widen);
        } else {
            // Pixels 0-3 are bytes 0-11 of the first load, pixels 4-7 bytes 4-15 of the second (from byte 8).
            const __m256i widen = _mm256_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128, 4, 5,
                                                   6, -128, 7, 8, 9, -128, 10, 11, 12, -128, 13, 14, 15, -128);
            const __m256i first = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row)));
            const __m256i second =
                _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 8)));
            m[r] = _mm256_shuffle_epi8(_mm256_blend_epi32(first, second, 0xF0), widen);
        }
    }
    __m256i u[8];  // u[4h + q]: pixels q (low lane) and q + 4 (high lane) of source rows 4h..4h+3
    for (int h = 0; h < 2; ++h) {
        const __m256i* a = m + 4 * h;
        const __m256i lo01 = _mm256_unpacklo_epi32(a[0], a[1]), hi01 = _mm256_unpackhi_epi32(a[0], a[1]);
        const __m256i lo23 = _mm256_unpacklo_epi32(a[2], a[3]), hi23 = _mm256_unpackhi_epi32(a[2], a[3]);
        u[4 * h] = _mm256_unpacklo_epi64(lo01, lo23);
        u[4 * h + 1] = _mm256_unpackhi_epi64(lo01, lo23);
        u[4 * h + 2] = _mm256_unpacklo_epi64(hi01, hi23);
        u[4 * h + 3] = _mm256_unpackhi_epi64(hi01, hi23);
    }
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128, 0, 1, 2, 4, 5,
                                          6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128);
    const __m256i gather = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    for (int q = 0; q < 4; ++q) {
        const __m256i top = _mm256_shuffle_epi8(u[q], pack);
        const __m256i bottom = _mm256_shuffle_epi8(u[4 + q], pack);
        unsigned char* low = destination + q * destinationStride;
        unsigned char* high = destination + (q + 4) * destinationStride;
        const __m256i joinedHigh = _mm256_permutevar8x32_epi32(_mm256_permute2x128_si256(top, bottom, 0x31), gather);
        if (Exact) {
            const __m256i joinedLow =
                _mm256_permutevar8x32_epi32(_mm256_permute2x128_si256(top, bottom, 0x20), gather);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(low), _mm256_castsi256_si128(joinedLow));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(low + 16), _mm256_extracti128_si256(joinedLow, 1));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(high), _mm256_castsi256_si128(joinedHigh));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(high + 16), _mm256_extracti128_si256(joinedHigh, 1));
        } else {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(low), _mm256_castsi256_si128(top));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(low + 12), _mm256_castsi256_si128(bottom));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(high), joinedHigh);
        }
    }
}

// Whether the 32-byte loads of an Inside block at column j stay within the row.
inline bool Pixels3InsideRow(std::int32_t j, std::int32_t cols)
{
    return j >= 2 && j + 10 <= cols;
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
    int current = 0;
    StageRows(p, 0, 0, stage[current], 0, kTile);
    ForEachTile(p, AlignedOffset(p.destination, p.destinationStride), AlignedOffset(p.source, p.sourceStride),
                [&](std::int32_t ti, std::int32_t tj, std::int32_t ni, std::int32_t nj) {
                    unsigned char* to = p.destination + tj * p.destinationStride + ti;
                    for (std::int32_t c = 0; c < kTile; c += 16) {
                        if (ni >= 0) StageRows(p, ni, nj, stage[1 - current], c, c + 16);
                        Transpose64x16(stage[current] + c, to + c * p.destinationStride, p.destinationStride, half);
                    }
                    current = 1 - current;
                });
}

void TransposePixels3Avx2(const Plane& p)
{
    // Blocks go along each destination row in increasing i, so the bytes a block
    // writes past its end are rewritten by the block after it; a block whose
    // spare bytes would reach past the row writes exactly.
    ForEachBlock<8, 8>(p.rows, p.cols, [&](std::int32_t i, std::int32_t j) {
        const unsigned char* from = p.source + i * p.sourceStride + std::ptrdiff_t{3} * j;
        unsigned char* to = p.destination + j * p.destinationStride + std::ptrdiff_t{3} * i;
        const bool exact = p.rows - (i + 8) <= 2;
        if (Pixels3InsideRow(j, p.cols)) {
            if (exact)
                Transpose8x8Pixels3<true, true>(from, p.sourceStride, to, p.destinationStride);
            else
                Transpose8x8Pixels3<false, true>(from, p.sourceStride, to, p.destinationStride);
        } else if (exact) {
            Transpose8x8Pixels3<true, false>(from, p.sourceStride, to, p.destinationStride);
        } else {
            Transpose8x8Pixels3<false, false>(from, p.sourceStride, to, p.destinationStride);
        }
    });
}

}  // namespace ZYP_image::transpose
