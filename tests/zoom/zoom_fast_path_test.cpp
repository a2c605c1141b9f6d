#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/cpu_features.h"
#include "zoom/zoom_probe.h"

namespace {

using namespace ZYP_image;
using zoom_test::MakeZoom;
using zoom_test::RandomBytes;

struct Scenario {
    int format;
    std::int32_t height, width;
    RECT rect;
    double prepareX, prepareY;  // factors of the geometry call before the zoom
    double fx, fy;
    bool xy;
};

constexpr std::size_t kGuard = 64;
constexpr unsigned char kGuardByte = 0xA5;

// Runs one scenario at one instruction-set level. The source is exactly as large
// as the caller is told, so the sanitizer build catches any read past it.
struct Outcome {
    std::int32_t size = -1;
    std::int32_t written = 0;
    std::vector<unsigned char> destination;
};

Outcome Run(const Scenario& s, const std::vector<unsigned char>& source, SimdLevel level)
{
    LimitSimdLevelForTesting(level);
    auto zoom = MakeZoom(s.format);
    zoom->Initialize(s.rect.left, s.rect.top, s.rect.right, s.rect.bottom, s.height, s.width);
    Outcome out;
    out.size = zoom->GetBufferSizeXY(s.prepareX, s.prepareY);
    if (out.size < 0) return out;
    out.destination.assign(static_cast<std::size_t>(out.size) + kGuard, kGuardByte);
    out.written = s.xy ? zoom->ZoomXY(source.data(), out.destination.data(), s.fx, s.fy)
                       : zoom->Zoom(source.data(), out.destination.data(), s.fx);
    LimitSimdLevelForTesting(SimdLevel::Avx2);
    return out;
}

void CheckAllLevels(const Scenario& s, std::uint32_t seed)
{
    const int pb = s.format >= 2 ? 3 : 1;
    const auto source = RandomBytes(static_cast<std::size_t>(s.height) * s.width * pb, seed);
    const Outcome reference = Run(s, source, SimdLevel::Scalar);
    if (reference.size < 0) return;
    ASSERT_EQ(reference.written, reference.size);
    for (std::size_t k = 0; k < kGuard; ++k) ASSERT_EQ(reference.destination[reference.size + k], kGuardByte);
    for (SimdLevel level : {SimdLevel::Sse2, SimdLevel::Avx2}) {
        if (static_cast<int>(level) > static_cast<int>(DetectedSimdLevel())) continue;
        const Outcome fast = Run(s, source, level);
        ASSERT_EQ(fast.size, reference.size);
        ASSERT_EQ(fast.written, reference.written);
        ASSERT_TRUE(fast.destination == reference.destination) << "level " << static_cast<int>(level);
    }
}

std::string Describe(const Scenario& s)
{
    std::ostringstream o;
    o << "format " << s.format << " source " << s.height << "x" << s.width << " rect (" << s.rect.left << ","
      << s.rect.top << "," << s.rect.right << "," << s.rect.bottom << ") prepared " << s.prepareX << ","
      << s.prepareY << " zoom " << s.fx << "," << s.fy << (s.xy ? " XY" : "");
    return o.str();
}

// Random images, sizes, factors and rectangles (clipped and not), for every
// format: every fast level equals the plain path byte for byte, and nothing is
// written past the reported size.
TEST(ZoomFastPath, EqualsPlainPathOnRandomCases)
{
    std::mt19937 rng(20240601);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int n = 0; n < 1500; ++n) {
        Scenario s{};
        s.format = n % 4;
        s.height = between(0, 9) == 0 ? between(1, 3) : between(2, 90);
        s.width = between(0, 9) == 0 ? between(1, 3) : between(2, 200);
        s.fx = between(0, 3) == 0 ? uniform(0.2, 1.0) : uniform(1.0, 6.0);
        s.fy = between(0, 2) == 0 ? s.fx : uniform(0.3, 5.0);
        if (between(0, 12) == 0) s.fx = s.fy = 1.0;
        s.xy = between(0, 1) == 1;
        if (!s.xy) s.fy = s.fx;
        const int rw = between(0, 3) == 0 ? between(16, 60) : between(60, 700);
        const int rh = between(16, 300);
        const int l = between(-400, 200), t = between(-400, 200);
        s.rect = RECT{l, t, l + rw, t + rh};
        s.prepareX = s.fx;
        s.prepareY = s.fy;
        if (between(0, 7) == 0) {
            // A stored geometry of other factors.
            s.prepareX = uniform(0.3, 5.0);
            s.prepareY = uniform(0.3, 5.0);
        }
        SCOPED_TRACE(Describe(s));
        CheckAllLevels(s, static_cast<std::uint32_t>(n));
        if (HasFatalFailure()) return;
    }
}

// Produced widths of every remainder modulo 32, so each tail length of the wide
// loops runs, on source widths around the load sizes.
TEST(ZoomFastPath, EqualsPlainPathOnEveryRowRemainder)
{
    for (int format = 0; format < 4; ++format) {
        for (int width = 14; width <= 50; ++width) {
            for (double f : {1.37, 2.0, 0.71, 0.5}) {
                Scenario s{format, 21, width, RECT{0, 0, 400, 400}, f, f, f, f, format == 3};
                SCOPED_TRACE(Describe(s));
                CheckAllLevels(s, static_cast<std::uint32_t>(width));
                if (HasFatalFailure()) return;
            }
        }
    }
}

// Shrinks near one half take the path for runs of neighbouring byte pairs;
// wide rows make the runs long, odd widths and offsets break them.
TEST(ZoomFastPath, EqualsPlainPathWhenShrinkingWideRows)
{
    for (int format = 0; format < 4; ++format) {
        for (int width : {256, 301, 515, 1024}) {
            for (double f : {0.5, 0.499, 0.503, 0.25}) {
                for (int left : {0, -37}) {
                    Scenario s{format, 40, width, RECT{left, 0, left + 300, 200}, f, f, f, f, false};
                    SCOPED_TRACE(Describe(s));
                    CheckAllLevels(s, static_cast<std::uint32_t>(width + left));
                    if (HasFatalFailure()) return;
                }
            }
        }
    }
}

// One object used for a sequence of zooms that change the factor, the source,
// the rectangle and the instruction-set level gives what a fresh object gives
// each time: nothing kept from an earlier call may leak into a later one.
TEST(ZoomFastPath, ReusedObjectMatchesFreshObjects)
{
    struct Step {
        std::int32_t height, width;
        RECT rect;
        double prepare;  // factor of the geometry; 0 keeps the stored one
        double factor;
        SimdLevel level;
    };
    const Step steps[] = {
        {30, 64, {0, 0, 200, 200}, 2.0, 2.0, SimdLevel::Avx2},
        {30, 64, {0, 0, 200, 200}, 0.0, 2.0, SimdLevel::Avx2},
        {30, 64, {0, 0, 200, 200}, 0.0, 1.5, SimdLevel::Avx2},  // stored geometry, other step
        {30, 64, {0, 0, 200, 200}, 1.5, 1.5, SimdLevel::Sse2},
        {30, 64, {0, 0, 200, 200}, 0.0, 1.5, SimdLevel::Avx2},
        // Columns changed by a plain-path call, then a fast call on the same columns.
        {30, 64, {0, 0, 200, 200}, 0.0, 2.0, SimdLevel::Scalar},
        {30, 64, {0, 0, 200, 200}, 0.0, 2.0, SimdLevel::Avx2},
        {30, 64, {0, 0, 200, 200}, 0.0, 1.5, SimdLevel::Sse2},
        {30, 64, {0, 0, 200, 200}, 0.0, 2.0, SimdLevel::Scalar},
        {30, 64, {0, 0, 200, 200}, 0.0, 2.0, SimdLevel::Sse2},
        // Same produced columns and step, other source width: the clamped
        // columns beyond the image differ.
        {30, 64, {0, 0, 100, 100}, 2.0, 0.9, SimdLevel::Avx2},
        {30, 60, {0, 0, 100, 100}, 2.0, 0.9, SimdLevel::Avx2},
        {90, 300, {0, 0, 600, 400}, 2.0, 2.0, SimdLevel::Avx2},  // tables grow
        {90, 300, {0, 0, 600, 400}, 0.5, 0.5, SimdLevel::Avx2},
        {90, 300, {-40, 0, 560, 400}, 0.5, 0.5, SimdLevel::Avx2},
        {90, 300, {-40, 0, 560, 400}, 0.0, 0.5, SimdLevel::Scalar},
        {90, 300, {-40, 0, 560, 400}, 0.0, 0.5, SimdLevel::Avx2},
    };
    for (int format = 0; format < 4; ++format) {
        const int pb = format >= 2 ? 3 : 1;
        auto reused = MakeZoom(format);
        double prepared = 0.0;
        for (std::size_t n = 0; n < std::size(steps); ++n) {
            const Step& st = steps[n];
            if (static_cast<int>(st.level) > static_cast<int>(DetectedSimdLevel())) continue;
            SCOPED_TRACE("format " + std::to_string(format) + " step " + std::to_string(n));
            const auto source =
                RandomBytes(static_cast<std::size_t>(st.height) * st.width * pb, static_cast<std::uint32_t>(n));
            if (st.prepare != 0.0) {
                reused->Initialize(st.rect.left, st.rect.top, st.rect.right, st.rect.bottom, st.height, st.width);
                prepared = st.prepare;
            }
            const std::int32_t size = reused->GetBufferSize(prepared);
            ASSERT_GT(size, 0);
            std::vector<unsigned char> got(size);
            LimitSimdLevelForTesting(st.level);
            const std::int32_t written = reused->Zoom(source.data(), got.data(), st.factor);
            LimitSimdLevelForTesting(SimdLevel::Scalar);
            auto fresh = MakeZoom(format);
            fresh->Initialize(st.rect.left, st.rect.top, st.rect.right, st.rect.bottom, st.height, st.width);
            ASSERT_EQ(fresh->GetBufferSize(prepared), size);
            std::vector<unsigned char> expected(size);
            ASSERT_EQ(fresh->Zoom(source.data(), expected.data(), st.factor), written);
            LimitSimdLevelForTesting(SimdLevel::Avx2);
            ASSERT_TRUE(got == expected);
        }
    }
}

// Steps that are infinite, negative or far off map positions beyond the image;
// every level reads only the image and writes only the reported size.
TEST(ZoomFastPath, DegenerateStepsStayInsideTheBuffers)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double factors[] = {inf, -inf, nan, -1.0, 0.0, 1e-300, 1e300, 0.05, 40.0, 1.0};
    for (int format = 0; format < 4; ++format) {
        for (double f : factors) {
            for (bool xy : {false, true}) {
                // 16 produced columns of a 64-wide zoom: producedWidth / factor can be 1.
                Scenario clipped{format, 16, 16, RECT{0, 0, 16, 16}, 4.0, 4.0, f, xy ? 0.5 : f, xy};
                Scenario whole{format, 20, 33, RECT{-50, -50, 200, 200}, 3.0, 2.0, f, xy ? 3.0 : f, xy};
                Scenario tiny{format, 1, 1, RECT{0, 0, 100, 100}, 20.0, 30.0, f, xy ? 7.0 : f, xy};
                for (const Scenario& s : {clipped, whole, tiny}) {
                    SCOPED_TRACE(Describe(s));
                    CheckAllLevels(s, 99);
                    if (HasFatalFailure()) return;
                }
            }
        }
    }
}

}  // namespace
