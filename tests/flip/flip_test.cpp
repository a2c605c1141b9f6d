// Both flips for all four formats, through the operation classes, at every
// instruction-set level, against plain expectations written from the layouts.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "operations/flip/flip_horizontal.h"
#include "operations/flip/flip_vertical.h"
#include "support/guarded_buffer.h"
#include "support/simd_levels.h"

namespace {

using namespace ZYP_image;
using zyp_test::GuardedBuffer;
using zyp_test::RandomBytes;

// Chooses the mirror axis in two places that must agree: MakeFlip builds the operation under test
// with it, and Expected works out the answer byte by byte without calling that operation.
enum class Direction { Vertical, Horizontal };

// The format is a template argument, so each run-time value needs its own case. Any value outside
// 0 to 2 yields format 3, so callers keep to 0 through 3. The returned operation still needs
// Initialize before Flip will work.
std::unique_ptr<iFLIP_MIRROR_OPERATION> MakeFlip(Direction direction, int format)
{
    if (direction == Direction::Vertical) {
        switch (format) {
        case 0: return std::make_unique<TgbFlipVertical<0>>();
        case 1: return std::make_unique<TgbFlipVertical<1>>();
        case 2: return std::make_unique<TgbFlipVertical<2>>();
        default: return std::make_unique<TgbFlipVertical<3>>();
        }
    }
    switch (format) {
    case 0: return std::make_unique<TgbFlipHorizontal<0>>();
    case 1: return std::make_unique<TgbFlipHorizontal<1>>();
    case 2: return std::make_unique<TgbFlipHorizontal<2>>();
    default: return std::make_unique<TgbFlipHorizontal<3>>();
    }
}

// Rows carry no padding: 17x16 takes 272 bytes in formats 0 and 1, and 816 in formats 2 and 3.
// Negative sizes must not get here, since the casts would turn them into huge counts.
std::size_t ImageBytes(int format, int height, int width)
{
    const std::size_t pixels = static_cast<std::size_t>(height) * static_cast<std::size_t>(width);
    return format >= 2 ? 3 * pixels : pixels;
}

// Byte (plane, row, column, sample) of an image: 24bit interleaves the three
// samples, 8bitThreeChannels stores three planes one after another.
std::size_t Offset(int format, int height, int width, int row, int column, int sample)
{
    const std::size_t w = static_cast<std::size_t>(width);
    // At width 16, row 1, column 2, sample 1 this gives (16 + 2) * 3 + 1 = 55.
    if (format == 2) return (static_cast<std::size_t>(row) * w + column) * 3 + sample;
    // The same sample in a 16x16 image lies one whole plane further on: 256 + 16 + 2 = 274.
    if (format == 3) return static_cast<std::size_t>(sample) * w * height + static_cast<std::size_t>(row) * w + column;
    return static_cast<std::size_t>(row) * w + column;
}

// Fills a separate output by asking, for each destination byte, where it came from, so no source
// byte is overwritten before it is read. The sample index is never mirrored: a pixel moves but
// keeps its channel order.
std::vector<unsigned char> Expected(Direction direction, int format, int height, int width,
                                    const std::vector<unsigned char>& image)
{
    std::vector<unsigned char> out(image.size());
    const int samples = format >= 2 ? 3 : 1;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            for (int s = 0; s < samples; ++s) {
                // With height 17, row 0 comes from row 16 and the middle row 8 from itself.
                const int fromRow = direction == Direction::Vertical ? height - 1 - r : r;
                const int fromColumn = direction == Direction::Horizontal ? width - 1 - c : c;
                out[Offset(format, height, width, r, c, s)] = image[Offset(format, height, width, fromRow, fromColumn, s)];
            }
    return out;
}

class FlipAtLevel : public ::testing::TestWithParam<SimdLevel> {
protected:
    // As a fixture member this is constructed before the test body and destroyed after it, so
    // every flip in the body is made and run within its lifetime.
    zyp_test::ScopedSimdLevel level{GetParam()};
};

TEST_P(FlipAtLevel, MirrorsEveryFormatAndWidthRemainder)
{
    std::vector<int> widths;
    // 57 consecutive widths cover every remainder modulo 16 and modulo 32; the larger ones add
    // both sides of 96 and 128.
    for (int w = 16; w <= 72; ++w) widths.push_back(w);
    for (int w : {95, 96, 97, 127, 128, 129, 333}) widths.push_back(w);
    const int heights[] = {16, 17, 18, 33};
    for (Direction direction : {Direction::Vertical, Direction::Horizontal})
        for (int format = 0; format < 4; ++format)
            for (int height : heights)
                for (int width : widths) {
                    SCOPED_TRACE(::testing::Message() << (direction == Direction::Vertical ? "vertical" : "horizontal")
                                                      << " format " << format << " " << height << "x" << width);
                    const auto original = RandomBytes(ImageBytes(format, height, width),
                                                      static_cast<unsigned>(height * 1000 + width));
                    GuardedBuffer image(original);
                    auto flip = MakeFlip(direction, format);
                    flip->Initialize(height, width);
                    // The flip works in place and hands back its second argument; a nonzero value
                    // tells success from the 0 of a refusal.
                    ASSERT_EQ(flip->Flip(image.data(), 4242), 4242);
                    ASSERT_EQ(image.Contents(), Expected(direction, format, height, width, original));
                    ASSERT_TRUE(image.GuardsIntact());
                    // Mirroring twice restores the image, and this also shows that one Initialize
                    // serves several calls.
                    ASSERT_EQ(flip->Flip(image.data(), 1), 1);
                    ASSERT_EQ(image.Contents(), original);
                    ASSERT_STREQ(flip->GetErrorText(), "");
                }
}

INSTANTIATE_TEST_SUITE_P(Levels, FlipAtLevel, ::testing::ValuesIn(zyp_test::AvailableSimdLevels()),
                         [](const auto& info) { return zyp_test::SimdLevelName(info.param); });

TEST(Flip, SizeRuleRefusesBelowSixteenAndLeavesBufferAlone)
{
    // Both dimensions must reach 16; one short side is enough for refusal.
    const struct {
        int height;
        int width;
        bool flips;
    } cases[] = {
        {16, 16, true}, {20, 30, true}, {15, 16, false}, {16, 15, false},
        {15, 15, false}, {0, 0, false}, {-16, 16, false}, {16, -20, false},
    };
    for (Direction direction : {Direction::Vertical, Direction::Horizontal})
        for (int format = 0; format < 4; ++format)
            for (const auto& c : cases) {
                SCOPED_TRACE(::testing::Message() << "format " << format << " " << c.height << "x" << c.width);
                // Only the buffer size is clamped, so -16x16 gets a 1x16 image while Initialize
                // still receives -16.
                const int h = c.height > 0 ? c.height : 1;
                const int w = c.width > 0 ? c.width : 1;
                const auto original = RandomBytes(ImageBytes(format, h, w), 99);
                GuardedBuffer image(original);
                auto flip = MakeFlip(direction, format);
                flip->Initialize(c.height, c.width);
                const std::int32_t result = flip->Flip(image.data(), 7);
                EXPECT_EQ(result, c.flips ? 7 : 0);
                if (c.flips)
                    EXPECT_EQ(image.Contents(), Expected(direction, format, h, w, original));
                else
                    EXPECT_EQ(image.Contents(), original);
                EXPECT_TRUE(image.GuardsIntact());
                // Refusal sets no error text, so the returned 0 is its only sign.
                EXPECT_STREQ(flip->GetErrorText(), "");
            }
}

TEST(Flip, BeforeInitializeNothingIsTouched)
{
    for (Direction direction : {Direction::Vertical, Direction::Horizontal})
        for (int format = 0; format < 4; ++format) {
            auto flip = MakeFlip(direction, format);
            EXPECT_STREQ(flip->GetErrorText(), "");
            // With no payload bytes, even a one-byte write at the start would fall outside the
            // contents.
            GuardedBuffer image(0);
            EXPECT_EQ(flip->Flip(image.data(), 5), 0);
            EXPECT_TRUE(image.GuardsIntact());
        }
}

TEST(Flip, ResultIsTheGivenValueUnchanged)
{
    // The extremes would expose any narrowing or arithmetic on the value. The 0 entry alone cannot
    // tell success from refusal.
    for (std::int32_t value : {0, 1, -1, INT32_MIN, INT32_MAX}) {
        auto flip = MakeFlip(Direction::Horizontal, 0);
        flip->Initialize(16, 16);
        std::vector<unsigned char> image(256);
        EXPECT_EQ(flip->Flip(image.data(), value), value);
    }
}

}  // namespace
