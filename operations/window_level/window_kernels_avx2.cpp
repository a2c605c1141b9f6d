// AVX2 forms of the window mappings and range scans; what is left after the
// last whole 256-bit block goes through the SSE2 forms.
#include <immintrin.h>

#include "operations/window_level/window_kernels.h"
#include "operations/window_level/window_range_reduce.h"

namespace ZYP_image::window_kernels {

namespace {

__m256i Load(const unsigned char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// Bytes 0..31 back in order after an in-lane pack of two halves.
__m256i InOrder(__m256i packed) { return _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0)); }

// WordPlan's narrow form, 32 samples a step; returns where it stopped. Plain: no
// bias and no lift, so d is one saturating subtraction; Zero: none either, the
// window starting at 0 as it does by default for unsigned samples.
template <bool Plain, bool Halving, bool Zero = false>
std::size_t MapNarrowWords(const detail::WordPlan& plan, const unsigned char* source, unsigned char* destination,
                           std::size_t bulkEnd)
{
    const __m256i bias = _mm256_set1_epi16(static_cast<short>(plan.bias));
    const __m256i add = _mm256_set1_epi16(static_cast<short>(plan.add));
    const __m256i sub = _mm256_set1_epi16(static_cast<short>(plan.sub));
    const __m256i cap = _mm256_set1_epi16(static_cast<short>(plan.cap));
    const __m256i factor = _mm256_set1_epi16(static_cast<short>(plan.factor));
    const __m256i even = _mm256_set1_epi16(static_cast<short>(0xFFFE));
    const __m128i up = _mm_cvtsi32_si128(plan.up);
    const auto map = [&](__m256i v) {
        const __m256i d = Zero ? v : Plain ? _mm256_subs_epu16(v, sub)
                                : _mm256_subs_epu16(_mm256_adds_epu16(_mm256_xor_si256(v, bias), add), sub);
        if (Halving) return _mm256_mulhi_epu16(_mm256_srli_epi16(d, 1), factor);
        const __m256i capped = _mm256_min_epu16(_mm256_and_si256(d, even), cap);
        return _mm256_mulhi_epu16(_mm256_sll_epi16(capped, up), factor);
    };
    std::size_t k = 0;
    // Two blocks a step; all four loads come before the stores, as in place they must.
    for (; k + 64 <= bulkEnd; k += 64) {
        const __m256i a = map(Load(source + 2 * k));
        const __m256i b = map(Load(source + 2 * k + 32));
        const __m256i c = map(Load(source + 2 * k + 64));
        const __m256i d = map(Load(source + 2 * k + 96));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + k), InOrder(_mm256_packus_epi16(a, b)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + k + 32), InOrder(_mm256_packus_epi16(c, d)));
    }
    for (; k + 32 <= bulkEnd; k += 32) {
        const __m256i a = map(Load(source + 2 * k));
        const __m256i b = map(Load(source + 2 * k + 32));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + k), InOrder(_mm256_packus_epi16(a, b)));
    }
    return k;
}

}  // namespace

void MapBytesAvx2(const unsigned char* source, unsigned char* destination, std::size_t n,
                  const WindowMapping& window)
{
    const std::size_t bulkEnd = n - n % kByteBulkUnit;
    const detail::BytePlan plan = detail::PlanBytes(window);
    std::size_t k = 0;
    if (plan.byteLanes) {
        const __m256i add = _mm256_set1_epi8(static_cast<char>(plan.add));
        const __m256i sub = _mm256_set1_epi8(static_cast<char>(plan.sub));
        const __m256i cap = _mm256_set1_epi8(static_cast<char>(plan.cap));
        const __m256i factor = _mm256_set1_epi16(static_cast<short>(plan.factor));
        const __m256i zero = _mm256_setzero_si256();
        for (; k + 32 <= bulkEnd; k += 32) {
            const __m256i d = _mm256_min_epu8(_mm256_subs_epu8(_mm256_adds_epu8(Load(source + k), add), sub), cap);
            // Interleaved above a zero byte, each d becomes d << 8 in its word; the
            // in-lane unpacks and pack undo each other's order.
            const __m256i lo = _mm256_mulhi_epu16(_mm256_unpacklo_epi8(zero, d), factor);
            const __m256i hi = _mm256_mulhi_epu16(_mm256_unpackhi_epi8(zero, d), factor);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + k), _mm256_packus_epi16(lo, hi));
        }
    } else {
        const __m256i add = _mm256_set1_epi16(static_cast<short>(plan.add));
        const __m256i sub = _mm256_set1_epi16(static_cast<short>(plan.sub));
        const __m256i sat = _mm256_set1_epi16(static_cast<short>(plan.sat));
        const __m256i mult = _mm256_set1_epi16(static_cast<short>(plan.mult));
        const __m128i shift = _mm_cvtsi32_si128(plan.shift);
        const auto map = [&](__m256i x) {
            __m256i d = _mm256_subs_epu16(_mm256_adds_epu16(x, add), sub);
            d = _mm256_sub_epi16(d, _mm256_subs_epu16(d, sat));
            return _mm256_srl_epi16(_mm256_mullo_epi16(d, mult), shift);
        };
        for (; k + 32 <= bulkEnd; k += 32) {
            const __m256i v = Load(source + k);
            const __m256i lo = map(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(v)));
            const __m256i hi = map(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(v, 1)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + k), InOrder(_mm256_packus_epi16(lo, hi)));
        }
    }
    // k is a multiple of the bulk unit, so the rest splits into bulk and tail as the whole does.
    MapBytesSse2(source + k, destination + k, n - k, window);
}

void MapWordsAvx2(const unsigned char* source, unsigned char* destination, std::size_t n, bool signedSamples,
                  const WindowMapping& window)
{
    const std::size_t bulkEnd = n - n % kWordBulkUnit;
    const detail::WordPlan plan = detail::PlanWords(window, signedSamples);
    std::size_t k = 0;
    // Each block is loaded whole before its (shorter) output is stored, so the
    // destination may be the source buffer itself.
    if (plan.narrow) {
        const bool plain = plan.bias == 0 && plan.add == 0;
        if (plain && plan.halving && plan.sub == 0)
            k = MapNarrowWords<true, true, true>(plan, source, destination, bulkEnd);
        else if (plain && plan.halving)
            k = MapNarrowWords<true, true>(plan, source, destination, bulkEnd);
        else if (plain)
            k = MapNarrowWords<true, false>(plan, source, destination, bulkEnd);
        else if (plan.halving)
            k = MapNarrowWords<false, true>(plan, source, destination, bulkEnd);
        else
            k = MapNarrowWords<false, false>(plan, source, destination, bulkEnd);
    } else {
        const __m256i low = _mm256_set1_epi32(plan.low);
        const __m256 scale = _mm256_set1_ps(plan.scale);
        const __m256 ceiling = _mm256_set1_ps(255.0f);
        const __m256i evenMask = _mm256_set1_epi32(-2);
        const auto widen = [signedSamples](__m128i v) {
            return signedSamples ? _mm256_cvtepi16_epi32(v) : _mm256_cvtepu16_epi32(v);
        };
        const auto map = [&](__m256i x) {
            __m256i d = _mm256_sub_epi32(x, low);
            d = _mm256_and_si256(d, _mm256_cmpgt_epi32(d, _mm256_setzero_si256()));
            d = _mm256_and_si256(d, evenMask);
            const __m256 f = _mm256_min_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(d), scale), ceiling);
            return _mm256_cvttps_epi32(f);
        };
        for (; k + 16 <= bulkEnd; k += 16) {
            const __m256i v = Load(source + 2 * k);
            const __m256i lo = map(widen(_mm256_castsi256_si128(v)));
            const __m256i hi = map(widen(_mm256_extracti128_si256(v, 1)));
            const __m256i words = InOrder(_mm256_packs_epi32(lo, hi));
            const __m128i bytes =
                _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + k), bytes);
        }
    }
    // k is a multiple of the bulk unit, so the rest splits into bulk and tail as the whole does.
    MapWordsSse2(source + 2 * k, destination + k, n - k, signedSamples, window);
}

void RangeOfBytesAvx2(const unsigned char* source, std::size_t n, std::int32_t* minimum, std::int32_t* maximum)
{
    if (n < 32) return RangeOfBytesSse2(source, n, minimum, maximum);
    __m256i lo = Load(source);
    __m256i hi = lo;
    for (std::size_t k = 32; k + 32 <= n; k += 32) {
        const __m256i v = Load(source + k);
        lo = _mm256_min_epu8(lo, v);
        hi = _mm256_max_epu8(hi, v);
    }
    // The last block may overlap the one before; a repeated sample changes neither bound.
    const __m256i last = Load(source + n - 32);
    lo = _mm256_min_epu8(lo, last);
    hi = _mm256_max_epu8(hi, last);
    FoldByteRange(_mm_min_epu8(_mm256_castsi256_si128(lo), _mm256_extracti128_si256(lo, 1)),
                  _mm_max_epu8(_mm256_castsi256_si128(hi), _mm256_extracti128_si256(hi, 1)), minimum, maximum);
}

void RangeOfWordsAvx2(const unsigned char* source, std::size_t n, bool signedSamples, std::int32_t* minimum,
                      std::int32_t* maximum)
{
    if (n < 16) return RangeOfWordsSse2(source, n, signedSamples, minimum, maximum);
    // Halved unsigned samples fit the signed comparison.
    const auto prepare = [signedSamples](__m256i v) { return signedSamples ? v : _mm256_srli_epi16(v, 1); };
    __m256i lo = prepare(Load(source));
    __m256i hi = lo;
    for (std::size_t k = 16; k + 16 <= n; k += 16) {
        const __m256i v = prepare(Load(source + 2 * k));
        lo = _mm256_min_epi16(lo, v);
        hi = _mm256_max_epi16(hi, v);
    }
    const __m256i last = prepare(Load(source + 2 * (n - 16)));
    lo = _mm256_min_epi16(lo, last);
    hi = _mm256_max_epi16(hi, last);
    FoldWordRange(_mm_min_epi16(_mm256_castsi256_si128(lo), _mm256_extracti128_si256(lo, 1)),
                  _mm_max_epi16(_mm256_castsi256_si128(hi), _mm256_extracti128_si256(hi, 1)), signedSamples, minimum,
                  maximum);
}

}  // namespace ZYP_image::window_kernels
