// SSE2 forms of the window mappings and range scans.
#include <emmintrin.h>

#include <cstring>

#include "operations/window_level/window_kernels.h"
#include "operations/window_level/window_range_reduce.h"

namespace ZYP_image::window_kernels {

namespace {

// Unaligned loads and stores serve here because source and destination may start at any address.
// The 8-byte forms touch exactly 8 bytes; Load8 zeroes the upper half of the register.
__m128i Load(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
__m128i Load8(const unsigned char* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
void Store(unsigned char* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
void Store8(unsigned char* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }

// Byte samples in 16-bit lanes, for plans that lack the byte form. Casting to short keeps the low
// 16 bits, and the saturating steps in Map read them as unsigned.
struct ByteLanes {
    explicit ByteLanes(const detail::BytePlan& plan)
        : add(_mm_set1_epi16(static_cast<short>(plan.add))),
          sub(_mm_set1_epi16(static_cast<short>(plan.sub))),
          sat(_mm_set1_epi16(static_cast<short>(plan.sat))),
          mult(_mm_set1_epi16(static_cast<short>(plan.mult))),
          shift(_mm_cvtsi32_si128(plan.shift))
    {
    }

    // Eight samples widened to 16 bits; the result fits a byte after saturation.
    __m128i Map(__m128i x) const
    {
        // This yields max(0, x + add - sub). Adding first lets the offset have either sign while
        // the lanes stay unsigned.
        __m128i d = _mm_subs_epu16(_mm_adds_epu16(x, add), sub);
        // SSE2 has no unsigned 16-bit minimum, so the excess over sat is subtracted: d = 300 with
        // sat = 200 loses 100, while d = 50 loses nothing. It must precede the multiply, which
        // keeps only the low 16 bits of the product.
        d = _mm_sub_epi16(d, _mm_subs_epu16(d, sat));  // min(d, sat)
        return _mm_srl_epi16(_mm_mullo_epi16(d, mult), shift);
    }

    // shift is a single count in the low half of its register, as _mm_srl_epi16 applies one count
    // to all lanes.
    __m128i add, sub, sat, mult, shift;
};

// Used when the plan has no narrow form: 32-bit differences scaled in float, four at a time.
struct WordLanes {
    explicit WordLanes(const detail::WordPlan& plan)
        : low(_mm_set1_epi32(plan.low)), scale(_mm_set1_ps(plan.scale)), ceiling(_mm_set1_ps(255.0f))
    {
    }

    // Four samples widened to 32 bits.
    __m128i Map(__m128i x) const
    {
        __m128i d = _mm_sub_epi32(x, low);
        // The comparison mask turns negative differences into 0, so samples below low map like low
        // itself.
        d = _mm_and_si128(d, _mm_cmpgt_epi32(d, _mm_setzero_si128()));
        // Clears the lowest bit, so differences pair up: with low = 100, samples 106 and 107 both
        // give 6. NarrowWordLanes drops the same bit.
        d = _mm_and_si128(d, _mm_set1_epi32(-2));
        // Limiting to 255 before the truncating conversion keeps large products from running past
        // the byte range.
        const __m128 f = _mm_min_ps(_mm_mul_ps(_mm_cvtepi32_ps(d), scale), ceiling);
        return _mm_cvttps_epi32(f);
    }

    __m128i low;
    __m128 scale, ceiling;
};

// Sixteen samples at once in byte lanes (BytePlan's byte form).
struct ByteFormLanes {
    explicit ByteFormLanes(const detail::BytePlan& plan)
        : add(_mm_set1_epi8(static_cast<char>(plan.add))),
          sub(_mm_set1_epi8(static_cast<char>(plan.sub))),
          cap(_mm_set1_epi8(static_cast<char>(plan.cap))),
          factor(_mm_set1_epi16(static_cast<short>(plan.factor)))
    {
    }

    __m128i Map(__m128i x) const
    {
        // Clamping d to cap bounds the product below. The final pack reads its words as signed, so
        // a word of 0x8000 or more would come out as 0 instead of 255.
        const __m128i d = _mm_min_epu8(_mm_subs_epu8(_mm_adds_epu8(x, add), sub), cap);
        // SSE2 has no byte multiply. With d in the high byte, the high half of the product is d *
        // factor / 256, rounded down: d = 100 and factor = 512 give 25600 * 512 >> 16 = 200.
        const __m128i zero = _mm_setzero_si128();
        // Interleaved above a zero byte, each d becomes d << 8 in its word.
        const __m128i lo = _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, d), factor);
        const __m128i hi = _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, d), factor);
        return _mm_packus_epi16(lo, hi);
    }

    __m128i add, sub, cap, factor;
};

// Eight samples in 16-bit lanes (WordPlan's narrow form). Plain: no bias and no
// lift, so d is one saturating subtraction.
template <bool Plain, bool Halving>
struct NarrowWordLanes {
    explicit NarrowWordLanes(const detail::WordPlan& plan)
        : bias(_mm_set1_epi16(static_cast<short>(plan.bias))),
          add(_mm_set1_epi16(static_cast<short>(plan.add))),
          sub(_mm_set1_epi16(static_cast<short>(plan.sub))),
          cap(_mm_set1_epi16(static_cast<short>(plan.cap))),
          factor(_mm_set1_epi16(static_cast<short>(plan.factor))),
          up(_mm_cvtsi32_si128(plan.up))
    {
    }

    // The result fits a byte after signed saturation.
    __m128i Map(__m128i v) const
    {
        // The xor with bias can turn signed order into unsigned order: a bias of 0x8000 makes -1
        // (0xFFFF) into 0x7FFF. With bias and add both 0 the two forms agree, so Plain only saves
        // work.
        __m128i d = Plain ? _mm_subs_epu16(v, sub) : _mm_subs_epu16(_mm_adds_epu16(_mm_xor_si128(v, bias), add), sub);
        // No cap is needed here: d >> 1 is at most 32767, so the high product stays below 32768
        // and the signed pack takes anything over 255 to 255.
        if (Halving) return _mm_mulhi_epu16(_mm_srli_epi16(d, 1), factor);
        d = _mm_and_si128(d, _mm_set1_epi16(static_cast<short>(0xFFFE)));
        // The cap comes before the left shift so that the shift works on a bounded value. With cap
        // = 400, up = 6 and factor = 640, d = 1000 becomes 400, then 25600, then 250.
        d = _mm_sub_epi16(d, _mm_subs_epu16(d, cap));  // min(d, cap)
        return _mm_mulhi_epu16(_mm_sll_epi16(d, up), factor);
    }

    __m128i bias, add, sub, cap, factor, up;
};

// The bulk from k up to bulkEnd (a multiple of 4 apart) in blocks of 16, 8 and 4.
template <typename Lanes>
std::size_t MapNarrowWords(const detail::WordPlan& plan, const unsigned char* source, unsigned char* destination,
                           std::size_t k, std::size_t bulkEnd)
{
    const Lanes lanes(plan);
    for (; k + 16 <= bulkEnd; k += 16) {
        const __m128i a = lanes.Map(Load(source + 2 * k));
        const __m128i b = lanes.Map(Load(source + 2 * k + 16));
        Store(destination + k, _mm_packus_epi16(a, b));
    }
    // Fewer than 16 samples remain, so one block of 8 and one of 4 are enough and neither needs a
    // loop.
    if (k + 8 <= bulkEnd) {
        const __m128i a = lanes.Map(Load(source + 2 * k));
        Store8(destination + k, _mm_packus_epi16(a, a));
        k += 8;
    }
    if (k + 4 <= bulkEnd) {
        const __m128i a = lanes.Map(Load8(source + 2 * k));
        const std::int32_t four = _mm_cvtsi128_si32(_mm_packus_epi16(a, a));
        // Copies exactly four bytes; Store8 would write four more beyond this block.
        std::memcpy(destination + k, &four, 4);
        k += 4;
    }
    return k;
}

__m128i WidenLow(__m128i v, bool signedSamples)
{
    // Pairing a sample with itself puts it in the upper half of the lane, and the arithmetic shift
    // brings it down with its sign: 0xFFFE becomes -2. Pairing with zero keeps it as 65534.
    return signedSamples ? _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16) : _mm_unpacklo_epi16(v, _mm_setzero_si128());
}

__m128i WidenHigh(__m128i v, bool signedSamples)
{
    return signedSamples ? _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16) : _mm_unpackhi_epi16(v, _mm_setzero_si128());
}

}  // namespace

void MapBytesSse2(const unsigned char* source, unsigned char* destination, std::size_t n,
                  const WindowMapping& window)
{
    // The split between bulk and tail depends on n alone. Samples from bulkEnd on are left to
    // FinishBytes, even where another block of 8 would fit.
    const std::size_t bulkEnd = n - n % kByteBulkUnit;
    const detail::BytePlan plan = detail::PlanBytes(window);
    const __m128i zero = _mm_setzero_si128();
    std::size_t k = 0;
    if (plan.byteLanes) {
        const ByteFormLanes lanes(plan);
        for (; k + 16 <= bulkEnd; k += 16) Store(destination + k, lanes.Map(Load(source + k)));
        if (k + 8 <= bulkEnd) {
            // The zeroed upper half is mapped too, but Store8 drops it.
            Store8(destination + k, lanes.Map(Load8(source + k)));
            k += 8;
        }
    } else {
        const ByteLanes lanes(plan);
        for (; k + 16 <= bulkEnd; k += 16) {
            const __m128i v = Load(source + k);
            const __m128i lo = lanes.Map(_mm_unpacklo_epi8(v, zero));
            const __m128i hi = lanes.Map(_mm_unpackhi_epi8(v, zero));
            // Packing lo before hi restores the sample order that the two unpacks split.
            Store(destination + k, _mm_packus_epi16(lo, hi));
        }
        if (k + 8 <= bulkEnd) {
            const __m128i lo = lanes.Map(_mm_unpacklo_epi8(Load8(source + k), zero));
            Store8(destination + k, _mm_packus_epi16(lo, lo));
            k += 8;
        }
    }
    detail::FinishBytes(source, destination, k, n, window);
}

void MapWordsSse2(const unsigned char* source, unsigned char* destination, std::size_t n, bool signedSamples,
                  const WindowMapping& window)
{
    const std::size_t bulkEnd = n - n % kWordBulkUnit;
    const detail::WordPlan plan = detail::PlanWords(window, signedSamples);
    std::size_t k = 0;
    // Each block is loaded whole before its (shorter) output is stored, so the
    // destination may be the source buffer itself.
    if (plan.narrow) {
        const bool plain = plan.bias == 0 && plan.add == 0;
        // The flags are fixed for the whole call, so choosing the instantiation here keeps their
        // tests out of the per-block work.
        if (plain && plan.halving)
            k = MapNarrowWords<NarrowWordLanes<true, true>>(plan, source, destination, k, bulkEnd);
        else if (plain)
            k = MapNarrowWords<NarrowWordLanes<true, false>>(plan, source, destination, k, bulkEnd);
        else if (plan.halving)
            k = MapNarrowWords<NarrowWordLanes<false, true>>(plan, source, destination, k, bulkEnd);
        else
            k = MapNarrowWords<NarrowWordLanes<false, false>>(plan, source, destination, k, bulkEnd);
    } else {
        const WordLanes lanes(plan);
        for (; k + 8 <= bulkEnd; k += 8) {
            const __m128i v = Load(source + 2 * k);
            const __m128i r =
                _mm_packs_epi32(lanes.Map(WidenLow(v, signedSamples)), lanes.Map(WidenHigh(v, signedSamples)));
            // Map stops at 255, far below the 32767 where the signed pack to 16 bits would clip.
            Store8(destination + k, _mm_packus_epi16(r, r));
        }
        if (k + 4 <= bulkEnd) {
            const __m128i r = lanes.Map(WidenLow(Load8(source + 2 * k), signedSamples));
            const std::int32_t four = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(r, r), r));
            std::memcpy(destination + k, &four, 4);
            k += 4;
        }
    }
    detail::FinishWords(source, destination, k, n, signedSamples, window);
}

void RangeOfBytesSse2(const unsigned char* source, std::size_t n, std::int32_t* minimum, std::int32_t* maximum)
{
    // A shorter input cannot fill one load, and the closing load at n - 16 would start before the
    // buffer.
    if (n < 16) return RangeOfBytesScalar(source, n, minimum, maximum);
    __m128i lo = Load(source);
    __m128i hi = lo;
    // For n = 40 the seed covers samples 0 to 15, the loop 16 to 31, and the closing load 24 to
    // 39, so no scalar tail is needed.
    for (std::size_t k = 16; k + 16 <= n; k += 16) {
        const __m128i v = Load(source + k);
        lo = _mm_min_epu8(lo, v);
        hi = _mm_max_epu8(hi, v);
    }
    // The last block may overlap the one before; a repeated sample changes neither bound.
    const __m128i last = Load(source + n - 16);
    lo = _mm_min_epu8(lo, last);
    hi = _mm_max_epu8(hi, last);
    // lo and hi still hold 16 separate bounds, one per lane, to be folded into one pair.
    FoldByteRange(lo, hi, minimum, maximum);
}

void RangeOfWordsSse2(const unsigned char* source, std::size_t n, bool signedSamples, std::int32_t* minimum,
                      std::int32_t* maximum)
{
    if (n < 8) return RangeOfWordsScalar(source, n, signedSamples, minimum, maximum);
    // Halved unsigned samples fit the signed comparison.
    const auto prepare = [signedSamples](__m128i v) { return signedSamples ? v : _mm_srli_epi16(v, 1); };
    // SSE2 compares 16-bit lanes for minimum and maximum only as signed. Halving makes 40000 and
    // 40001 both 20000, so FoldWordRange is told signedSamples along with the bounds.
    __m128i lo = prepare(Load(source));
    __m128i hi = lo;
    for (std::size_t k = 8; k + 8 <= n; k += 8) {
        const __m128i v = prepare(Load(source + 2 * k));
        lo = _mm_min_epi16(lo, v);
        hi = _mm_max_epi16(hi, v);
    }
    // The offset is in bytes, two per sample; n >= 8 keeps it from going negative.
    const __m128i last = prepare(Load(source + 2 * (n - 8)));
    lo = _mm_min_epi16(lo, last);
    hi = _mm_max_epi16(hi, last);
    FoldWordRange(lo, hi, signedSamples, minimum, maximum);
}

}  // namespace ZYP_image::window_kernels
