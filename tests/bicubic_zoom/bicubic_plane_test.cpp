/*
 * Checks the bicubic plane resampler in two ways: against values worked out by hand for borders,
 * limits and exact copies, and by requiring the fast form to equal the plain one byte for byte.
 * The tests build a geometry, mostly through Whole, and pass it to Resample, which prepares the
 * work and runs one form between guarded buffers. The hand-worked tests repeat at each available
 * SIMD level, so a failure names the level in its trace.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "operations/bicubic_zoom/bicubic_plane.h"
#include "support/guarded_buffer.h"
#include "support/simd_levels.h"

namespace {

using namespace ZYP_image;
using zyp_test::AvailableSimdLevels;
using zyp_test::GuardedBuffer;
using zyp_test::RandomBytes;
using zyp_test::SimdLevelName;

// Geometry for the entire zoomed image, sizes rounded to nearest: 101 columns at 0.5 give 50.5, so
// 51. The offsets keep their defaults.
TgbBicubicPlaneGeometry Whole(std::int32_t width, std::int32_t height, double fx, double fy)
{
    TgbBicubicPlaneGeometry g;
    g.width = width;
    g.height = height;
    g.factorX = fx;
    g.factorY = fy;
    g.producedWidth = static_cast<std::int32_t>(width * fx + 0.5);
    g.producedHeight = static_cast<std::int32_t>(height * fy + 0.5);
    return g;
}

// Runs the plain form (Scalar) or the fast one at the given level.
std::vector<unsigned char> Resample(const TgbBicubicPlaneGeometry& g, const std::vector<unsigned char>& source,
                                    SimdLevel level)
{
    TgbBicubicPlaneWork work;
    EXPECT_TRUE(work.Prepare(g));
    GuardedBuffer in(source);
    // Sized to exactly the produced bytes, so a vector store that runs past the last column of the
    // last row lands in the guard and fails the check below.
    GuardedBuffer out(static_cast<std::size_t>(g.producedWidth) * g.producedHeight);
    if (level == SimdLevel::Scalar)
        ResamplePlanePlain(work, in.data(), out.data());
    else
        ResamplePlaneFast(work, in.data(), out.data(), level);
    EXPECT_TRUE(out.GuardsIntact());
    return out.Contents();
}

// The expected value is 100 times the weights of the taps inside the plane, over 128, rounded
// down. At fraction 1/2 the weights are -8, 72, 72, -8. Losing the first leaves 136, so 13600 /
// 128 gives 106; losing the last two leaves 64, which gives 50.
struct FlatCase {
    const char* name;
    double factor;
    std::int32_t row, column;  // produced position
    int expected;
};

// A flat plane of 100, 32 x 32, whole image produced. Taps outside count as 0
// and their weights are not handed to the others.
const FlatCase kFlat[] = {
    {"interior, factor 2", 2.0, 10, 21, 100},
    {"column 1: tap at -1 outside", 2.0, 0, 1, 106},
    {"last column: two taps outside", 2.0, 0, 63, 50},
    {"row 1: row -1 outside", 2.0, 1, 0, 106},
    {"last row", 2.0, 63, 0, 50},
    {"corner in both directions", 2.0, 1, 1, 112},
    {"fraction 0.1 sums to 127", 10.0, 0, 11, 99},
    {"fraction 3/16 sums to 129, column alone", 16.0, 0, 19, 100},
};

TEST(BicubicPlane, FlatPlaneBorders)
{
    const std::vector<unsigned char> flat(32 * 32, 100);
    for (const SimdLevel level : AvailableSimdLevels()) {
        for (const auto& c : kFlat) {
            SCOPED_TRACE(SimdLevelName(level) + " " + c.name);
            // One factor serves both axes, so a case isolates one axis by using row 0 or column 0
            // on the other, where the fraction is 0 and a single tap weighs 128.
            const TgbBicubicPlaneGeometry g = Whole(32, 32, c.factor, c.factor);
            const std::vector<unsigned char> out = Resample(g, flat, level);
            // In the corner case both axes lose their first tap: 136 * 136 * 100 >> 14 = 112.
            // Rounding after each axis would be a different calculation, so the expected value is
            // taken from the combined total.
            EXPECT_EQ(out[static_cast<std::size_t>(c.row) * g.producedWidth + c.column], c.expected);
        }
    }
}

TEST(BicubicPlane, TotalsAreLimitedToAByte)
{
    // Vertical stripes, so every row is alike and row fraction 0 weighs one row.
    // Produced column 3 has t = 1 and fraction 1/2: taps on source columns 0..3.
    struct Case {
        const char* name;
        unsigned char columns[4];
        int expected;
    };
    const Case cases[] = {
        {"above 255 x 16384", {0, 255, 255, 0}, 255},   // 144 * 255 * 128 >> 14 = 286
        {"negative total", {255, 0, 0, 255}, 0},          // -16 * 255 * 128 < 0
        {"small positive total", {0, 0, 1, 0}, 0},        // 72 * 128 >> 14 = 0
    };
    for (const SimdLevel level : AvailableSimdLevels()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(SimdLevelName(level) + " " + c.name);
            std::vector<unsigned char> source(8 * 8, 0);
            // Columns 4 to 7 stay 0; the taps of the tested column do not reach them.
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 4; ++x) source[y * 8 + x] = c.columns[x];
            const TgbBicubicPlaneGeometry g = Whole(8, 8, 2.0, 2.0);
            // Produced row 4 lies on source row 2 with fraction 0, so the row weight is 128; the
            // produced plane is 16 wide, and column 3 is the one with all four taps inside.
            EXPECT_EQ(Resample(g, source, level)[4 * 16 + 3], c.expected);
        }
    }
}

TEST(BicubicPlane, HalfFactorCopiesEverySecondSample)
{
    const std::vector<unsigned char> source = RandomBytes(64 * 48, 7);
    for (const SimdLevel level : AvailableSimdLevels()) {
        SCOPED_TRACE(SimdLevelName(level));
        const TgbBicubicPlaneGeometry g = Whole(64, 48, 0.5, 0.5);
        const std::vector<unsigned char> out = Resample(g, source, level);
        // Position j / 0.5 is the whole number 2j, so the fraction is 0 and only the sample itself
        // has weight. Produced row 1, column 3 must equal source row 2, column 6.
        for (int r = 0; r < g.producedHeight; ++r)
            for (int j = 0; j < g.producedWidth; ++j)
                ASSERT_EQ(out[r * g.producedWidth + j], source[(2 * r) * 64 + 2 * j]) << r << "," << j;
    }
}

TEST(BicubicPlane, FractionZeroReproducesTheSample)
{
    // Factor 1 on both axes through the resampler: every weight group is 0, 128, 0, 0.
    const std::vector<unsigned char> source = RandomBytes(20 * 20, 8);
    for (const SimdLevel level : AvailableSimdLevels()) {
        SCOPED_TRACE(SimdLevelName(level));
        // Edge samples must match too: the taps that fall outside have weight 0, and 128 * 128 >>
        // 14 leaves the sample unchanged.
        EXPECT_EQ(Resample(Whole(20, 20, 1.0, 1.0), source, level), source);
    }
}

// The offsets and produced sizes are in zoomed pixels and select a part of the zoomed image. An
// entry must stay within it, as in 83 + 45 = 128 for 64 columns at factor 2.
struct FastCase {
    const char* name;
    std::int32_t width, height;
    double fx, fy;
    std::int32_t offsetX, offsetY;
    std::int32_t producedWidth, producedHeight;
};

// Geometries that put produced columns and rows into every run: leading
// (t = 0), interior, trailing (t >= width - 2); rows u = 0, height - 2,
// height - 1; widths that leave every remainder of the SIMD groups.
const FastCase kFast[] = {
    {"enlarge 2, whole", 37, 29, 2.0, 2.0, 0, 0, 74, 58},
    {"enlarge 3", 23, 19, 3.0, 3.0, 0, 0, 69, 57},
    {"shrink 0.5", 101, 77, 0.5, 0.5, 0, 0, 51, 39},
    {"shrink 0.3", 200, 180, 0.3, 0.3, 0, 0, 60, 54},
    {"uneven 1.7 x 0.8", 41, 50, 1.7, 0.8, 0, 0, 70, 40},
    {"factor 10", 5, 4, 10.0, 10.0, 0, 0, 50, 40},
    {"clipped, offsets inside", 64, 64, 2.5, 2.5, 37, 51, 33, 17},
    {"clipped at far edge", 64, 64, 2.0, 2.0, 128 - 45, 128 - 19, 45, 19},
    {"one column", 1, 30, 16.0, 1.5, 0, 0, 16, 45},
    {"two columns", 2, 30, 9.0, 0.9, 0, 0, 18, 27},
    {"three columns", 3, 25, 7.0, 2.0, 0, 0, 21, 50},
    {"four columns", 4, 25, 5.0, 2.0, 0, 0, 20, 50},
    {"one row", 40, 1, 1.3, 17.0, 0, 0, 52, 17},
    {"two rows", 40, 2, 0.6, 9.0, 0, 0, 24, 18},
    {"huge factor", 3, 3, 1e6, 1e6, 1500000, 2999980, 16, 20},
    {"tiny factor", 4000, 300, 0.004, 0.06, 0, 0, 16, 18},
};

TEST(BicubicPlane, FastEqualsPlain)
{
    unsigned seed = 100;
    for (const auto& c : kFast) {
        TgbBicubicPlaneGeometry g;
        g.width = c.width;
        g.height = c.height;
        g.factorX = c.fx;
        g.factorY = c.fy;
        g.offsetX = c.offsetX;
        g.offsetY = c.offsetY;
        g.producedWidth = c.producedWidth;
        g.producedHeight = c.producedHeight;
        for (int extra = 0; extra < 17; ++extra) {
            // Widen the produced part one column at a time where the zoomed image allows.
            TgbBicubicPlaneGeometry wider = g;
            const std::int64_t zoomedWidth = static_cast<std::int64_t>(c.width * c.fx + 0.5);
            // Entries that already reach the right edge run only with extra 0. The one with offset
            // 37 and width 33 has 160 zoomed columns, so it runs all 17 widths, 33 to 49.
            if (c.offsetX + c.producedWidth + extra > zoomedWidth) break;
            wider.producedWidth += extra;
            const std::vector<unsigned char> source =
                RandomBytes(static_cast<std::size_t>(c.width) * c.height, seed++);
            // The plain result is computed once per width and is the reference for the other
            // levels; Scalar is skipped below because it would be compared with itself.
            const std::vector<unsigned char> plain = Resample(wider, source, SimdLevel::Scalar);
            for (const SimdLevel level : AvailableSimdLevels()) {
                if (level == SimdLevel::Scalar) continue;
                SCOPED_TRACE(std::string(c.name) + " +" + std::to_string(extra) + " " + SimdLevelName(level));
                ASSERT_EQ(Resample(wider, source, level), plain);
            }
        }
    }
}

TEST(BicubicPlane, FastPathHoldsForEveryFraction)
{
    // The fast path keeps sums in a biased 16-bit form; it must be usable for
    // any factor, not silently left for the plain one.
    for (double factor : {0.3, 0.77, 1.01, 1.5, 2.0, 3.0, 7.3, 16.0, 128.0, 1000.3}) {
        TgbBicubicPlaneGeometry g;
        g.width = 4000;
        g.height = 16;
        g.factorX = factor;
        g.factorY = 1.0;
        // The cap keeps large factors quick: factor 0.3 produces 1200 columns, while 16 would give
        // 64000 and stops at 20000. Factor 1 on the rows leaves only the column fractions to vary.
        g.producedWidth = static_cast<std::int32_t>(std::min(4000.0 * factor, 20000.0));
        g.producedHeight = 16;
        TgbBicubicPlaneWork work;
        ASSERT_TRUE(work.Prepare(g));
        // Asked after Prepare, which receives the geometry. Comparing pixels would not reveal a
        // silent fallback, since both forms give the same bytes.
        EXPECT_TRUE(work.SumsFitBiased()) << factor;
    }
}

}  // namespace
