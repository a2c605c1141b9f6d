// Bicubic zoom against OpenCV's cubic resize to the same size, both on one
// thread. Each of our rows is followed by OpenCV's on the same work, so both
// see the same load of the machine.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "operations/bicubic_zoom/bicubic_zoom.h"
#include "random_image.h"

#ifdef ZYP_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace ZYP_image;

// Times one format, size and instruction-set level. Setup stays outside the timed loop, so only
// the zoom itself is measured.
template <int Format>
void RunBicubic(benchmark::State& state, int side, double factor, SimdLevel level)
{
    // The limit outlives this function, so each way out below has to put it back or the next
    // benchmark would run at the wrong level.
    LimitSimdLevelForTesting(level);
    // Three bytes per pixel for the two three-channel formats, otherwise one. That is right for
    // the instantiated formats 0 and 2; the 16-bit format would need two.
    const int pb = Format == 2 || Format == 3 ? 3 : 1;
    const auto source = RandomImage(static_cast<std::size_t>(side) * side * pb);
    TgbBicubicZoom<Format> zoom;
    // Same rounding as the OpenCV counterpart, so both produce equal sizes: 512 * 2.0 + 0.5
    // truncates to 1024.
    const int zoomed = static_cast<int>(side * factor + 0.5);
    // A display rectangle that shows the whole zoomed image.
    zoom.Initialize(0, 0, zoomed, zoomed, side, side);
    const std::int32_t size = zoom.GetBufferSize(factor);
    if (size <= 0) {
        state.SkipWithError("geometry failed");
        LimitSimdLevelForTesting(SimdLevel::Avx2);
        return;
    }
    std::vector<unsigned char> destination(static_cast<std::size_t>(size));
    for (auto _ : state) {
        // Keeps the returned value in use, while ClobberMemory makes the written pixels count as
        // observed; otherwise the optimizer could drop work.
        benchmark::DoNotOptimize(zoom.Zoom(source.data(), destination.data(), factor));
        benchmark::ClobberMemory();
    }
    // Throughput counts destination bytes, not source bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
    LimitSimdLevelForTesting(SimdLevel::Avx2);
}

void BM_Bicubic8bit(benchmark::State& state, int side, double factor, SimdLevel level)
{
    RunBicubic<0>(state, side, factor, level);
}
void BM_Bicubic24bit(benchmark::State& state, int side, double factor, SimdLevel level)
{
    RunBicubic<2>(state, side, factor, level);
}

#ifdef ZYP_HAVE_OPENCV
void BM_OpenCV(benchmark::State& state, int side, double factor, int channels)
{
    cv::setNumThreads(1);
    const auto bytes = RandomImage(static_cast<std::size_t>(side) * side * channels);
    // The matrix only wraps the vector's memory, so bytes must outlive it. The const_cast is
    // needed because the constructor takes a mutable pointer; resize only reads its source.
    const cv::Mat source(side, side, CV_8UC(channels), const_cast<unsigned char*>(bytes.data()));
    const int zoomed = static_cast<int>(side * factor + 0.5);
    // Allocated beforehand with the final size and type, so resize reuses it and no allocation is
    // timed.
    cv::Mat destination(zoomed, zoomed, CV_8UC(channels));
    for (auto _ : state) {
        // The scale arguments are zero because OpenCV derives them from the explicit size.
        cv::resize(source, destination, cv::Size(zoomed, zoomed), 0, 0, cv::INTER_CUBIC);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * zoomed * zoomed * channels);
}
#endif

}  // namespace

BENCHMARK_CAPTURE(BM_Bicubic8bit, 8bit_512_x2, 512, 2.0, SimdLevel::Avx2)->Unit(benchmark::kMicrosecond);
#ifdef ZYP_HAVE_OPENCV
BENCHMARK_CAPTURE(BM_OpenCV, 8bit_512_x2, 512, 2.0, 1)->Unit(benchmark::kMicrosecond);
#endif
BENCHMARK_CAPTURE(BM_Bicubic24bit, 24bit_512_x2, 512, 2.0, SimdLevel::Avx2)->Unit(benchmark::kMicrosecond);
#ifdef ZYP_HAVE_OPENCV
BENCHMARK_CAPTURE(BM_OpenCV, 24bit_512_x2, 512, 2.0, 3)->Unit(benchmark::kMicrosecond);
#endif
// The same work on the lower instruction-set levels, for comparison.
BENCHMARK_CAPTURE(BM_Bicubic8bit, 8bit_512_x2_sse2, 512, 2.0, SimdLevel::Sse2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Bicubic8bit, 8bit_512_x2_plain, 512, 2.0, SimdLevel::Scalar)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Bicubic24bit, 24bit_512_x2_sse2, 512, 2.0, SimdLevel::Sse2)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
