// Quarter turns against OpenCV's rotate (single-threaded) on the same image and
// a plain copy of the same bytes. Each OpenCV row is first checked to produce
// exactly our result, so both sides do the same work.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "operations/rotate/rotate.h"
#include "random_image.h"

#if defined(ZYP_HAVE_OPENCV)
#include <opencv2/core.hpp>
#endif

namespace {

using namespace ZYP_image;

// Produces the reference picture for the check against OpenCV; it is not timed itself.
template <int Format>
std::vector<unsigned char> OurTurn(const std::vector<unsigned char>& source, int side, double angle)
{
    TgbRotate<Format> rotate;
    rotate.Initialize(0, 0, side, side, side, side);
    std::vector<unsigned char> destination(static_cast<std::size_t>(rotate.GetBufferSize(angle)));
    rotate.Rotate(source.data(), destination.data(), angle);
    // A quarter turn of a square image has as many pixels as its source. Cutting the buffer to
    // that length limits the later comparison to picture bytes.
    destination.resize(source.size());
    return destination;
}

// The destination is sized once for this angle and reused, so the loop times only the turn. Source
// and destination are separate, and every iteration does the same work.
template <int Format>
void Ours(benchmark::State& state, int side, double angle)
{
    const int bytesPerPixel = Format == kFormat24bit ? 3 : 1;
    const auto source = RandomImage(static_cast<std::size_t>(side) * side * bytesPerPixel, 2);
    TgbRotate<Format> rotate;
    rotate.Initialize(0, 0, side, side, side, side);
    std::vector<unsigned char> destination(static_cast<std::size_t>(rotate.GetBufferSize(angle)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(rotate.Rotate(source.data(), destination.data(), angle));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(source.size()));
}

// Not a template, unlike the other rows, so the pixel size arrives as an argument. The seed and
// byte count match those of the turns.
void Memcpy(benchmark::State& state, int side, int bytesPerPixel)
{
    const std::size_t bytes = static_cast<std::size_t>(side) * side * bytesPerPixel;
    const auto from = RandomImage(bytes, 2);
    std::vector<unsigned char> to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

#if defined(ZYP_HAVE_OPENCV)
// With rows taken top-down in memory, turn A (90) is OpenCV's clockwise turn and
// turn B (270) its counter-clockwise one.
template <int Format>
void OpenCv(benchmark::State& state, int side, double angle)
{
    cv::setNumThreads(1);
    const int type = Format == kFormat24bit ? CV_8UC3 : CV_8UC1;
    const auto bytes = RandomImage(static_cast<std::size_t>(side) * side * (Format == kFormat24bit ? 3 : 1), 2);
    cv::Mat source(side, side, type);
    // Copied rather than wrapped, so bytes stays available as input for our own turn in the check
    // below.
    std::memcpy(source.data, bytes.data(), bytes.size());
    cv::Mat destination;
    // Only 90 is told apart; any other angle would be taken as the counter-clockwise turn. The
    // registered angles are 90 and 270.
    const int code = angle == 90.0 ? cv::ROTATE_90_CLOCKWISE : cv::ROTATE_90_COUNTERCLOCKWISE;
    // This untimed turn serves the check and also allocates destination, which the loop then
    // reuses.
    cv::rotate(source, destination, code);
    const auto ours = OurTurn<Format>(bytes, side, angle);
    // Continuity is tested first because memcmp runs straight across row ends; gaps between rows
    // would make the comparison meaningless.
    if (!destination.isContinuous() || std::memcmp(destination.data, ours.data(), ours.size()) != 0) {
        state.SkipWithError("OpenCV's turn differs from ours");
        // Leaves before the timed loop, so a differing result is reported as an error and gets no
        // timing.
        return;
    }
    for (auto _ : state) {
        cv::rotate(source, destination, code);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
#endif

// Registers the rows of one comparison under a common prefix, for example Rotate90_8bit2048/ours,
// so a name filter can select the whole group.
template <int Format>
void AddRows(const char* name, int side, double angle)
{
    const int bytesPerPixel = Format == kFormat24bit ? 3 : 1;
    const std::string base(name);
    benchmark::RegisterBenchmark((base + "/ours").c_str(), Ours<Format>, side, angle);
#if defined(ZYP_HAVE_OPENCV)
    benchmark::RegisterBenchmark((base + "/opencv").c_str(), OpenCv<Format>, side, angle);
#endif
    benchmark::RegisterBenchmark((base + "/memcpy").c_str(), Memcpy, side, bytesPerPixel);
}

}  // namespace

// The rows are added at run time, so this program needs its own main. Initialize takes the
// library's flags out of argv before the run.
int main(int argc, char** argv)
{
    AddRows<kFormat8bit>("Rotate90_8bit2048", 2048, 90.0);
    AddRows<kFormat8bit>("Rotate270_8bit2048", 2048, 270.0);
    // The smaller side keeps the three-byte image near the 8-bit one in size: 3145728 bytes
    // against 4194304.
    AddRows<kFormat24bit>("Rotate90_24bit1024", 1024, 90.0);
    AddRows<kFormat24bit>("Rotate270_24bit1024", 1024, 270.0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
