/*
 * Maps one-byte and 16-bit samples to output bytes through a window, and scans samples for their
 * smallest and largest value. MappingFor runs first and turns the two bounds into a WindowMapping,
 * which the mapping functions then only read. Whole bulk units go through a truncated fixed-point
 * factor and the remaining samples through exact division, so a sample's result depends on its
 * index as well as its value. PlanBytes and PlanWords recast the same mapping for packed lanes,
 * and the unsuffixed functions choose an implementation by the active SIMD level.
 */
#include "operations/window_level/window_kernels.h"

#include <cmath>
#include <cstring>

#include "platform/cpu_features.h"

namespace ZYP_image::window_kernels {

namespace {

// Repeats the step (shift - 1, then mult = trunc(2^shift * f)) from startShift
// until mult <= limit or shift = 0; below 1 the factor keeps the start shift.
void FixedPointFactor(std::int64_t span, int startShift, std::int32_t limit, std::int32_t* mult,
                      std::int32_t* shift)
{
    // Rounded once from the exact quotient; scaling by a power of two is exact.
    const float f = static_cast<float>(255.0 / static_cast<double>(span));
    int s = startShift;
    std::int32_t m = 0;
    if (f < 1.0f) {
        // Spans above 255 land here. A byte span above 32640 truncates to a factor of 0, which
        // PlanBytes and PlanWords test for before they divide by it.
        m = static_cast<std::int32_t>(std::ldexp(static_cast<double>(f), s));
    } else {
        // For a byte span of 100, f is 2.55: shift 6 gives 163, over the limit of 128, and shift 5
        // gives 81, which is kept. A span of 1 runs down to shift 0 and keeps 255 despite the
        // limit.
        do {
            --s;
            m = static_cast<std::int32_t>(std::ldexp(static_cast<double>(f), s));
        } while (!(m <= limit || s == 0));
    }
    *mult = m;
    *shift = s;
}

std::int64_t Excess(std::int64_t x, const WindowMapping& window)
{
    const std::int64_t d = x - window.low;
    return d > 0 ? d : 0;
}

unsigned char ByteBulkValue(std::int64_t x, const WindowMapping& window)
{
    // The product is taken in 64 bits, so a distance far above the window is capped at 255 instead
    // of wrapping.
    const std::int64_t r = (Excess(x, window) * window.mult) >> window.shift;
    return static_cast<unsigned char>(r < 255 ? r : 255);
}

unsigned char WordBulkValue(std::int64_t x, const WindowMapping& window)
{
    // Dropping the lowest bit of the distance, so that 101 counts as 100, matches the packed
    // forms, which halve or mask it. Without this the scalar and packed results would differ.
    const std::int64_t even = Excess(x, window) & ~std::int64_t{1};
    const std::int64_t r = (even * window.mult) >> window.shift;
    return static_cast<unsigned char>(r < 255 ? r : 255);
}

}  // namespace

void ByteFactor(std::int64_t span, std::int32_t* mult, std::int32_t* shift)
{
    FixedPointFactor(span, 7, 128, mult, shift);
}

void WordFactor(std::int64_t span, std::int32_t* mult, std::int32_t* shift)
{
    FixedPointFactor(span, 14, 0x4000, mult, shift);
}

// A depth other than 16 gets the byte factor. The low bound is kept as given even when the span is
// replaced.
WindowMapping MappingFor(std::int32_t low, std::int32_t high, int bitsPerSample)
{
    WindowMapping window;
    window.low = low;
    // Bounds that wrapped, or a width between 1 and 2, leave no span to divide by.
    const std::int64_t span = static_cast<std::int64_t>(high) - low;
    // With both bounds at 10 the span becomes 1, so sample 10 maps to 0 and sample 11 to 255.
    window.span = span < 1 ? 1 : span;
    if (bitsPerSample == 16)
        WordFactor(window.span, &window.mult, &window.shift);
    else
        ByteFactor(window.span, &window.mult, &window.shift);
    return window;
}

// Divides by the span without a check, relying on MappingFor to keep it at 1 or more.
unsigned char ReferenceValue(std::int64_t x, const WindowMapping& window)
{
    const std::int64_t r = Excess(x, window) * 255 / window.span;
    return static_cast<unsigned char>(r < 255 ? r : 255);
}

void MapBytesScalar(const unsigned char* source, unsigned char* destination, std::size_t n,
                    const WindowMapping& window)
{
    detail::FinishBytes(source, destination, 0, n, window);
}

void MapWordsScalar(const unsigned char* source, unsigned char* destination, std::size_t n, bool signedSamples,
                    const WindowMapping& window)
{
    detail::FinishWords(source, destination, 0, n, signedSamples, window);
}

// Reads the first sample before looking at n, so n must be at least 1. Starting from a real sample
// keeps a made-up bound out of the result.
void RangeOfBytesScalar(const unsigned char* source, std::size_t n, std::int32_t* minimum, std::int32_t* maximum)
{
    std::int32_t lo = source[0];
    std::int32_t hi = source[0];
    for (std::size_t k = 1; k < n; ++k) {
        const std::int32_t v = source[k];
        if (v < lo) lo = v;
        if (v > hi) hi = v;
    }
    *minimum = lo;
    *maximum = hi;
}

void RangeOfWordsScalar(const unsigned char* source, std::size_t n, bool signedSamples, std::int32_t* minimum,
                        std::int32_t* maximum)
{
    // Unsigned samples are compared halved, so the bounds come out even.
    const int halving = signedSamples ? 0 : 1;
    // Unsigned samples 7 and 1001 are compared as 3 and 500 and reported as 6 and 1000, so either
    // bound may be one below the true value.
    std::int32_t lo = detail::ReadWord(source, signedSamples) >> halving;
    std::int32_t hi = lo;
    for (std::size_t k = 1; k < n; ++k) {
        const std::int32_t v = detail::ReadWord(source + 2 * k, signedSamples) >> halving;
        if (v < lo) lo = v;
        if (v > hi) hi = v;
    }
    *minimum = lo * (1 << halving);
    *maximum = hi * (1 << halving);
}

namespace detail {

BytePlan PlanBytes(const WindowMapping& window)
{
    BytePlan plan;
    plan.shift = window.shift;
    if (window.mult <= 0) {  // every sample maps to 0
        // The fields left at zero, cap and factor among them, make the packed code produce 0.
        plan.byteLanes = true;
        return plan;
    }
    plan.mult = static_cast<std::uint16_t>(window.mult);
    const std::int64_t top = std::int64_t{255} << window.shift;
    // Division rounded up: mult 81 with shift 7 gives 403, since 403 * 81 >> 7 is 255 while 402
    // yields 254.
    const std::int64_t sat = (top + window.mult - 1) / window.mult;
    plan.sat = static_cast<std::uint16_t>(sat);
    if (window.low >= 0) {
        // No byte sample exceeds 255, so subtracting 255 already takes them all to 0 and a higher
        // bound needs no more.
        plan.sub = static_cast<std::uint16_t>(window.low < 255 ? window.low : 255);
    } else {
        const std::int64_t lift = -window.low;
        // A lift of sat alone brings every sample to 255, so a larger one can be cut without
        // changing a result.
        plan.add = static_cast<std::uint16_t>(lift < sat ? lift : sat);
    }
    // A lift may carry d past 255 without reaching sat, which byte lanes cannot hold.
    plan.byteLanes = window.low >= 0 || sat <= 255;
    plan.cap = static_cast<std::uint8_t>(sat < 255 ? sat : 255);
    // With mult 81 and shift 7 the factor is 162. For d = 200, (200 << 8) * 162 >> 16 is 126, the
    // same as 200 * 81 >> 7.
    plan.factor = static_cast<std::uint16_t>(window.mult << (8 - window.shift));
    return plan;
}

WordPlan PlanWords(const WindowMapping& window, bool signedSamples)
{
    WordPlan plan;
    // Outside these bounds every sample lies wholly below or far above the window.
    const std::int64_t lowest = -(std::int64_t{1} << 30);
    const std::int64_t highest = 65535;
    const std::int64_t low = window.low < lowest ? lowest : (window.low > highest ? highest : window.low);
    plan.low = static_cast<std::int32_t>(low);
    plan.scale = std::ldexp(static_cast<float>(window.mult), -window.shift);

    plan.shift = window.shift;
    plan.mult = static_cast<std::uint16_t>(window.mult);
    // Flipping the top bit adds 32768 to a signed sample, so the bound must move by the same
    // amount: -1000 becomes 31768.
    plan.bias = signedSamples ? 0x8000 : 0;
    // The smallest even D with (D * mult) >> shift >= 255; beyond 65534 no sample reaches it.
    std::int64_t cap = 65534;
    if (window.mult > 0) {
        const std::int64_t top = std::int64_t{255} << window.shift;
        const std::int64_t sat = (top + window.mult - 1) / window.mult;
        // Rounded up to even because D has its lowest bit cleared. For mult 10444 and shift 14,
        // sat is 401 and the cap 402, as 400 reaches only 254.
        const std::int64_t even = sat + (sat & 1);
        if (even < cap) cap = even;
    } else {
        cap = 0;
    }
    plan.cap = static_cast<std::uint16_t>(cap);
    const std::int64_t biasedLow = window.low + plan.bias;
    if (biasedLow >= 0) {
        plan.sub = static_cast<std::uint16_t>(biasedLow < 65535 ? biasedLow : 65535);
        plan.narrow = true;
    } else if (cap < 65534 || window.mult == 0) {
        // A saturated sum is at least the cap, as the exact one is.
        const std::int64_t lift = -biasedLow;
        plan.add = static_cast<std::uint16_t>(lift < cap ? lift : cap);
        plan.narrow = true;
    }
    // The factor scaled as far as 16 bits allow; the shift left over moves to D.
    const std::int64_t mult = window.mult;
    // For mult 4177 and shift 14 the factor is 33416, and D = 500 gives 250 * 33416 >> 16 = 127,
    // equal to 500 * 4177 >> 14.
    if (window.shift >= 1 && (mult << (17 - window.shift)) <= 0xFFFF) {
        plan.halving = true;
        plan.factor = static_cast<std::uint16_t>(mult << (17 - window.shift));
    } else {
        int scale = 0;
        while ((mult << (scale + 1)) <= 0xFFFF && scale < 16 - window.shift) ++scale;
        // For mult 10444 and shift 12, scale stops at 2, leaving up = 2 and factor 41776. D = 50
        // then gives 200 * 41776 >> 16 = 127.
        plan.up = 16 - window.shift - scale;
        plan.factor = static_cast<std::uint16_t>(mult << scale);
        // A capped D that outgrows 16 bits when shifted would lose its top bits in a lane, so the
        // wide form takes over.
        if ((cap << plan.up) > 0xFFFF) plan.narrow = false;
    }
    return plan;
}

// Building the value from single bytes makes it independent of alignment and host byte order.
// Bytes FF FF read as 65535 unsigned or -1 signed.
std::int32_t ReadWord(const unsigned char* p, bool signedSample)
{
    const std::uint16_t u = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    return signedSample ? static_cast<std::int32_t>(static_cast<std::int16_t>(u)) : static_cast<std::int32_t>(u);
}

void FinishBytes(const unsigned char* source, unsigned char* destination, std::size_t start, std::size_t n,
                 const WindowMapping& window)
{
    // Counted from n and not from start, so resuming midway keeps each sample's rule. With n = 21,
    // samples 16 to 20 use exact division. For a span of 100, a distance of 100 gives 253 in bulk
    // but 255 there.
    const std::size_t bulkEnd = n - n % kByteBulkUnit;
    for (std::size_t k = start; k < n; ++k)
        destination[k] = k < bulkEnd ? ByteBulkValue(source[k], window) : ReferenceValue(source[k], window);
}

void FinishWords(const unsigned char* source, unsigned char* destination, std::size_t start, std::size_t n,
                 bool signedSamples, const WindowMapping& window)
{
    const std::size_t bulkEnd = n - n % kWordBulkUnit;
    // Forward order: output byte k never lies beyond source bytes already read.
    for (std::size_t k = start; k < n; ++k) {
        const std::int32_t x = ReadWord(source + 2 * k, signedSamples);
        destination[k] = k < bulkEnd ? WordBulkValue(x, window) : ReferenceValue(x, window);
    }
}

}  // namespace detail

// The level is asked for on every call, and any level other than Avx2 or Sse2 takes the scalar
// loop.
void MapBytes(const unsigned char* source, unsigned char* destination, std::size_t n, const WindowMapping& window)
{
    const SimdLevel level = ActiveSimdLevel();
    if (level == SimdLevel::Avx2) return MapBytesAvx2(source, destination, n, window);
    if (level == SimdLevel::Sse2) return MapBytesSse2(source, destination, n, window);
    MapBytesScalar(source, destination, n, window);
}

void MapWords(const unsigned char* source, unsigned char* destination, std::size_t n, bool signedSamples,
              const WindowMapping& window)
{
    const SimdLevel level = ActiveSimdLevel();
    if (level == SimdLevel::Avx2) return MapWordsAvx2(source, destination, n, signedSamples, window);
    if (level == SimdLevel::Sse2) return MapWordsSse2(source, destination, n, signedSamples, window);
    MapWordsScalar(source, destination, n, signedSamples, window);
}

void RangeOfBytes(const unsigned char* source, std::size_t n, std::int32_t* minimum, std::int32_t* maximum)
{
    const SimdLevel level = ActiveSimdLevel();
    if (level == SimdLevel::Avx2) return RangeOfBytesAvx2(source, n, minimum, maximum);
    if (level == SimdLevel::Sse2) return RangeOfBytesSse2(source, n, minimum, maximum);
    RangeOfBytesScalar(source, n, minimum, maximum);
}

// The scalar and AVX2 forms both halve unsigned samples. A change to that in one form must be made
// in the others, or the bounds would vary with the SIMD level.
void RangeOfWords(const unsigned char* source, std::size_t n, bool signedSamples, std::int32_t* minimum,
                  std::int32_t* maximum)
{
    const SimdLevel level = ActiveSimdLevel();
    if (level == SimdLevel::Avx2) return RangeOfWordsAvx2(source, n, signedSamples, minimum, maximum);
    if (level == SimdLevel::Sse2) return RangeOfWordsSse2(source, n, signedSamples, minimum, maximum);
    RangeOfWordsScalar(source, n, signedSamples, minimum, maximum);
}

}  // namespace ZYP_image::window_kernels
