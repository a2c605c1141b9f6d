// The sample mappings and range scans behind the window level. Each exists as a
// plain loop that follows the definition literally and as fast paths that give
// the same bytes; the unsuffixed functions pick the fastest one allowed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ZYP_image::window_kernels {

// A placed window as the mapping uses it.
struct WindowMapping {
    std::int64_t low = 0;   // windowLow
    std::int64_t span = 1;  // windowHigh - windowLow, at least 1
    std::int32_t mult = 0;  // fixed-point factor approximating 255 / span
    std::int32_t shift = 0;
};

// Number of leading samples mapped with the factor; the rest use the exact value.
constexpr std::size_t kByteBulkUnit = 8;
constexpr std::size_t kWordBulkUnit = 4;

// The window for bounds low..high: the span taken in 64 bits and counted as 1
// when below 1, and the factor of the sample width (8 or 16 bits).
WindowMapping MappingFor(std::int32_t low, std::int32_t high, int bitsPerSample);

// (mult, shift) from 255 / span rounded to a 32-bit float.
void ByteFactor(std::int64_t span, std::int32_t* mult, std::int32_t* shift);
void WordFactor(std::int64_t span, std::int32_t* mult, std::int32_t* shift);

// min(255, d * 255 / span), d = x - low when positive, else 0.
unsigned char ReferenceValue(std::int64_t x, const WindowMapping& window);

// A call over n samples may be split into pieces k0..k1-1, each mapped as a
// call over k1 - k0 samples from source and destination advanced to k0, with
// the same bytes as a whole when every k0 is a multiple of the bulk unit and
// every k1 is too or is n. In place, 16-bit pieces must run one after another
// in increasing order: a piece's output covers source bytes of the ones before.

// Maps n one-byte samples; source and destination may be the same buffer.
void MapBytes(const unsigned char* source, unsigned char* destination, std::size_t n, const WindowMapping& window);
void MapBytesScalar(const unsigned char* source, unsigned char* destination, std::size_t n,
                    const WindowMapping& window);
void MapBytesSse2(const unsigned char* source, unsigned char* destination, std::size_t n,
                  const WindowMapping& window);
void MapBytesAvx2(const unsigned char* source, unsigned char* destination, std::size_t n,
                  const WindowMapping& window);

// Maps n little-endian 16-bit samples (2n source bytes) to n bytes; destination
// may be the start of the source buffer.
void MapWords(const unsigned char* source, unsigned char* destination, std::size_t n, bool signedSamples,
              const WindowMapping& window);
void MapWordsScalar(const unsigned char* source, unsigned char* destination, std::size_t n, bool signedSamples,
                    const WindowMapping& window);
void MapWordsSse2(const unsigned char* source, unsigned char* destination, std::size_t n, bool signedSamples,
                  const WindowMapping& window);
void MapWordsAvx2(const unsigned char* source, unsigned char* destination, std::size_t n, bool signedSamples,
                  const WindowMapping& window);

// Smallest and largest of n >= 1 unsigned bytes.
void RangeOfBytes(const unsigned char* source, std::size_t n, std::int32_t* minimum, std::int32_t* maximum);
void RangeOfBytesScalar(const unsigned char* source, std::size_t n, std::int32_t* minimum, std::int32_t* maximum);
void RangeOfBytesSse2(const unsigned char* source, std::size_t n, std::int32_t* minimum, std::int32_t* maximum);
void RangeOfBytesAvx2(const unsigned char* source, std::size_t n, std::int32_t* minimum, std::int32_t* maximum);

// Smallest and largest of n >= 1 16-bit samples: signed values, or unsigned
// values halved before the comparison and doubled afterwards.
void RangeOfWords(const unsigned char* source, std::size_t n, bool signedSamples, std::int32_t* minimum,
                  std::int32_t* maximum);
void RangeOfWordsScalar(const unsigned char* source, std::size_t n, bool signedSamples, std::int32_t* minimum,
                        std::int32_t* maximum);
void RangeOfWordsSse2(const unsigned char* source, std::size_t n, bool signedSamples, std::int32_t* minimum,
                      std::int32_t* maximum);
void RangeOfWordsAvx2(const unsigned char* source, std::size_t n, bool signedSamples, std::int32_t* minimum,
                      std::int32_t* maximum);

namespace detail {

// Constants of the packed one-byte mapping: d = min(sat, (x +sat add) -sat sub)
// in unsigned 16-bit lanes, then (d * mult) >> shift saturated to a byte. sat is
// the smallest d that reaches 255, so every product stays below 2^16.
// Byte form, when exact (always unless a negative bound meets a sat above 255):
// d = min(cap, (x +sat add) -sat sub) in byte lanes, then the high half of
// (d << 8) * factor with factor = mult << (8 - shift), which is (d * mult) >> shift.
struct BytePlan {
    std::uint16_t add = 0;
    std::uint16_t sub = 0;
    std::uint16_t sat = 0;
    std::uint16_t mult = 0;
    int shift = 0;
    bool byteLanes = false;
    std::uint8_t cap = 0;  // min(sat, 255)
    std::uint16_t factor = 0;
};
BytePlan PlanBytes(const WindowMapping& window);

// Constants of the packed 16-bit mapping. Samples become unsigned by a bias
// (signed ones are flipped by 0x8000, and the bound with them).
// Narrow form, in 16-bit lanes: D = ((x' +sat add) -sat sub) with its lowest bit
// cleared, capped at cap, the smallest even D that reaches 255; then
// (D * mult) >> shift from the high and low product halves, saturated to a byte.
// It is exact whenever the cap is below 65535 or the biased bound is not
// negative; otherwise the wide form is used.
// Its product is taken as one high half of a 16-bit product: halving, the
// high half of (D >> 1) * factor with factor = mult << (17 - shift), which no d
// can take past 32767; otherwise that of (min(D, cap) << up) * factor with
// factor = mult << (16 - shift - up), the cap keeping the left operand in range.
// Wide form, in 32-bit lanes: D = max(x - low, 0) with its lowest bit cleared,
// D * scale in single precision (scale = mult / 2^shift: exact below 2^24 and
// far above 255 otherwise), truncated and saturated.
struct WordPlan {
    bool narrow = false;
    std::uint16_t bias = 0;
    std::uint16_t add = 0;
    std::uint16_t sub = 0;
    std::uint16_t cap = 0;
    std::uint16_t mult = 0;
    int shift = 0;
    bool halving = false;
    int up = 0;
    std::uint16_t factor = 0;
    std::int32_t low = 0;  // windowLow clamped so that x - low cannot overflow
    float scale = 0.0f;
};
WordPlan PlanWords(const WindowMapping& window, bool signedSamples);

// The samples from index start on, mapped the plain way (bulk rule below bulkEnd).
void FinishBytes(const unsigned char* source, unsigned char* destination, std::size_t start, std::size_t n,
                 const WindowMapping& window);
void FinishWords(const unsigned char* source, unsigned char* destination, std::size_t start, std::size_t n,
                 bool signedSamples, const WindowMapping& window);
std::int32_t ReadWord(const unsigned char* p, bool signedSample);

}  // namespace detail

}  // namespace ZYP_image::window_kernels
