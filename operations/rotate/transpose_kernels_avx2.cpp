// AVX2 transposes (built with -mavx2, called only after the runtime check).
#include <immintrin.h>

#include "operations/rotate/transpose_kernels.h"

namespace ZYP_image::transpose {

namespace {

constexpr std::int32_t kTile = 64;

// Rows 0-7 (`stride` apart) of a 16 x 16 block in each lane through the first
// three interleaves (bytes, pairs, quads): out[q] ends with columns 2q and 2q + 1
// of those rows, eight bytes each; the 64-bit interleave with rows 8-15 finishes
// the transpose. Plain variables, not arrays, so that the
// compiler keeps all sixteen in registers.
inline void InterleaveEightRows(const unsigned char* from, std::ptrdiff_t stride, __m256i& o0, __m256i& o1,
                                __m256i& o2, __m256i& o3, __m256i& o4, __m256i& o5, __m256i& o6, __m256i& o7)
{
    const auto row = [=](int r) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + r * stride)); };
    // Bytes of row pairs (0,1) (2,3) (4,5) (6,7): columns 0-7 in a0-a3, 8-15 in a4-a7.
    const __m256i r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    const __m256i a0 = _mm256_unpacklo_epi8(r0, r1), a4 = _mm256_unpackhi_epi8(r0, r1);
    const __m256i a1 = _mm256_unpacklo_epi8(r2, r3), a5 = _mm256_unpackhi_epi8(r2, r3);
    const __m256i r4 = row(4), r5 = row(5), r6 = row(6), r7 = row(7);
    const __m256i a2 = _mm256_unpacklo_epi8(r4, r5), a6 = _mm256_unpackhi_epi8(r4, r5);
    const __m256i a3 = _mm256_unpacklo_epi8(r6, r7), a7 = _mm256_unpackhi_epi8(r6, r7);
    // Four rows a column: b0/b1 columns 0-3 of rows 0-3/4-7, b2/b3 columns 4-7, and so on.
    const __m256i b0 = _mm256_unpacklo_epi16(a0, a1), b2 = _mm256_unpackhi_epi16(a0, a1);
    const __m256i b1 = _mm256_unpacklo_epi16(a2, a3), b3 = _mm256_unpackhi_epi16(a2, a3);
    const __m256i b4 = _mm256_unpacklo_epi16(a4, a5), b6 = _mm256_unpackhi_epi16(a4, a5);
    const __m256i b5 = _mm256_unpacklo_epi16(a6, a7), b7 = _mm256_unpackhi_epi16(a6, a7);
    // Eight rows a column, two columns a register.
    o0 = _mm256_unpacklo_epi32(b0, b1);
    o1 = _mm256_unpackhi_epi32(b0, b1);
    o2 = _mm256_unpacklo_epi32(b2, b3);
    o3 = _mm256_unpackhi_epi32(b2, b3);
    o4 = _mm256_unpacklo_epi32(b4, b5);
    o5 = _mm256_unpackhi_epi32(b4, b5);
    o6 = _mm256_unpacklo_epi32(b6, b7);
    o7 = _mm256_unpackhi_epi32(b6, b7);
}

// 64 source rows x 16 columns into 16 destination lines of 64 bytes, from a
// tile staged by StageTiles: `block` is its 16-column block, whose two halves of
// 32 rows are 16 registers each, register r holding rows r and r + 16 in its
// lanes. Each half gives bytes 32h..32h+31 of the 16 lines.
void Transpose64x16(const unsigned char* block, unsigned char* destination, std::ptrdiff_t destinationStride)
{
    for (int h = 0; h < 2; ++h) {
        const unsigned char* from = block + h * 16 * 32;
        __m256i a0, a1, a2, a3, a4, a5, a6, a7, b0, b1, b2, b3, b4, b5, b6, b7;
        InterleaveEightRows(from, 32, a0, a1, a2, a3, a4, a5, a6, a7);
        InterleaveEightRows(from + 8 * 32, 32, b0, b1, b2, b3, b4, b5, b6, b7);
        unsigned char* out = destination + 32 * h;
        // Rows 0-7 beside rows 8-15 of one column: one destination line's 32 bytes.
        const auto store = [&](int q, __m256i top, __m256i bottom) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * q * destinationStride),
                                _mm256_unpacklo_epi64(top, bottom));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + (2 * q + 1) * destinationStride),
                                _mm256_unpackhi_epi64(top, bottom));
        };
        store(0, a0, b0);
        store(1, a1, b1);
        store(2, a2, b2);
        store(3, a3, b3);
        store(4, a4, b4);
        store(5, a5, b5);
        store(6, a6, b6);
        store(7, a7, b7);
    }
}

// 16 rows x 32 columns: the 16 x 16 transpose on two blocks at once, the low
// lanes giving destination rows 0-15, the high lanes 16-31.
void Transpose16x32(const unsigned char* source, std::ptrdiff_t sourceStride, unsigned char* destination,
                    std::ptrdiff_t destinationStride)
{
    __m256i a0, a1, a2, a3, a4, a5, a6, a7, b0, b1, b2, b3, b4, b5, b6, b7;
    InterleaveEightRows(source, sourceStride, a0, a1, a2, a3, a4, a5, a6, a7);
    InterleaveEightRows(source + 8 * sourceStride, sourceStride, b0, b1, b2, b3, b4, b5, b6, b7);
    const auto storeLanes = [&](int row, __m256i lanes) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + row * destinationStride),
                         _mm256_castsi256_si128(lanes));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + (row + 16) * destinationStride),
                         _mm256_extracti128_si256(lanes, 1));
    };
    const auto store = [&](int q, __m256i top, __m256i bottom) {
        storeLanes(2 * q, _mm256_unpacklo_epi64(top, bottom));
        storeLanes(2 * q + 1, _mm256_unpackhi_epi64(top, bottom));
    };
    store(0, a0, b0);
    store(1, a1, b1);
    store(2, a2, b2);
    store(3, a3, b3);
    store(4, a4, b4);
    store(5, a5, b5);
    store(6, a6, b6);
    store(7, a7, b7);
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

// Copies `count` neighbouring kTile x kTile source tiles, the first at `from` and
// the others at `offsets` along the same rows, each into a 4 KiB stage
// (`stride` apart) laid out for Transpose64x16: for each 16-column block (1 KiB)
// and each half of 32 rows, 16 registers of [row r | row r + 16]. Each source
// row is read whole across the tiles, two rows at a time.
void StageTiles(const unsigned char* from, std::ptrdiff_t sourceStride, const std::int32_t* offsets, int count,
                unsigned char* stage, std::ptrdiff_t stride)
{
    for (int h = 0; h < 2; ++h)
        for (int r = 0; r < 16; ++r) {
            const unsigned char* top = from + (32 * h + r) * sourceStride;
            const unsigned char* bottom = top + 16 * sourceStride;
            for (int m = 0; m < count; ++m) {
                const __m256i t0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + offsets[m]));
                const __m256i t1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + offsets[m] + 32));
                const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + offsets[m]));
                const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + offsets[m] + 32));
                unsigned char* to = stage + m * stride + (h * 16 + r) * 32;
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_permute2x128_si256(t0, b0, 0x20));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 1024), _mm256_permute2x128_si256(t0, b0, 0x31));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 2048), _mm256_permute2x128_si256(t1, b1, 0x20));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 3072), _mm256_permute2x128_si256(t1, b1, 0x31));
            }
        }
}

// Tiles of kTile x kTile, taken in steps of Down tiles down the source rows
// and Across tiles along them: a step's tiles are staged together, then the
// destination is written 16 lines at a time, each line whole, moving along
// those lines across the step's tiles before the next 16 lines. Rows a large
// power of two apart share a few cache sets: the stage keeps the source lines
// from evicting each other, and the destination lines in flight at once fall
// into 2 x Down sets instead of two. Reading Across tiles of each source row at
// once lets the prefetchers follow the rows. Measured at 2048 x 2048: 4 x 2
// (a 32 KiB stage) beats 4 x 1 by about 15%, 8 x 1 by 15%, 2 x 2 by more than
// half. Tiles start on destination and source lines where the strides allow;
// tiles moved back to end at an edge rewrite the values they share with their
// neighbour unchanged.
template <int Down, int Across>
void TransposeTiles(const Plane& p)
{
    constexpr std::int32_t kTileBytes = kTile * kTile;
    alignas(64) unsigned char stage[Down * Across * kTileBytes];
    const std::int32_t alignedRows = AlignedOffset(p.destination, p.destinationStride);
    const std::int32_t alignedCols = AlignedOffset(p.source, p.sourceStride);
    for (std::int32_t ti = 0; ti >= 0;) {
        std::int32_t down[Down];
        int downCount = 0;
        for (; downCount < Down && ti >= 0; ti = NextStart(p.rows, alignedRows, ti)) down[downCount++] = ti;
        for (std::int32_t tj = 0; tj >= 0;) {
            std::int32_t across[Across];
            int acrossCount = 0;
            for (; acrossCount < Across && tj >= 0; tj = NextStart(p.cols, alignedCols, tj)) across[acrossCount++] = tj;
            for (int k = 0; k < downCount; ++k)
                StageTiles(p.source + down[k] * p.sourceStride, p.sourceStride, across, acrossCount,
                           stage + k * kTileBytes, std::ptrdiff_t{Down} * kTileBytes);
            for (int m = 0; m < acrossCount; ++m)
                for (std::int32_t c = 0; c < kTile; c += 16) {
                    unsigned char* lines = p.destination + (across[m] + c) * p.destinationStride;
                    for (int k = 0; k < downCount; ++k)
                        Transpose64x16(stage + (m * Down + k) * kTileBytes + c * 64, lines + down[k],
                                       p.destinationStride);
                }
        }
    }
}

// 8 x 8 three-byte pixels with 256-bit lanes. Each source row is widened to
// eight 32-bit lanes, pixels 0-3 in the low lane and 4-7 in the high one: Inside
// the row, from one 32-byte load starting 4 bytes before the block (its low lane
// holds pixels 0-3 at bytes 4-15, its high lane pixels 4-7 at bytes 0-11), which
// reads 4 bytes on each side of the block's 24, so the caller keeps that form to
// blocks with at least 2 pixels before them and 2 after (see Pixels3InsideRow);
// at a row's edges from two 16-byte loads within the block. Inside a row a block
// takes 40 vector operations besides its loads and stores, against 72 for two
// broadcast loads and a blend per row and a permute and a gather per destination
// row. The rows are then transposed as dwords in each lane, which leaves destination row q's pixels from source rows 0-3 in the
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
    TransposeTiles<4, 2>(p);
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
