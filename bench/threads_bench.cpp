// Our calls at 1, 2, 4 and 8 threads and at our default thread count, beside
// OpenCV doing the same work on one thread and at its default thread count: the
// sizes of the single-threaded benchmarks and 2048 x 2048 and 4096 x 4096
// images. Rows are named
//   <operation>/<size>/ours_threads:<n>, .../ours_default, .../opencv_threads:1
//   and .../opencv_default;
// each row counts the threads it was allowed. ours_default against
// opencv_default is what a user gets from either without setting anything.
// The machine may be shared: run with repetitions and read the medians.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "operations/bicubic_zoom/bicubic_zoom.h"
#include "operations/flip/flip_horizontal.h"
#include "operations/flip/flip_vertical.h"
#include "operations/magnifier/magnifier.h"
#include "operations/rotate/rotate.h"
#include "operations/window_level/window_level.h"
#include "operations/zoom/zoom.h"
#include "platform/worker_pool.h"
#include "random_image.h"

#ifdef ZYP_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace ZYP_image;

// Prepares a list of image jobs up front, each with its input, its buffers and a closure for our
// call, plus one for the matching OpenCV call where OpenCV is built in. The builder functions do
// the set-up, so the closures hold little beyond the work to be timed. main registers each job
// under several thread limits; RunOurs and RunOpenCv set the limit, run the closure in the timed
// loop, report output bytes and put the default back. The registrations keep pointers to the jobs,
// so the list must neither grow nor go away before the benchmarks have run.
constexpr std::int32_t kOurThreads[] = {1, 2, 4, 8};

// One piece of work, ours and OpenCV's: set up once, then run repeatedly.
struct Work {
    Work(const char* workName, std::vector<unsigned char> sourceBytes)
        : name(workName), source(std::move(sourceBytes))
    {
    }
    std::string name;
    // Counts what is produced, not what is read: the 16-bit window job counts one byte per sample
    // though it reads two.
    std::int64_t bytes = 0;  // output bytes of one run
    // The closures hold raw pointers into source and destination, so neither may be resized once a
    // closure exists, and a copied Work would still run on the buffers of the one it was copied
    // from.
    std::vector<unsigned char> source;
    // Stays empty for the flips, which write back into source. The OpenCV closures of the other
    // jobs write to cv::Mat outputs of their own.
    std::vector<unsigned char> destination;
    std::function<void()> ours;
#ifdef ZYP_HAVE_OPENCV
    std::function<void()> opencv;
#endif
};

// n little-endian 16-bit samples of 12 significant bits.
std::vector<unsigned char> TwelveBitSamples(std::size_t n)
{
    // The odd byte of each pair is the high one, so masking it leaves 0 to 4095: the bytes 0x34
    // 0xAB become 0x0B34, which is 2868.
    std::vector<unsigned char> bytes = RandomImage(2 * n);
    for (std::size_t k = 0; k < n; ++k) bytes[2 * k + 1] &= 0x0F;
    return bytes;
}

// pixelBytes must match the pixel format chosen by Zoom's template argument. interpolation is the
// code cv::resize takes, 1 for INTER_LINEAR and 2 for INTER_CUBIC, and only the OpenCV closure
// uses it.
template <typename Zoom>
Work ZoomWork(const char* name, int side, double factor, int pixelBytes, int interpolation)
{
    Work w(name, RandomImage(static_cast<std::size_t>(side) * side * pixelBytes));
    auto zoom = std::make_shared<Zoom>();
    // Adding 0.5 before the cast rounds to the nearest pixel. The same side goes to our display
    // rectangle and to cv::resize, so both produce the whole zoomed image.
    const int zoomed = static_cast<int>(side * factor + 0.5);
    zoom->Initialize(0, 0, zoomed, zoomed, side, side);
    // Asked for after Initialize, which supplies the image size that the factor applies to.
    w.bytes = zoom->GetBufferSize(factor);
    w.destination.resize(static_cast<std::size_t>(w.bytes));
    // The object is held by shared_ptr because std::function needs a copyable closure; the closure
    // also keeps it alive after this function returns.
    w.ours = [zoom, factor, src = w.source.data(), dst = w.destination.data()] {
        benchmark::DoNotOptimize(zoom->Zoom(src, dst, factor));
    };
#ifdef ZYP_HAVE_OPENCV
    const int type = pixelBytes == 3 ? CV_8UC3 : CV_8UC1;
    // The matrix is only a header over w.source, so both sides read the same pixels. The output
    // matrix already has its final size and type, which spares cv::resize an allocation in the
    // timed loop.
    auto in = std::make_shared<cv::Mat>(side, side, type, w.source.data());
    auto out = std::make_shared<cv::Mat>(zoomed, zoomed, type);
    w.opencv = [in, out, zoomed, interpolation] {
        cv::resize(*in, *out, cv::Size(zoomed, zoomed), 0, 0, interpolation);
    };
#else
    (void)interpolation;
#endif
    // A moved vector keeps its heap block, so the pointers in the closures still hold after the
    // return.
    return w;
}

template <typename Rotate>
Work RotateWork(const char* name, int side, int pixelBytes, double angle = 90.0)
{
    Work w(name, RandomImage(static_cast<std::size_t>(side) * side * pixelBytes));
    auto rotate = std::make_shared<Rotate>();
    rotate->Initialize(0, 0, side, side, side, side);
    // The image is square, so a quarter turn yields as many pixel bytes as it reads. The
    // destination is sized separately, by what our class asks for at this angle.
    w.bytes = static_cast<std::int64_t>(side) * side * pixelBytes;
    w.destination.resize(static_cast<std::size_t>(rotate->GetBufferSize(angle)));
    w.ours = [rotate, angle, src = w.source.data(), dst = w.destination.data()] {
        benchmark::DoNotOptimize(rotate->Rotate(src, dst, angle));
    };
#ifdef ZYP_HAVE_OPENCV
    const int type = pixelBytes == 3 ? CV_8UC3 : CV_8UC1;
    auto in = std::make_shared<cv::Mat>(side, side, type, w.source.data());
    auto out = std::make_shared<cv::Mat>(side, side, type);
    // With rows taken top-down in memory, our 90 is OpenCV's clockwise turn.
    const int code = angle == 90.0 ? cv::ROTATE_90_CLOCKWISE : cv::ROTATE_90_COUNTERCLOCKWISE;
    // The choice above knows two cases only: 90 turns clockwise and any other angle
    // counterclockwise, so pass just 90 or 270.
    w.opencv = [in, out, code] { cv::rotate(*in, *out, code); };
#endif
    return w;
}

// 12-bit samples windowed over their whole range, against a scaled conversion;
// bytes through a window, against a table lookup.
Work Window16Work(const char* name, int side)
{
    const std::size_t n = static_cast<std::size_t>(side) * side;
    Work w(name, TwelveBitSamples(n));
    w.destination.resize(n);
    w.bytes = static_cast<std::int64_t>(n);
    auto level = std::make_shared<TgbWindowLevel<1>>();
    level->Initialize(1, side, side, 0, 11, 1.0f, 0.0f);
    w.ours = [level, n, src = w.source.data(), dst = w.destination.data()] {
        // Centre 2048 and width 4096 give the bounds 2047.5 - 2047.5 = 0 and 2047.5 + 2047.5 =
        // 4095, the full 12-bit range. The count is in samples, not bytes.
        benchmark::DoNotOptimize(level->ApplyWindow(src, static_cast<std::int32_t>(n), dst, 2048.0, 4096.0));
    };
#ifdef ZYP_HAVE_OPENCV
    auto in = std::make_shared<cv::Mat>(side, side, CV_16UC1, w.source.data());
    auto out = std::make_shared<cv::Mat>(side, side, CV_8UC1);
    // The factor maps 0 to 0 and 4095 to 255; 2048 gives 127.53, which convertTo rounds to 128.
    w.opencv = [in, out] { in->convertTo(*out, CV_8U, 255.0 / 4095.0, 0.0); };
#endif
    return w;
}

Work Window8Work(const char* name, int side)
{
    const std::size_t n = static_cast<std::size_t>(side) * side;
    Work w(name, RandomImage(n));
    w.destination.resize(n);
    w.bytes = static_cast<std::int64_t>(n);
    auto level = std::make_shared<TgbWindowLevel<0>>();
    level->Initialize(1, side, side, 0, 7, 1.0f, 0.0f);
    w.ours = [level, n, src = w.source.data(), dst = w.destination.data()] {
        benchmark::DoNotOptimize(level->ApplyWindow(src, static_cast<std::int32_t>(n), dst, 100.0, 150.0));
    };
#ifdef ZYP_HAVE_OPENCV
    auto in = std::make_shared<cv::Mat>(side, side, CV_8UC1, w.source.data());
    auto out = std::make_shared<cv::Mat>(side, side, CV_8UC1);
    auto table = std::make_shared<cv::Mat>(1, 256, CV_8UC1);
    for (int x = 0; x < 256; ++x) {
        // Centre 100 and width 150 give the bounds 99.5 - 74.5 = 25 and 99.5 + 74.5 = 174, hence
        // the offset 25 and the span 149. Sample 100 gives 75 * 255 / 149 = 128 in integer
        // division; samples up to 25 give 0 and those from 174 on give 255.
        const int d = x > 25 ? x - 25 : 0;
        table->at<unsigned char>(x) = static_cast<unsigned char>(d * 255 / 149 > 255 ? 255 : d * 255 / 149);
    }
    w.opencv = [in, out, table] { cv::LUT(*in, *table, *out); };
#endif
    return w;
}

// In place, as ours works; OpenCV in place too.
template <typename Flip>
Work FlipWork(const char* name, int side, int flipCode, int pixelBytes = 1)
{
    Work w(name, RandomImage(static_cast<std::size_t>(side) * side * pixelBytes));
    w.bytes = static_cast<std::int64_t>(side) * side * pixelBytes;
    auto flip = std::make_shared<Flip>();
    flip->Initialize(side, side);
    // Each run turns the result of the run before, so the pixels alternate between two states
    // while the amount of work stays the same.
    w.ours = [flip, buffer = w.source.data()] { benchmark::DoNotOptimize(flip->Flip(buffer, 1)); };
#ifdef ZYP_HAVE_OPENCV
    // Wraps the buffer our closure flips too. flipCode must describe the same flip as the class: 0
    // reverses the order of the rows, 1 the order of the columns.
    auto image = std::make_shared<cv::Mat>(side, side, pixelBytes == 3 ? CV_8UC3 : CV_8UC1, w.source.data());
    w.opencv = [image, flipCode] { cv::flip(*image, *image, flipCode); };
#else
    (void)flipCode;
#endif
    return w;
}

// A lens of a 12-bit image windowed and enlarged by 2; OpenCV windows the
// region of the produced picture and resizes it.
Work MagnifierWork(const char* name, int side, int lensSide)
{
    const std::size_t n = static_cast<std::size_t>(side) * side;
    Work w(name, TwelveBitSamples(n));
    w.destination.resize(static_cast<std::size_t>(lensSide) * lensSide);
    w.bytes = static_cast<std::int64_t>(lensSide) * lensSide;
    auto magnifier = std::make_shared<TgbMagnifier<1>>();
    magnifier->Initialize(1, side, side, 11, 0, 1.0, 1.0, 2048.0, 4096.0, 1.0f, 0.0f);
    // With lensSide 256 this is left -28, top -188, right 228, bottom 68: a 256 x 256 square
    // centred on (100, -60).
    const RECT lens{-lensSide / 2 + 100, -lensSide / 2 - 60, lensSide / 2 + 100, lensSide / 2 - 60};
    w.ours = [magnifier, lens, src = w.source.data(), dst = w.destination.data()] {
        benchmark::DoNotOptimize(magnifier->Magnify(src, lens, dst, 2.0, false));
    };
#ifdef ZYP_HAVE_OPENCV
    auto image = std::make_shared<cv::Mat>(side, side, CV_16UC1, w.source.data());
    // At an enlargement of 2 the lens shows a region of half its side, so 128 source pixels fill
    // 256.
    const int regionSide = lensSide / 2;
    // The lens centre (100, -60) becomes 100 columns right of and 60 rows below the middle of the
    // image, so y changes sign. For side 2048 and lens 256 the region starts at column 1060, row
    // 1020. It must lie inside the image, or taking it throws.
    auto region = std::make_shared<cv::Mat>(
        (*image)(cv::Rect(side / 2 + 100 - regionSide / 2, side / 2 + 60 - regionSide / 2, regionSide, regionSide)));
    auto windowed = std::make_shared<cv::Mat>(regionSide, regionSide, CV_8UC1);
    auto out = std::make_shared<cv::Mat>(lensSide, lensSide, CV_8UC1);
    // Only the region is windowed, and before the resize, so the conversion touches a quarter as
    // many pixels as the lens shows.
    w.opencv = [region, windowed, out, lensSide] {
        region->convertTo(*windowed, CV_8U, 255.0 / 4095.0, 0.0);
        cv::resize(*windowed, *out, cv::Size(lensSide, lensSide), 0, 0, cv::INTER_LINEAR);
    };
#endif
    return w;
}

// threads 0: our default (ZYP_THREADS, else the processors up to the cap).
void RunOurs(benchmark::State& state, const Work* work, std::int32_t threads)
{
    LimitThreadsForTesting(threads);
    // Read back after the limit is set, so the default row shows the real number instead of 0.
    state.counters["threads"] = ThreadLimit();
    for (auto _ : state) {
        work->ours();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * work->bytes);
    // Passing 0 restores the default, so the limit does not outlast this row.
    LimitThreadsForTesting(0);
}

#ifdef ZYP_HAVE_OPENCV
// threads 0: OpenCV's own default (all cores).
void RunOpenCv(benchmark::State& state, const Work* work, int threads)
{
    // Zero cannot be passed on: cv::setNumThreads(0) turns threading off, while a negative number
    // selects OpenCV's default.
    cv::setNumThreads(threads > 0 ? threads : -1);
    state.counters["threads"] = cv::getNumThreads();
    for (auto _ : state) {
        work->opencv();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * work->bytes);
    cv::setNumThreads(-1);
}
#endif

}  // namespace

int main(int argc, char** argv)
{
    // --split_kib=N replaces the least work of a band and --bands_per_thread=N
    // the bands per thread, to measure where splitting pays.
    for (int a = 1; a < argc; ++a) {
        // Both options are read before benchmark::Initialize, which leaves flags it does not know
        // in argv; nothing here rejects them afterwards. --split_kib=64 sets 65536 bytes. The
        // numbers 12 and 19 are the lengths of the two prefixes, and a value that is not a number
        // makes the conversion throw.
        const std::string arg = argv[a];
        if (arg.rfind("--split_kib=", 0) == 0) SetSplitThresholdForTesting(std::stoll(arg.substr(12)) * 1024);
        if (arg.rfind("--bands_per_thread=", 0) == 0) SetBandsPerThreadForTesting(std::stoi(arg.substr(19)));
    }
    std::vector<Work> works;
    // The template argument and the pixel bytes go together: 0 with 1 byte, 2 with 3 bytes.
    works.push_back(ZoomWork<TgbZoom<0>>("zoom_8bit/512_x2", 512, 2.0, 1, 1));
    works.push_back(ZoomWork<TgbZoom<0>>("zoom_8bit/2048_x0.5", 2048, 0.5, 1, 1));
    works.push_back(ZoomWork<TgbZoom<0>>("zoom_8bit/4096_x0.5", 4096, 0.5, 1, 1));
    works.push_back(ZoomWork<TgbZoom<0>>("zoom_8bit/2048_x2", 2048, 2.0, 1, 1));
    works.push_back(ZoomWork<TgbZoom<2>>("zoom_24bit/512_x2", 512, 2.0, 3, 1));
    works.push_back(ZoomWork<TgbZoom<2>>("zoom_24bit/2048_x2", 2048, 2.0, 3, 1));
    works.push_back(ZoomWork<TgbBicubicZoom<0>>("bicubic_8bit/512_x2", 512, 2.0, 1, 2));
    works.push_back(ZoomWork<TgbBicubicZoom<0>>("bicubic_8bit/2048_x2", 2048, 2.0, 1, 2));
    works.push_back(ZoomWork<TgbBicubicZoom<2>>("bicubic_24bit/512_x2", 512, 2.0, 3, 2));
    works.push_back(ZoomWork<TgbBicubicZoom<2>>("bicubic_24bit/2048_x2", 2048, 2.0, 3, 2));
    works.push_back(RotateWork<TgbRotate<0>>("rotate90_8bit/2048", 2048, 1));
    works.push_back(RotateWork<TgbRotate<0>>("rotate90_8bit/4096", 4096, 1));
    works.push_back(RotateWork<TgbRotate<0>>("rotate270_8bit/2048", 2048, 1, 270.0));
    works.push_back(RotateWork<TgbRotate<2>>("rotate90_24bit/1024", 1024, 3));
    works.push_back(RotateWork<TgbRotate<2>>("rotate270_24bit/1024", 1024, 3, 270.0));
    works.push_back(RotateWork<TgbRotate<2>>("rotate90_24bit/2048", 2048, 3));
    works.push_back(RotateWork<TgbRotate<2>>("rotate90_24bit/4096", 4096, 3));
    works.push_back(Window16Work("window_16bit/2048", 2048));
    works.push_back(Window16Work("window_16bit/4096", 4096));
    works.push_back(Window8Work("window_8bit/2048", 2048));
    works.push_back(Window8Work("window_8bit/4096", 4096));
    works.push_back(FlipWork<TgbFlipVertical<0>>("flip_vertical_8bit/2048", 2048, 0));
    works.push_back(FlipWork<TgbFlipVertical<0>>("flip_vertical_8bit/4096", 4096, 0));
    works.push_back(FlipWork<TgbFlipHorizontal<0>>("flip_horizontal_8bit/2048", 2048, 1));
    works.push_back(FlipWork<TgbFlipHorizontal<0>>("flip_horizontal_8bit/4096", 4096, 1));
    works.push_back(FlipWork<TgbFlipHorizontal<2>>("flip_horizontal_24bit/1024", 1024, 1, 3));
    works.push_back(FlipWork<TgbFlipHorizontal<2>>("flip_horizontal_24bit/4096", 4096, 1, 3));
    works.push_back(MagnifierWork("magnifier_16bit/2048_lens256_x2", 2048, 256));
    works.push_back(MagnifierWork("magnifier_16bit/4096_lens2048_x2", 4096, 2048));
    // Registration waits until the list is complete, because growing the vector would move its
    // elements and break the pointers passed on here.
    for (const Work& work : works) {
        for (std::int32_t threads : kOurThreads) {
            // Wall-clock time is used because the CPU time of the calling thread would leave out
            // what the workers do.
            benchmark::RegisterBenchmark((work.name + "/ours_threads:" + std::to_string(threads)).c_str(), RunOurs,
                                         &work, threads)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
        }
        benchmark::RegisterBenchmark((work.name + "/ours_default").c_str(), RunOurs, &work, 0)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
#ifdef ZYP_HAVE_OPENCV
        benchmark::RegisterBenchmark((work.name + "/opencv_threads:1").c_str(), RunOpenCv, &work, 1)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((work.name + "/opencv_default").c_str(), RunOpenCv, &work, 0)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
#endif
    }
    // Registered rows run only in RunSpecifiedBenchmarks, after Initialize has read filters and
    // repetitions from the command line.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Comes after the last row has run and while the buffers in works still exist.
    StopWorkers();
    return 0;
}
