// Bilinear zoom against OpenCV's bilinear resize to the same size, both on one
// thread, on the sizes a display typically asks for.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "operations/zoom/zoom.h"
#include "random_image.h"

#ifdef ZYP_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace ZYP_image;

template <int Format>
void RunZoom(benchmark::State& state, int side, double factor)
{
    const int pb = Format == 2 ? 3 : 1;
    const auto source = RandomImage(static_cast<std::size_t>(side) * side * pb);
    TgbZoom<Format> zoom;
    const int zoomed = static_cast<int>(side * factor + 0.5);
    // A display rectangle that shows the whole zoomed image.
    zoom.Initialize(0, 0, zoomed, zoomed, side, side);
    const std::int32_t size = zoom.GetBufferSize(factor);
    if (size <= 0) {
        state.SkipWithError("geometry failed");
        return;
    }
    std::vector<unsigned char> destination(static_cast<std::size_t>(size));
    for (auto _ : state) {
        benchmark::DoNotOptimize(zoom.Zoom(source.data(), destination.data(), factor));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
}

void BM_Zoom8bit(benchmark::State& state, int side, double factor) { RunZoom<0>(state, side, factor); }
void BM_Zoom24bit(benchmark::State& state, int side, double factor) { RunZoom<2>(state, side, factor); }

#ifdef ZYP_HAVE_OPENCV
void BM_OpenCV(benchmark::State& state, int side, double factor, int channels)
{
    cv::setNumThreads(1);
    const auto bytes = RandomImage(static_cast<std::size_t>(side) * side * channels);
    const cv::Mat source(side, side, CV_8UC(channels), const_cast<unsigned char*>(bytes.data()));
    const int zoomed = static_cast<int>(side * factor + 0.5);
    cv::Mat destination(zoomed, zoomed, CV_8UC(channels));
    for (auto _ : state) {
        cv::resize(source, destination, cv::Size(zoomed, zoomed), 0, 0, cv::INTER_LINEAR);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * zoomed * zoomed * channels);
}
#endif

}  // namespace

// Each of our rows is followed by OpenCV's on the same work, so both see the
// same load of the machine.
BENCHMARK_CAPTURE(BM_Zoom8bit, 8bit_512_x2, 512, 2.0)->Unit(benchmark::kMicrosecond);
#ifdef ZYP_HAVE_OPENCV
BENCHMARK_CAPTURE(BM_OpenCV, 8bit_512_x2, 512, 2.0, 1)->Unit(benchmark::kMicrosecond);
#endif
BENCHMARK_CAPTURE(BM_Zoom8bit, 8bit_2048_x0_5, 2048, 0.5)->Unit(benchmark::kMicrosecond);
#ifdef ZYP_HAVE_OPENCV
BENCHMARK_CAPTURE(BM_OpenCV, 8bit_2048_x0_5, 2048, 0.5, 1)->Unit(benchmark::kMicrosecond);
#endif
BENCHMARK_CAPTURE(BM_Zoom24bit, 24bit_512_x2, 512, 2.0)->Unit(benchmark::kMicrosecond);
#ifdef ZYP_HAVE_OPENCV
BENCHMARK_CAPTURE(BM_OpenCV, 24bit_512_x2, 512, 2.0, 3)->Unit(benchmark::kMicrosecond);
#endif

BENCHMARK_MAIN();
