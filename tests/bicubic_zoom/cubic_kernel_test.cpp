/*
 * Checks the cubic weights given to four neighbouring samples, first for chosen fractions, then
 * the raw kernel, then whole positions. The weights are integers scaled so that 128 stands for
 * 1.0, and the tests pin their exact values, including what truncation loses.
 */
#include <gtest/gtest.h>

#include "operations/bicubic_zoom/cubic_kernel.h"

namespace {

using namespace ZYP_image;

// The sum is stored apart because truncation can move it off 128: for 1/10 it is -5 + 124 + 8 + 0
// = 127.
struct WeightCase {
    const char* name;
    double fraction;
    std::int16_t w[4];
    int sum;
};

// Truncated, uncorrected weights: most groups sum to 128, some to 127 or 129.
const WeightCase kWeights[] = {
    {"0", 0.0, {0, 128, 0, 0}, 128},
    {"1/4", 0.25, {-9, 111, 29, -3}, 128},
    {"1/2", 0.5, {-8, 72, 72, -8}, 128},
    {"3/4", 0.75, {-3, 29, 111, -9}, 128},
    {"1/10", 0.1, {-5, 124, 8, 0}, 127},
    {"3/16", 3.0 / 16.0, {-7, 118, 19, -1}, 129},
    {"1/3", 1.0 / 3.0, {-9, 99, 42, -4}, 128},
    {"2/3", 2.0 / 3.0, {-4, 42, 99, -9}, 128},
};

TEST(CubicKernel, ReferenceWeights)
{
    for (const auto& c : kWeights) {
        SCOPED_TRACE(c.name);
        std::int16_t w[4];
        CubicTapWeights(c.fraction, w);
        EXPECT_EQ(w[0], c.w[0]);
        EXPECT_EQ(w[1], c.w[1]);
        EXPECT_EQ(w[2], c.w[2]);
        EXPECT_EQ(w[3], c.w[3]);
        EXPECT_EQ(w[0] + w[1] + w[2] + w[3], c.sum);
    }
}

TEST(CubicKernel, PiecesMeetAndVanish)
{
    EXPECT_EQ(CubicKernel(0.0), 1.0);
    EXPECT_EQ(CubicKernel(1.0), 0.0);
    EXPECT_EQ(CubicKernel(-1.0), 0.0);
    EXPECT_EQ(CubicKernel(2.0), 0.0);
    EXPECT_EQ(CubicKernel(-2.5), 0.0);
    EXPECT_EQ(CubicKernel(0.5), CubicKernel(-0.5));
}

TEST(CubicKernel, PositionsDivideTheZoomedCoordinate)
{
    // Factor 2 from column 0: indices 0, 0, 1, 1, ... with fractions 0 and 1/2.
    for (int j = 0; j < 8; ++j) {
        // At j = 3 the position is 3 / 2 = 1.5, so the index is 1 and the fraction 1/2 gives
        // weight 72.
        const TgbCubicTaps taps = CubicTapsAt(j, 2.0);
        EXPECT_EQ(taps.index, j / 2);
        EXPECT_EQ(taps.weights[1], j % 2 == 0 ? 128 : 72);
    }
    // Factor 3: fractions 0, 1/3, 2/3.
    EXPECT_EQ(CubicTapsAt(4, 3.0).weights[1], 99);
    // 5 / 3 is 1 and 2/3, hence index 1 and the 42 from the 2/3 row.
    EXPECT_EQ(CubicTapsAt(5, 3.0).weights[1], 42);
    EXPECT_EQ(CubicTapsAt(5, 3.0).index, 1);
}

}  // namespace
