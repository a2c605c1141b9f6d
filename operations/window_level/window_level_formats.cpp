#include "operations/window_level/window_kernels.h"
#include "operations/window_level/window_level.h"
#include "platform/worker_pool.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace ZYP_image {

using window_kernels::MappingFor;

namespace {

// Band boundaries are whole units of the packed bulk, so every band but the
// last maps bulk samples only and the last keeps the image's own tail.
constexpr std::int64_t kSampleUnit = 64;
// Samples a band of ApplyWindowToRows gathers at a time: a whole number of units.
constexpr std::int64_t kStagingSamples = 32 * kSampleUnit;

bool Overlap(const unsigned char* a, std::size_t aBytes, const unsigned char* b, std::size_t bBytes)
{
    const std::uintptr_t x = reinterpret_cast<std::uintptr_t>(a);
    const std::uintptr_t y = reinterpret_cast<std::uintptr_t>(b);
    return x < y + bBytes && y < x + aBytes;
}

// Bands for mapping n samples of sampleBytes bytes each to n bytes.
std::int32_t MappingBands(std::int64_t n, std::int32_t sampleBytes)
{
    // Bytes through a window are a lookup; 16-bit samples are computed.
    const std::int64_t work = sampleBytes == 1 ? n / kLookupShare : n;
    return BandsFor(work, n / kSampleUnit);
}

// Bands for mapping from source to destination: in place only where each band
// reads the bytes it writes alone.
std::int32_t SampleBands(const unsigned char* source, const unsigned char* destination, std::int64_t n,
                         std::int32_t sampleBytes)
{
    const std::size_t count = static_cast<std::size_t>(n);
    const bool sameStart = source == destination && sampleBytes == 1;
    if (!sameStart && Overlap(source, count * static_cast<std::size_t>(sampleBytes), destination, count)) return 1;
    return MappingBands(n, sampleBytes);
}

// The smallest and largest sample, each band scanning its part.
template <typename Scan>
void RangeInBands(std::int64_t n, std::int32_t sampleBytes, Scan scan, std::int32_t* minimum, std::int32_t* maximum)
{
    const std::int32_t bands = BandsFor(n * sampleBytes / kLookupShare, n / kSampleUnit);
    std::int32_t lows[kMaxBands];
    std::int32_t highs[kMaxBands];
    auto band = [&](std::int32_t b) {
        const TgbBandSpan part = BandSpan(n, b, bands, kSampleUnit);
        scan(part.begin, part.end - part.begin, &lows[b], &highs[b]);
    };
    ForEachBand(bands, band);
    *minimum = lows[0];
    *maximum = highs[0];
    for (std::int32_t b = 1; b < bands; ++b) {
        if (lows[b] < *minimum) *minimum = lows[b];
        if (highs[b] > *maximum) *maximum = highs[b];
    }
}

}  // namespace

// 8bit: one unsigned byte per sample.

std::int32_t TgbWindowCenterWidth8bit::ApplyWindow(const unsigned char* source, std::int32_t destinationSize,
                                                   unsigned char* destination, double center, double widthRequested)
{
    PlaceWindow(center, widthRequested);
    const std::int32_t n = SampleCount();
    if (n == 0 || destinationSize < GetOutputSize() || source == nullptr || destination == nullptr) return 0;
    return Map(source, destination, n);
}

std::int32_t TgbWindowCenterWidth8bit::ApplyAutoWindow(const unsigned char* source, std::int32_t destinationSize,
                                                       unsigned char* destination)
{
    const std::int32_t n = SampleCount();
    if (n == 0 || destinationSize < GetOutputSize() || source == nullptr || destination == nullptr) return 0;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    RangeInBands(
        n, 1,
        [source](std::int64_t at, std::int64_t count, std::int32_t* lo, std::int32_t* hi) {
            window_kernels::RangeOfBytes(source + at, static_cast<std::size_t>(count), lo, hi);
        },
        &minimum, &maximum);
    SetAutoWindow(minimum, maximum);
    return Map(source, destination, n);
}

std::int32_t TgbWindowCenterWidth8bit::Map(const unsigned char* source, unsigned char* destination,
                                           std::int32_t count) const
{
    const window_kernels::WindowMapping mapping = MappingFor(windowLow, windowHigh, 8);
    const std::int32_t bands = SampleBands(source, destination, count, 1);
    auto band = [&](std::int32_t b) {
        const TgbBandSpan part = BandSpan(count, b, bands, kSampleUnit);
        window_kernels::MapBytes(source + part.begin, destination + part.begin,
                                 static_cast<std::size_t>(part.end - part.begin), mapping);
    };
    ForEachBand(bands, band);
    return count;
}

// ThreeChannels and 24bit: every byte is mapped alone, so the 8bit mapping serves.

std::int32_t TgbWindowCenterWidthThreeChannels::ApplyWindow(const unsigned char* source,
                                                            std::int32_t destinationSize, unsigned char* destination,
                                                            double center, double widthRequested)
{
    return TgbWindowCenterWidth8bit::ApplyWindow(source, destinationSize, destination, center, widthRequested);
}

std::int32_t TgbWindowCenterWidthThreeChannels::ApplyAutoWindow(const unsigned char* source,
                                                                std::int32_t destinationSize,
                                                                unsigned char* destination)
{
    return TgbWindowCenterWidth8bit::ApplyAutoWindow(source, destinationSize, destination);
}

std::int32_t TgbWindowCenterWidth24bit::ApplyWindow(const unsigned char* source, std::int32_t destinationSize,
                                                    unsigned char* destination, double center,
                                                    double widthRequested)
{
    return TgbWindowCenterWidthThreeChannels::ApplyWindow(source, destinationSize, destination, center,
                                                          widthRequested);
}

std::int32_t TgbWindowCenterWidth24bit::ApplyAutoWindow(const unsigned char* source, std::int32_t destinationSize,
                                                        unsigned char* destination)
{
    return TgbWindowCenterWidthThreeChannels::ApplyAutoWindow(source, destinationSize, destination);
}

// 16bit: two little-endian bytes per sample.

std::int32_t TgbWindowCenterWidth16bit::ApplyWindow(const unsigned char* source, std::int32_t destinationSize,
                                                    unsigned char* destination, double center,
                                                    double widthRequested)
{
    PlaceWindow(center, widthRequested);
    const std::int32_t n = SampleCount();
    if (n == 0 || destinationSize < GetOutputSize() || source == nullptr || destination == nullptr) return 0;
    return Map(source, destination, n);
}

std::int32_t TgbWindowCenterWidth16bit::ApplyAutoWindow(const unsigned char* source, std::int32_t destinationSize,
                                                        unsigned char* destination)
{
    const std::int32_t n = SampleCount();
    if (n == 0 || destinationSize < GetOutputSize() || source == nullptr || destination == nullptr) return 0;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    const bool signedSamples = SignedRange();
    RangeInBands(
        n, 2,
        [source, signedSamples](std::int64_t at, std::int64_t count, std::int32_t* lo, std::int32_t* hi) {
            window_kernels::RangeOfWords(source + 2 * at, static_cast<std::size_t>(count), signedSamples, lo, hi);
        },
        &minimum, &maximum);
    SetAutoWindow(minimum, maximum);
    return Map(source, destination, n);
}

std::int32_t TgbWindowCenterWidth16bit::Map(const unsigned char* source, unsigned char* destination,
                                            std::int32_t count) const
{
    const window_kernels::WindowMapping mapping = MappingFor(windowLow, windowHigh, 16);
    const bool signedSamples = SignedRange();
    auto mapInBands = [&](unsigned char* to, std::int32_t bands) {
        auto band = [&](std::int32_t b) {
            const TgbBandSpan part = BandSpan(count, b, bands, kSampleUnit);
            window_kernels::MapWords(source + 2 * part.begin, to + part.begin,
                                     static_cast<std::size_t>(part.end - part.begin), signedSamples, mapping);
        };
        ForEachBand(bands, band);
    };
    const std::int32_t bands = SampleBands(source, destination, count, 2);
    // In place (the magnifier maps its work buffer so) a band would overwrite
    // samples another band has still to read: a large call maps into a buffer
    // of its own and copies the bytes back, the same bytes as mapping in order.
    const std::int32_t inPlaceBands = destination == source ? MappingBands(count, 2) : 1;
    if (bands == 1 && inPlaceBands > 1) {
        std::unique_ptr<unsigned char[]> scratch(new (std::nothrow) unsigned char[static_cast<std::size_t>(count)]);
        if (scratch) {
            mapInBands(scratch.get(), inPlaceBands);
            auto copy = [&](std::int32_t b) {
                const TgbBandSpan part = BandSpan(count, b, inPlaceBands, kSampleUnit);
                std::memcpy(destination + part.begin, scratch.get() + part.begin,
                            static_cast<std::size_t>(part.end - part.begin));
            };
            ForEachBand(inPlaceBands, copy);
            return count * 2;
        }
    }
    mapInBands(destination, bands);
    return count * 2;
}

std::int32_t TgbWindowCenterWidth16bit::ApplyWindowToRows(const unsigned char* source, std::int64_t sourceRowBytes,
                                                          std::int32_t destinationSize, unsigned char* destination,
                                                          double center, double widthRequested)
{
    PlaceWindow(center, widthRequested);
    const std::int32_t n = SampleCount();
    if (n == 0 || destinationSize < GetOutputSize() || source == nullptr || destination == nullptr) return 0;
    const window_kernels::WindowMapping mapping = MappingFor(windowLow, windowHigh, 16);
    const bool signedSamples = SignedRange();
    const std::int64_t rowSamples = static_cast<std::int64_t>(width) * samplesPerPixel;
    const std::int32_t bands = MappingBands(n, 2);
    // Each band gathers its samples a piece at a time into a small buffer that
    // stays in the first-level cache and maps the piece from there. Pieces start
    // at whole units of the packed bulk, so they map as the packed call would.
    auto band = [&](std::int32_t b) {
        const TgbBandSpan part = BandSpan(n, b, bands, kSampleUnit);
        unsigned char staging[2 * kStagingSamples];
        for (std::int64_t first = part.begin; first < part.end; first += kStagingSamples) {
            const std::int64_t last = first + kStagingSamples < part.end ? first + kStagingSamples : part.end;
            for (std::int64_t at = first; at < last;) {
                const std::int64_t row = at / rowSamples;
                const std::int64_t column = at - row * rowSamples;
                const std::int64_t run = last - at < rowSamples - column ? last - at : rowSamples - column;
                std::memcpy(staging + 2 * (at - first), source + row * sourceRowBytes + 2 * column,
                            static_cast<std::size_t>(2 * run));
                at += run;
            }
            window_kernels::MapWords(staging, destination + first, static_cast<std::size_t>(last - first),
                                     signedSamples, mapping);
        }
    };
    ForEachBand(bands, band);
    return n * 2;
}

}  // namespace ZYP_image
