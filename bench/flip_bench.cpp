// In-place flips against OpenCV's flip on the same buffer and a plain copy of
// the same bytes, single-threaded.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "operations/flip/flip_horizontal.h"
#include "operations/flip/flip_vertical.h"
#include "random_image.h"

#if defined(ZYP_HAVE_OPENCV)
#include <opencv2/core.hpp>
#endif

namespace {

// Every iteration flips the result of the one before, so the image alternates between two states.
// That needs no reset inside the timed loop, because the amount of work does not depend on the
// content.
template <typename Flip>
void Ours(benchmark::State& state, int side, int bytesPerPixel)
{
    // The cast comes first so that the whole product is computed in size_t: 2048 * 2048 * 1 =
    // 4194304 bytes.
    const std::size_t bytes = static_cast<std::size_t>(side) * side * bytesPerPixel;
    auto image = RandomImage(bytes, 1);
    Flip flip;
    flip.Initialize(side, side);
    for (auto _ : state) {
        benchmark::DoNotOptimize(flip.Flip(image.data(), 1));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

// A baseline that reads and writes each byte once, with the same size and seed as the flips.
void Memcpy(benchmark::State& state, int side, int bytesPerPixel)
{
    const std::size_t bytes = static_cast<std::size_t>(side) * side * bytesPerPixel;
    auto from = RandomImage(bytes, 1);
    std::vector<unsigned char> to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

#if defined(ZYP_HAVE_OPENCV)
// OpenCV in place as ours runs, and into a second image, its usual form.
void OpenCv(benchmark::State& state, int side, int bytesPerPixel, int flipCode, bool inPlace)
{
    cv::setNumThreads(1);
    // A matrix that allocates its own pixels is continuous, which is what lets the single memcpy
    // below fill all rows at once.
    cv::Mat image(side, side, bytesPerPixel == 3 ? CV_8UC3 : CV_8UC1);
    const auto bytes = RandomImage(image.total() * image.elemSize(), 1);
    std::memcpy(image.data, bytes.data(), bytes.size());
    // Cloned in both modes, so it already has the size and type flip needs and the loop never
    // allocates.
    cv::Mat other = image.clone();
    // Bound once before timing. In place, source and destination are the same matrix; otherwise
    // image stays unchanged and other is overwritten each time.
    cv::Mat& destination = inPlace ? image : other;
    for (auto _ : state) {
        cv::flip(image, destination, flipCode);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
#endif

}  // namespace

// Registration must come before RunSpecifiedBenchmarks, which runs only what is registered by
// then. The arguments after each function are passed on to it following the state.
int main(int argc, char** argv)
{
    using namespace ZYP_image;
    benchmark::RegisterBenchmark("FlipVertical8bit2048/ours", Ours<TgbFlipVertical<kFormat8bit>>, 2048, 1);
#if defined(ZYP_HAVE_OPENCV)
    // Flip code 0 turns the image about its horizontal axis, exchanging rows from top to bottom.
    benchmark::RegisterBenchmark("FlipVertical8bit2048/opencv_in_place", OpenCv, 2048, 1, 0, true);
    benchmark::RegisterBenchmark("FlipVertical8bit2048/opencv_to_copy", OpenCv, 2048, 1, 0, false);
#endif
    benchmark::RegisterBenchmark("FlipVertical8bit2048/memcpy", Memcpy, 2048, 1);

    benchmark::RegisterBenchmark("FlipHorizontal8bit2048/ours", Ours<TgbFlipHorizontal<kFormat8bit>>, 2048, 1);
#if defined(ZYP_HAVE_OPENCV)
    // Flip code 1 turns the image about its vertical axis, exchanging pixels within each row.
    benchmark::RegisterBenchmark("FlipHorizontal8bit2048/opencv_in_place", OpenCv, 2048, 1, 1, true);
    benchmark::RegisterBenchmark("FlipHorizontal8bit2048/opencv_to_copy", OpenCv, 2048, 1, 1, false);
#endif
    benchmark::RegisterBenchmark("FlipHorizontal8bit2048/memcpy", Memcpy, 2048, 1);

    // Three-byte pixels must keep their channel order when mirrored. At side 1024 the buffer holds
    // 1024 * 1024 * 3 = 3145728 bytes.
    benchmark::RegisterBenchmark("FlipHorizontal24bit1024/ours", Ours<TgbFlipHorizontal<kFormat24bit>>, 1024, 3);
#if defined(ZYP_HAVE_OPENCV)
    benchmark::RegisterBenchmark("FlipHorizontal24bit1024/opencv_in_place", OpenCv, 1024, 3, 1, true);
    benchmark::RegisterBenchmark("FlipHorizontal24bit1024/opencv_to_copy", OpenCv, 1024, 3, 1, false);
#endif
    benchmark::RegisterBenchmark("FlipHorizontal24bit1024/memcpy", Memcpy, 1024, 3);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
