// Window level against OpenCV on the same data, one thread: 16-bit samples to
// display bytes against convertTo with the same line, 8-bit samples against a
// 256-entry cv::LUT, and a memcpy of the output bytes as the floor.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "operations/window_level/window_level.h"
#include "platform/cpu_features.h"

#ifdef ZYP_HAVE_OPENCV
#include <opencv2/core.hpp>
#endif

namespace {

using namespace ZYP_image;

// Times window levelling of a 2048 x 2048 image held in memory, once per SIMD level for our code,
// beside OpenCV equivalents and a plain copy. Words and Bytes supply the shared input, which the
// benchmarks only read, and each benchmark writes to an output buffer of its own. The SIMD limit
// is global state: Ours16 and Ours8 set it before their loop and raise it again after, so the rows
// that set no limit are not slowed. Rates count output bytes, one per sample, which makes rows
// with 16-bit and 8-bit input comparable.
constexpr int kSide = 2048;
constexpr std::size_t kSamples = static_cast<std::size_t>(kSide) * kSide;

// 12-bit samples in 16-bit words, as a typical stored image holds them.
const std::vector<std::uint16_t>& Words()
{
    // Built on the first call and kept until the program ends, so callers may hold pointers into
    // it. The fixed seed gives the same samples in each run of the program.
    static const std::vector<std::uint16_t> words = [] {
        std::mt19937 rng(7);
        std::vector<std::uint16_t> v(kSamples);
        // The mask keeps the low 12 bits, so values run from 0 to 4095 and fill the window used
        // below exactly.
        for (auto& w : v) w = static_cast<std::uint16_t>(rng() & 0x0FFF);
        return v;
    }();
    return words;
}

// Uses the whole 8-bit range, so samples fall below, inside and above the window from 25 to 174.
const std::vector<unsigned char>& Bytes()
{
    static const std::vector<unsigned char> bytes = [] {
        std::mt19937 rng(8);
        std::vector<unsigned char> v(kSamples);
        for (auto& b : v) b = static_cast<unsigned char>(rng());
        return v;
    }();
    return bytes;
}

void Ours16(benchmark::State& state, SimdLevel level)
{
    LimitSimdLevelForTesting(level);
    // The call takes raw bytes, while the count passed with them is in 16-bit samples: 4194304
    // samples stand for twice as many bytes.
    const auto* source = reinterpret_cast<const unsigned char*>(Words().data());
    std::vector<unsigned char> out(kSamples);
    TgbWindowLevel<1> window;
    window.Initialize(1, kSide, kSide, 0, 11, 1.0f, 0.0f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(window.ApplyWindow(source, static_cast<std::int32_t>(kSamples), out.data(), 2048, 4096));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSamples));
    // Without this, the limit of the scalar row would still hold in OursAuto16, which sets none.
    LimitSimdLevelForTesting(SimdLevel::Avx2);
}

// Passes no centre or width and otherwise does the work of Ours16, so the gap between the two
// shows what the automatic window costs.
void OursAuto16(benchmark::State& state)
{
    const auto* source = reinterpret_cast<const unsigned char*>(Words().data());
    std::vector<unsigned char> out(kSamples);
    TgbWindowLevel<1> window;
    window.Initialize(1, kSide, kSide, 0, 11, 1.0f, 0.0f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(window.ApplyAutoWindow(source, static_cast<std::int32_t>(kSamples), out.data()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSamples));
}

void Ours8(benchmark::State& state, SimdLevel level)
{
    LimitSimdLevelForTesting(level);
    std::vector<unsigned char> out(kSamples);
    TgbWindowLevel<0> window;
    window.Initialize(1, kSide, kSide, 0, 7, 1.0f, 0.0f);
    for (auto _ : state) {
        // The 8-bit input has one byte per sample, so here the sample count is the byte count as
        // well.
        benchmark::DoNotOptimize(window.ApplyWindow(Bytes().data(), static_cast<std::int32_t>(kSamples), out.data(), 100, 150));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSamples));
    LimitSimdLevelForTesting(SimdLevel::Avx2);
}

// Copies from the 8-bit input, so it reads half as many bytes as the 16-bit rows do while writing
// the same number.
void MemcpyOutput(benchmark::State& state)
{
    std::vector<unsigned char> out(kSamples);
    for (auto _ : state) {
        std::memcpy(out.data(), Bytes().data(), kSamples);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSamples));
}

#ifdef ZYP_HAVE_OPENCV
void OpenCV16(benchmark::State& state)
{
    cv::setNumThreads(1);
    // cv::Mat has no constructor for const data, hence the cast; the matrix is const and only
    // read, which keeps the shared samples unchanged for later rows.
    const cv::Mat source(kSide, kSide, CV_16UC1, const_cast<std::uint16_t*>(Words().data()));
    // Allocated once, in the size and type convertTo produces, so the loop reuses the same memory.
    cv::Mat out(kSide, kSide, CV_8UC1);
    // The same window: bounds 0..4095, so 255 / 4095 per step from 0.
    const double alpha = 255.0 / 4095.0;
    for (auto _ : state) {
        source.convertTo(out, CV_8U, alpha, 0.0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSamples));
}

void OpenCV8(benchmark::State& state)
{
    cv::setNumThreads(1);
    const cv::Mat source(kSide, kSide, CV_8UC1, const_cast<unsigned char*>(Bytes().data()));
    cv::Mat out(kSide, kSide, CV_8UC1);
    // The same window as ours: bounds 25..174.
    cv::Mat table(1, 256, CV_8UC1);
    for (int x = 0; x < 256; ++x) {
        // Sample 26 gives 255 / 149 = 1. Sample 200 gives 175 * 255 / 149 = 299, which is cut to
        // 255, because the cast to a byte would otherwise wrap it to 43.
        const int d = x > 25 ? x - 25 : 0;
        table.at<unsigned char>(x) = static_cast<unsigned char>(d * 255 / 149 > 255 ? 255 : d * 255 / 149);
    }
    for (auto _ : state) {
        // The table is filled before the loop, so only the lookups are timed.
        cv::LUT(source, table, out);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSamples));
}
#endif

}  // namespace

// Each of our rows is followed by OpenCV's and the memcpy on the same work.
BENCHMARK_CAPTURE(Ours16, avx2, SimdLevel::Avx2)->Unit(benchmark::kMicrosecond);
// The middle argument only names the row, Ours16/sse2; the level after it is what reaches the
// function.
BENCHMARK_CAPTURE(Ours16, sse2, SimdLevel::Sse2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Ours16, scalar, SimdLevel::Scalar)->Unit(benchmark::kMicrosecond);
#ifdef ZYP_HAVE_OPENCV
BENCHMARK(OpenCV16)->Unit(benchmark::kMicrosecond);
#endif
BENCHMARK(OursAuto16)->Unit(benchmark::kMicrosecond);
BENCHMARK(MemcpyOutput)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Ours8, avx2, SimdLevel::Avx2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Ours8, sse2, SimdLevel::Sse2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Ours8, scalar, SimdLevel::Scalar)->Unit(benchmark::kMicrosecond);
#ifdef ZYP_HAVE_OPENCV
BENCHMARK(OpenCV8)->Unit(benchmark::kMicrosecond);
#endif

BENCHMARK_MAIN();
