// AVX2 row kernels; called only after the runtime check. Same arithmetic as the
// SSE2 forms, twice as wide.
#include <immintrin.h>

#include <cstring>

#include "operations/bicubic_zoom/bicubic_rows.h"

namespace ZYP_image::bicubic {

namespace {

// Loads the four neighbouring samples of one column in a single read. memcpy allows any alignment,
// and exactly four bytes are touched, so an interior column never reads past its row.
std::int32_t Taps(const unsigned char* p)
{
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Biased sums of columns j .. j + 7 as eight int32, in column order.
__m256i EightSums(const unsigned char* row, const std::int32_t* columnIndex, const std::int16_t* columnWeights,
                  std::int32_t j)
{
    const std::int32_t* t = columnIndex + j;
    // Lane 0 holds columns 0-3, lane 1 columns 4-7.
    const __m256i taps = _mm256_setr_epi32(Taps(row + t[0] - 1), Taps(row + t[1] - 1), Taps(row + t[2] - 1),
                                           Taps(row + t[3] - 1), Taps(row + t[4] - 1), Taps(row + t[5] - 1),
                                           Taps(row + t[6] - 1), Taps(row + t[7] - 1));
    const std::int16_t* w = columnWeights + 4 * static_cast<std::int64_t>(j);
    const __m256i w0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w));       // columns 0-3
    const __m256i w1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 16));  // columns 4-7
    // The byte unpacks below work within each 128-bit lane, so the low halves yield columns 0, 1,
    // 4 and 5. The weights are loaded as 0, 1 | 2, 3 and 4, 5 | 6, 7 and must be regrouped to
    // match.
    const __m256i wLow = _mm256_permute2x128_si256(w0, w1, 0x20);   // columns 0,1 | 4,5
    const __m256i wHigh = _mm256_permute2x128_si256(w0, w1, 0x31);  // columns 2,3 | 6,7
    const __m256i zero = _mm256_setzero_si256();
    // Samples are widened with zeros to 16 bits, then each multiply-add yields c0 s0 + c1 s1 and
    // c2 s2 + c3 s3 side by side for a column.
    const __m256i pLow = _mm256_madd_epi16(_mm256_unpacklo_epi8(taps, zero), wLow);
    const __m256i pHigh = _mm256_madd_epi16(_mm256_unpackhi_epi8(taps, zero), wHigh);
    const __m256 a = _mm256_castsi256_ps(pLow);
    const __m256 b = _mm256_castsi256_ps(pHigh);
    // Gathers the first pair sum of each column, and the next shuffle the second, so one addition
    // completes all eight sums in column order. The float casts only relabel the bits.
    const __m256i first = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m256i second = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    // The bias comes off while the sums are still 32-bit; a sum of 36720 would otherwise saturate
    // at 32767 in the later pack.
    return _mm256_sub_epi32(_mm256_add_epi32(first, second), _mm256_set1_epi32(kSumBias));
}

__m256i PairWeights(std::int16_t a, std::int16_t b)
{
    // Puts a in the low half and b in the high half, matching the order in which unpack
    // interleaves two rows. The unsigned casts stop a negative a from spreading its sign into b:
    // -9 and 100 give 0x0064FFF7.
    const std::uint32_t v =
        static_cast<std::uint16_t>(a) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(b)) << 16);
    return _mm256_set1_epi32(static_cast<std::int32_t>(v));
}

}  // namespace

void HorizontalInteriorAvx2(const unsigned char* row, const std::int32_t* columnIndex,
                            const std::int16_t* columnWeights, std::int32_t begin, std::int32_t end,
                            std::int16_t* sums)
{
    // A shorter run cannot use the overlapping last group, which would start before begin, where
    // taps may lie outside the row.
    if (end - begin < 16) {
        HorizontalInteriorScalar(row, columnIndex, columnWeights, begin, end, sums);
        return;
    }
    auto sixteen = [&](std::int32_t j) {
        // The pack leaves columns 0-3, 8-11 | 4-7, 12-15; the permute swaps the two middle
        // quarters.
        const __m256i packed = _mm256_packs_epi32(EightSums(row, columnIndex, columnWeights, j),
                                                  EightSums(row, columnIndex, columnWeights, j + 8));
        // packs works per lane: restore column order.
        const __m256i v = _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + j), v);
    };
    std::int32_t j = begin;
    // For columns 1 to 40 (end = 41) the groups start at 1 and 17, and the last at 25, which
    // repeats 25 to 32.
    for (; j + 16 <= end; j += 16) sixteen(j);
    // The last group overlaps the one before; it rewrites equal values.
    if (j < end) sixteen(end - 16);
}

void VerticalRowAvx2(const std::int16_t* const sums[4], const std::int16_t rowWeights[4], std::int32_t count,
                     unsigned char* out)
{
    const __m256i w01 = PairWeights(rowWeights[0], rowWeights[1]);
    const __m256i w23 = PairWeights(rowWeights[2], rowWeights[3]);
    // Each stored sum is H - 16384, so the weighted total lacks 16384 times the sum of the row
    // weights; weights summing to 128 need 2097152 added back.
    const __m256i bias = _mm256_set1_epi32(BiasTotal(rowWeights));
    // Sixteen totals as int16, in column order within each lane.
    auto totals = [&](std::int32_t j) {
        const __m256i s0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums[0] + j));
        const __m256i s1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums[1] + j));
        const __m256i s2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums[2] + j));
        const __m256i s3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums[3] + j));
        // The unpacks split each lane into low and high columns, and the final pack rejoins them
        // per lane, so no permute is needed here.
        __m256i lo = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(s0, s1), w01),
                                      _mm256_madd_epi16(_mm256_unpacklo_epi16(s2, s3), w23));
        __m256i hi = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(s0, s1), w01),
                                      _mm256_madd_epi16(_mm256_unpackhi_epi16(s2, s3), w23));
        lo = _mm256_srai_epi32(_mm256_add_epi32(lo, bias), 14);
        hi = _mm256_srai_epi32(_mm256_add_epi32(hi, bias), 14);
        return _mm256_packs_epi32(lo, hi);
    };
    std::int32_t j = 0;
    for (; j + 32 <= count; j += 32) {
        // Packing two groups interleaves their lanes as 0-7, 16-23 | 8-15, 24-31, which the
        // permute puts back in order.
        const __m256i bytes = _mm256_packus_epi16(totals(j), totals(j + 16));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j),
                            _mm256_permute4x64_epi64(bytes, _MM_SHUFFLE(3, 1, 2, 0)));
    }
    // Packs against zero, then moves both useful quarters into the low 128 bits, so exactly 16
    // bytes are written.
    auto sixteen = [&](std::int32_t k) {
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(totals(k), _mm256_setzero_si256()),
                                                       _MM_SHUFFLE(3, 1, 2, 0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm256_castsi256_si128(bytes));
    };
    // A count of 50 takes 0-31 above, 32-47 here and 34-49 in the last group, which is why count
    // must be at least 16.
    for (; j + 16 <= count; j += 16) sixteen(j);
    // The last group overlaps the one before; it rewrites equal values.
    if (j < count) sixteen(count - 16);
}

}  // namespace ZYP_image::bicubic
