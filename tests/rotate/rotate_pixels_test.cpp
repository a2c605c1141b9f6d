// Pixels of every turn for all four formats at every instruction-set level,
// against the mapping written out pixel by pixel.
#include <gtest/gtest.h>

#include "rotate/make_rotate.h"
#include "support/guarded_buffer.h"
#include "support/simd_levels.h"

namespace {

using namespace ZYP_image;
using zyp_test::GuardedBuffer;
using zyp_test::MakeRotate;
using zyp_test::RandomBytes;

// Source pixel (row, column) that destination pixel (r, c) shows, for a W x H source.
void SourceOf(double angle, int W, int H, int r, int c, int* row, int* column)
{
    // Angles are compared exactly, and any value other than 90, 180 and 270 falls through to the
    // plain copy. With W = 3 and H = 2, a turn by 90 makes destination (0, 0) show source row 2 -
    // 1 - 0 = 1, column 0: the last row's first pixel comes first.
    if (angle == 90.0) {
        *row = H - 1 - c;
        *column = r;
    } else if (angle == 270.0) {
        *row = c;
        *column = W - 1 - r;
    } else if (angle == 180.0) {
        *row = H - 1 - r;
        *column = W - 1 - c;
    } else {
        *row = r;
        *column = c;
    }
}

std::vector<unsigned char> Expected(int format, int W, int H, double angle, const std::vector<unsigned char>& source)
{
    const bool quarter = angle == 90.0 || angle == 270.0;
    const int outW = quarter ? H : W;
    const int outH = quarter ? W : H;
    // A turn keeps the pixel count, so one plane size serves for both the source and the output
    // offsets.
    const std::size_t plane = static_cast<std::size_t>(W) * H;
    std::vector<unsigned char> out(format >= 2 ? 3 * plane : plane);
    for (int r = 0; r < outH; ++r)
        for (int c = 0; c < outW; ++c) {
            int i, j;
            SourceOf(angle, W, H, r, c, &i, &j);
            // Destination rows are outW pixels apart and source rows W apart; the two differ after
            // a quarter turn of a non-square image.
            const std::size_t to = static_cast<std::size_t>(r) * outW + c;
            const std::size_t from = static_cast<std::size_t>(i) * W + j;
            if (format == 2) {
                // The three bytes of a pixel move together and keep their order.
                for (int s = 0; s < 3; ++s) out[3 * to + s] = source[3 * from + s];
            } else if (format == 3) {
                // Each plane is turned on its own and stays in its place in the buffer.
                for (int k = 0; k < 3; ++k) out[k * plane + to] = source[k * plane + from];
            } else {
                out[to] = source[from];
            }
        }
    return out;
}

class RotateAtLevel : public ::testing::TestWithParam<SimdLevel> {
protected:
    // As a fixture member it is constructed before the test body creates a rotate object and
    // destroyed after the body ends.
    zyp_test::ScopedSimdLevel level{GetParam()};
};

TEST_P(RotateAtLevel, KnownPixelsOfBothQuarterTurns)
{
    std::vector<unsigned char> source(256);
    for (int k = 0; k < 256; ++k) source[k] = static_cast<unsigned char>(k);  // (i, j) = 16 i + j
    // Literal values that do not go through SourceOf, so a mistake in that mapping cannot hide
    // here. At 90, destination (0, 0) shows source (15, 0), which holds 16 * 15 + 0 = 240.
    const struct {
        double angle;
        int row, column;
        int value;
    } cases[] = {
        {90.0, 0, 15, 0}, {90.0, 0, 0, 240}, {90.0, 15, 15, 15},
        {270.0, 15, 0, 0}, {270.0, 0, 0, 15}, {270.0, 0, 15, 255},
    };
    for (const auto& c : cases) {
        auto rotate = MakeRotate(0);
        rotate->Initialize(0, 0, 16, 16, 16, 16);
        std::vector<unsigned char> destination(static_cast<std::size_t>(rotate->GetBufferSize(c.angle)));
        ASSERT_EQ(rotate->Rotate(source.data(), destination.data(), c.angle), 256);
        EXPECT_EQ(destination[c.row * 16 + c.column], c.value) << c.angle << " (" << c.row << ", " << c.column << ")";
    }
}

TEST_P(RotateAtLevel, EveryFormatAngleAndSizeRemainder)
{
    // Remainders of the 8-, 16- and 32-pixel blocks and tiles, and several tiles.
    const int sizes[] = {16, 17, 19, 20, 24, 31, 32, 33, 40, 47, 63, 64, 65, 97, 130};
    for (int format = 0; format < 4; ++format)
        for (double angle : {0.0, 90.0, 180.0, 270.0})
            for (int W : sizes)
                for (int H : sizes) {
                    SCOPED_TRACE(::testing::Message() << "format " << format << " angle " << angle << " " << W << "x" << H);
                    // Exactly sized, so a sanitizer sees any read past the source.
                    const auto source = RandomBytes(static_cast<std::size_t>(W) * H * (format >= 2 ? 3 : 1),
                                                    static_cast<unsigned>(W * 1000 + H + format));
                    auto rotate = MakeRotate(format);
                    // The rectangle starts away from the origin to show that its position does not
                    // shift which pixels are read.
                    rotate->Initialize(10, 20, 10 + W, 20 + H, H, W);
                    const std::int32_t bufferSize = rotate->GetBufferSize(angle);
                    // Must stop here on failure: -1 converted to size_t below would ask for an
                    // enormous buffer.
                    ASSERT_GT(bufferSize, 0);
                    GuardedBuffer destination(static_cast<std::size_t>(bufferSize));
                    const auto expected = Expected(format, W, H, angle, source);
                    // The result counts image bytes only, so it can be smaller than the buffer.
                    // For 17 x 17 with one byte per pixel it is 289, while the buffer holds 17 *
                    // 20 = 340.
                    ASSERT_EQ(rotate->Rotate(source.data(), destination.data(), angle),
                              static_cast<std::int32_t>(expected.size()));
                    ASSERT_TRUE(destination.GuardsIntact());
                    const auto produced = destination.Contents();
                    // Compares only the bytes of the image; what the rounded-up rows after it hold
                    // is left open.
                    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), produced.begin()));
                    ASSERT_STREQ(rotate->GetErrorText(), "");
                }
}

INSTANTIATE_TEST_SUITE_P(Levels, RotateAtLevel, ::testing::ValuesIn(zyp_test::AvailableSimdLevels()),
                         [](const auto& info) { return zyp_test::SimdLevelName(info.param); });

}  // namespace
