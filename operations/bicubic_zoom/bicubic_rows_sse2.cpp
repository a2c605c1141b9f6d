// SSE2 row kernels: 16-bit multiply-add for the tap products, 32-bit totals.
#include <emmintrin.h>

#include <cstring>

#include "operations/bicubic_zoom/bicubic_rows.h"

namespace ZYP_image::bicubic {

namespace {

// Reads exactly the four samples of one column at any alignment. The caller passes the address of
// tap t - 1, so the column must be an interior one.
__m128i LoadTaps(const unsigned char* p)
{
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}

// Biased sums of columns j .. j + 3 as four int32.
__m128i FourSums(const unsigned char* row, const std::int32_t* columnIndex, const std::int16_t* columnWeights,
                 std::int32_t j)
{
    const __m128i zero = _mm_setzero_si128();
    // Two columns of four samples fill the low eight bytes, which the later unpack widens to eight
    // 16-bit values, one for each weight in w.
    const __m128i t01 = _mm_unpacklo_epi32(LoadTaps(row + columnIndex[j] - 1), LoadTaps(row + columnIndex[j + 1] - 1));
    const __m128i t23 =
        _mm_unpacklo_epi32(LoadTaps(row + columnIndex[j + 2] - 1), LoadTaps(row + columnIndex[j + 3] - 1));
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columnWeights + 4 * static_cast<std::int64_t>(j)));
    const __m128i w2 =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(columnWeights + 4 * static_cast<std::int64_t>(j) + 8));
    // Pair sums (c0 s0 + c1 s1, c2 s2 + c3 s3) per column.
    const __m128i p01 = _mm_madd_epi16(_mm_unpacklo_epi8(t01, zero), w);
    const __m128i p23 = _mm_madd_epi16(_mm_unpacklo_epi8(t23, zero), w2);
    const __m128 a = _mm_castsi128_ps(p01);
    const __m128 b = _mm_castsi128_ps(p23);
    // Splits the pair sums by position: first takes the c0, c1 half of each of the four columns
    // and second the c2, c3 half, so adding them gives whole sums in column order.
    const __m128i first = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i second = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    // Subtracting the bias in 32 bits brings the sum into int16 range before the saturating pack
    // in the caller.
    return _mm_sub_epi32(_mm_add_epi32(first, second), _mm_set1_epi32(kSumBias));
}

__m128i PairWeights(std::int16_t a, std::int16_t b)
{
    // The casts to uint16_t keep the sign bits of a out of the upper half: a = -1 and b = 2 give
    // 0x0002FFFF.
    const std::uint32_t v = static_cast<std::uint16_t>(a) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(b)) << 16);
    return _mm_set1_epi32(static_cast<std::int32_t>(v));
}

}  // namespace

void HorizontalInteriorSse2(const unsigned char* row, const std::int32_t* columnIndex,
                            const std::int16_t* columnWeights, std::int32_t begin, std::int32_t end,
                            std::int16_t* sums)
{
    // With fewer than eight columns, end - 8 would fall before begin and reach columns whose taps
    // may leave the row.
    if (end - begin < 8) {
        HorizontalInteriorScalar(row, columnIndex, columnWeights, begin, end, sums);
        return;
    }
    auto eight = [&](std::int32_t j) {
        const __m128i v = _mm_packs_epi32(FourSums(row, columnIndex, columnWeights, j),
                                          FourSums(row, columnIndex, columnWeights, j + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + j), v);
    };
    std::int32_t j = begin;
    // For columns 2 to 20 (end = 21) the groups start at 2 and 10, and the last at 13, repeating
    // 13 to 17.
    for (; j + 8 <= end; j += 8) eight(j);
    // The last group overlaps the one before; it rewrites equal values.
    if (j < end) eight(end - 8);
}

void VerticalRowSse2(const std::int16_t* const sums[4], const std::int16_t rowWeights[4], std::int32_t count,
                     unsigned char* out)
{
    const __m128i w01 = PairWeights(rowWeights[0], rowWeights[1]);
    const __m128i w23 = PairWeights(rowWeights[2], rowWeights[3]);
    // Restores what the four biased rows leave out of every total. It depends only on the row
    // weights, so one value serves the whole row.
    const __m128i bias = _mm_set1_epi32(BiasTotal(rowWeights));
    auto eight = [&](std::int32_t j) {
        const __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums[0] + j));
        const __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums[1] + j));
        const __m128i s2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums[2] + j));
        const __m128i s3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums[3] + j));
        // Interleaving rows 0 with 1 and 2 with 3 lets each multiply-add form r0 H0 + r1 H1 or r2
        // H2 + r3 H3 for a column; lo covers columns j to j + 3 and hi the next four.
        __m128i lo = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(s0, s1), w01),
                                   _mm_madd_epi16(_mm_unpacklo_epi16(s2, s3), w23));
        __m128i hi = _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(s0, s1), w01),
                                   _mm_madd_epi16(_mm_unpackhi_epi16(s2, s3), w23));
        // Arithmetic shift keeps T <= 0 at or below 0; the packs limit to 0..255.
        lo = _mm_srai_epi32(_mm_add_epi32(lo, bias), 14);
        hi = _mm_srai_epi32(_mm_add_epi32(hi, bias), 14);
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(lo, hi), _mm_setzero_si128());
        // Stores only the low eight bytes, so the zero half of the pack never reaches the output.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + j), bytes);
    };
    std::int32_t j = 0;
    for (; j + 8 <= count; j += 8) eight(j);
    // Backs up to finish the row without writing past count: for 21 columns the groups start at 0,
    // 8 and 13. The repeated columns get the same bytes, and count must be at least 8.
    if (j < count) eight(count - 8);
}

}  // namespace ZYP_image::bicubic
