// The magnifier on a 16-bit 2048 x 2048 image with a 256 x 256 lens and factor 2,
// against OpenCV windowing the lens region (convertTo) and enlarging it with
// INTER_LINEAR, one thread; a memcpy of our output bytes is the floor.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "operations/magnifier/magnifier.h"
#include "platform/cpu_features.h"

#ifdef ZYP_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace ZYP_image;

constexpr int kSide = 2048;
constexpr int kLens = 256;
constexpr double kFactor = 2.0;
// Window centre 2048, width 4096: bounds 0..4095.
constexpr double kCenter = 2048.0;
constexpr double kWidth = 4096.0;

// Built on the first call and shared by all rows here, so the 8 MiB image is generated once and
// its pointer stays valid until the program ends.
const std::vector<std::uint16_t>& Image()
{
    static const std::vector<std::uint16_t> words = [] {
        std::mt19937 rng(3);
        std::vector<std::uint16_t> v(static_cast<std::size_t>(kSide) * kSide);
        // The mask keeps 12 bits, giving values 0..4095. This matches the high bit 11 passed to
        // Initialize and the window bounds.
        for (auto& w : v) w = static_cast<std::uint16_t>(rng() & 0x0FFF);
        return v;
    }();
    return words;
}

void Ours(benchmark::State& state, SimdLevel level)
{
    LimitSimdLevelForTesting(level);
    TgbMagnifier<1> magnifier;
    magnifier.Initialize(1, kSide, kSide, 11, 0, 1.0, 1.0, kCenter, kWidth, 1.0f, 0.0f);
    // Lens coordinates start at the image centre. This gives left -28, right 228, top -188, bottom
    // 68, so the lens centre is (100, -60). The OpenCV row puts it at column 1024 + 100 and row
    // 1024 + 60: the vertical sign is reversed against memory rows.
    const RECT lens{-kLens / 2 + 100, -kLens / 2 - 60, kLens / 2 + 100, kLens / 2 - 60};
    // The picture keeps the lens size whatever the factor, so 256 * 256 bytes are enough.
    std::vector<unsigned char> out(static_cast<std::size_t>(kLens) * kLens);
    const auto* source = reinterpret_cast<const unsigned char*>(Image().data());
    std::int32_t produced = 0;
    for (auto _ : state) {
        produced = magnifier.Magnify(source, lens, out.data(), kFactor, false);
        benchmark::DoNotOptimize(produced);
        benchmark::ClobberMemory();
    }
    // Tests the last result after timing, so a refused or clipped picture is reported as an error
    // instead of appearing as a very fast run.
    if (produced != kLens + kLens * 65536) state.SkipWithError("unexpected picture size");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kLens * kLens);
    LimitSimdLevelForTesting(SimdLevel::Avx2);
}

// Copies 65536 bytes, the size of one lens picture, without any windowing or interpolation.
void MemcpyOutput(benchmark::State& state)
{
    std::vector<unsigned char> from(static_cast<std::size_t>(kLens) * kLens, 1), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kLens * kLens);
}

#ifdef ZYP_HAVE_OPENCV
// outputSide 256: the same picture as ours (the middle of the enlarged lens);
// outputSide 512: the whole lens enlarged.
void OpenCV(benchmark::State& state, int outputSide)
{
    cv::setNumThreads(1);
    const cv::Mat image(kSide, kSide, CV_16UC1, const_cast<std::uint16_t*>(Image().data()));
    // An output of 256 needs a 128-pixel region and starts at column 1124 - 64 = 1060, row 1084 -
    // 64 = 1020. An output of 512 needs the full 256 and starts at 996, 956.
    const int regionSide = static_cast<int>(outputSide / kFactor);
    const int x = kSide / 2 + 100 - regionSide / 2;
    const int y = kSide / 2 + 60 - regionSide / 2;
    // A view into the large image without a copy, so its rows are still a full image width apart
    // in memory.
    const cv::Mat region = image(cv::Rect(x, y, regionSide, regionSide));
    cv::Mat windowed(regionSide, regionSide, CV_8UC1);
    cv::Mat out(outputSide, outputSide, CV_8UC1);
    for (auto _ : state) {
        // Windowing comes before enlarging, so interpolation works on 8-bit values. The scale maps
        // 0 to 0 and 4095 to 255.
        region.convertTo(windowed, CV_8U, 255.0 / 4095.0, 0.0);
        cv::resize(windowed, out, cv::Size(outputSide, outputSide), 0, 0, cv::INTER_LINEAR);
        benchmark::ClobberMemory();
    }
    // Counts output bytes, so the 512 row is credited with four times as many per iteration as the
    // 256 row.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * outputSide * outputSide);
}
#endif

}  // namespace

BENCHMARK_CAPTURE(Ours, avx2, SimdLevel::Avx2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Ours, sse2, SimdLevel::Sse2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Ours, scalar, SimdLevel::Scalar)->Unit(benchmark::kMicrosecond);
#ifdef ZYP_HAVE_OPENCV
BENCHMARK_CAPTURE(OpenCV, same_picture_256, 256)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(OpenCV, whole_lens_512, 512)->Unit(benchmark::kMicrosecond);
#endif
BENCHMARK(MemcpyOutput)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
