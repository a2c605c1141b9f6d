// The window-level classes: placement and slide, the signed-range test, the
// automatic window, bulk and tail through the classes, the size checks and the
// sample-count limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "operations/window_level/window_level.h"
#include "support/guarded_buffer.h"
#include "support/simd_levels.h"

namespace {

using namespace ZYP_image;
using zyp_test::GuardedBuffer;
using zyp_test::RandomBytes;

// Checks derivation only: is_base_of_v also holds for private bases. The reference bindings in the
// tests below are what need the bases to be accessible.
static_assert(std::is_base_of_v<TgbWindowCenterWidth8bit, TgbWindowLevel<0>>);
static_assert(std::is_base_of_v<TgbWindowCenterWidth16bit, TgbWindowLevel<1>>);
static_assert(std::is_base_of_v<TgbWindowCenterWidth24bit, TgbWindowLevel<2>>);
static_assert(std::is_base_of_v<TgbWindowCenterWidthThreeChannels, TgbWindowLevel<3>>);
static_assert(std::is_base_of_v<TgbWindowCenterWidthThreeChannels, TgbWindowCenterWidth24bit>);

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The cast wraps modulo 65536, so negative samples become their two's complement pattern: -300
// turns into 0xFED4, stored low byte first as D4 FE. Signed and unsigned cases can thus share this
// helper.
std::vector<unsigned char> Words(const std::vector<int>& samples)
{
    std::vector<unsigned char> bytes;
    for (int s : samples) {
        const auto u = static_cast<std::uint16_t>(s);
        bytes.push_back(static_cast<unsigned char>(u & 0xFF));
        bytes.push_back(static_cast<unsigned char>(u >> 8));
    }
    return bytes;
}

// The using-declaration makes SignedRange public in the probe, so the test can call it directly
// instead of inferring it from mapped pixels.
template <class T>
class SignedRangeProbe : public T {
public:
    using T::SignedRange;
};

// The bounds agree with the placement rule before any Initialize call: low = 128 - 256 / 2 = 0 and
// high = 0 + 256 - 1 = 255.
TEST(WindowLevel, StartsWithTheDefaultWindowAndNoText)
{
    TgbWindowLevel<1> level;
    EXPECT_EQ(level.GetWindowCenter(), 128.0);
    EXPECT_EQ(level.GetWindowWidth(), 256.0);
    EXPECT_EQ(level.GetWindowLow(), 0);
    EXPECT_EQ(level.GetWindowHigh(), 255);
    EXPECT_STREQ(level.GetErrorText(), "");
}

// A single row or column returns false, yet the dimensions are stored and the output size is still
// their product, 5 for 1 x 5. Later tests depend on this: they initialize one-row images, ignore
// the result and still expect the window to be applied.
TEST(WindowLevel, InitializeKeepsTheValuesEvenWhenTooSmall)
{
    struct Case {
        std::int32_t samples, rows, columns;
        bool accepted;
        std::int32_t outputSize;
    };
    const Case cases[] = {
        {1, 2, 2, true, 4}, {3, 2, 5, true, 30}, {1, 1, 5, false, 5}, {1, 5, 1, false, 5}, {3, 0, 9, false, 0},
    };
    for (const auto& c : cases) {
        TgbWindowLevel<0> level;
        EXPECT_EQ(level.Initialize(c.samples, c.rows, c.columns, 0, 7, 1.0f, 0.0f), c.accepted);
        EXPECT_EQ(level.GetOutputSize(), c.outputSize);
    }
}

TEST(WindowLevel, PlacesAndSlidesTheWindow)
{
    struct Case {
        bool words;
        std::int32_t representation;
        float intercept;
        double center, width;
        std::int32_t low, high;
        double storedWidth;
    };
    // Bounds start as low = center - width / 2 and high = low + width - 1. A window wholly outside
    // the sample range slides until it just overlaps the edge: -500/100 starts at -550..-451 and
    // moves up to -98..1, while 300/10 moves down to 254..263. Only the bounds move; the stored
    // center stays as given. For width 1e10 the low bound -5000000000 keeps its low 32 bits,
    // -705032704.
    const Case cases[] = {
        {false, 0, 0.0f, 128, 256, 0, 255, 256},
        {false, 0, 0.0f, 40, 80, 0, 79, 80},
        {false, 0, 0.0f, -500, 100, -98, 1, 100},
        {false, 0, 0.0f, 300, 10, 254, 263, 10},
        // Widths not above 1 become 2.
        {false, 0, 0.0f, 100, 1, 99, 100, 2},
        {false, 0, 0.0f, 100, 0, 99, 100, 2},
        {false, 0, 0.0f, 100, -7, 99, 100, 2},
        {false, 0, 0.0f, 100, kNaN, 99, 100, 2},
        // A width between 1 and 2 leaves high = low.
        {false, 0, 0.0f, 100, 1.5, 99, 99, 1.5},
        // The 8-bit range is signed for the placement when the test says so.
        {false, 1, 0.0f, -500, 100, -226, -127, 100},
        {false, 1, 0.0f, 300, 10, 126, 135, 10},
        {true, 0, 0.0f, 70000, 100, 65534, 65633, 100},
        {true, 1, 0.0f, 40000, 100, 32766, 32865, 100},
        {true, 1, 0.0f, -40000, 100, -32866, -32767, 100},
        {true, 0, -1024.0f, -40000, 100, -32866, -32767, 100},
        {true, 0, 0.0f, -40000, 100, -98, 1, 100},
        // Bounds beyond int64 convert to 0; beyond int32 they keep their low 32 bits.
        {true, 0, 0.0f, 1e300, 10, 0, 9, 10},
        {true, 0, 0.0f, 0, 1e10, -705032704, 705032703, 1e10},
        {true, 0, 0.0f, 1e10, 10, 65534, 65543, 10},
    };
    for (const auto& c : cases) {
        TgbWindowLevel<0> bytes;
        TgbWindowLevel<1> words;
        // The cast gives both branches a common base type; without it the conditional operator
        // would find no conversion between the two window classes.
        TgbWindowCenterWidthBasis& level = c.words ? static_cast<TgbWindowCenterWidthBasis&>(words) : bytes;
        level.Initialize(1, 2, 2, c.representation, c.words ? 15 : 7, 1.0f, c.intercept);
        std::vector<unsigned char> source(8, 0), out(4);
        level.ApplyWindow(source.data(), 4, out.data(), c.center, c.width);
        EXPECT_EQ(level.GetWindowLow(), c.low) << c.center << "/" << c.width;
        EXPECT_EQ(level.GetWindowHigh(), c.high) << c.center << "/" << c.width;
        EXPECT_EQ(level.GetWindowWidth(), c.storedWidth);
        if (!std::isnan(c.center)) {
            EXPECT_EQ(level.GetWindowCenter(), c.center);
        }
    }
}

TEST(WindowLevel, SignedRangeTest)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::int32_t representation, highBit;
        float slope, intercept;
        bool words, expected;
    };
    // The flips come where the smallest real value stops being negative. Signed words: -32768 +
    // 32767 = -1 is true, and with 32768 the sum is 0 and false. Unsigned with high bit 11 and
    // slope -1: -4095 + 4094 = -1 is true, and with 4095 it is 0 and false.
    const Case cases[] = {
        {1, 15, 1.0f, 0.0f, true, true},
        {1, 15, -1.0f, 32767.0f, true, true},
        {1, 15, 1.0f, 32768.0f, true, false},
        {1, 15, nan, -5.0f, true, false},
        {1, 7, 1.0f, 127.0f, false, true},
        {1, 7, 1.0f, 128.0f, false, false},
        {0, 15, 1.0f, -1024.0f, true, true},
        {0, 15, 1.0f, 0.0f, true, false},
        {0, 11, -1.0f, 4095.0f, true, false},
        {0, 11, -1.0f, 4094.0f, true, true},
        {0, 11, nan, -1.0f, true, true},
        {0, 11, nan, 0.0f, true, false},
        // An exponent too large for any number: the product converts to 0.
        {0, INT32_MAX, -1.0f, 0.0f, true, false},
        {0, INT32_MIN, -1.0f, 0.0f, true, false},
        {0, 11, 1.0f, nan, true, false},
    };
    for (const auto& c : cases) {
        SignedRangeProbe<TgbWindowCenterWidth16bit> words;
        SignedRangeProbe<TgbWindowCenterWidth8bit> bytes;
        words.Initialize(1, 2, 2, c.representation, c.highBit, c.slope, c.intercept);
        bytes.Initialize(1, 2, 2, c.representation, c.highBit, c.slope, c.intercept);
        EXPECT_EQ(c.words ? words.SignedRange() : bytes.SignedRange(), c.expected)
            << c.representation << " " << c.highBit << " " << c.slope << " " << c.intercept;
    }
}

TEST(WindowLevel, DefaultWindowMapsEveryByteToItselfAtEveryLevel)
{
    std::vector<unsigned char> source(256 * 3 + 5);
    // Since 7 and 256 share no factor, any 256 consecutive entries hold every byte value once. The
    // 773 bytes leave a tail of 5, and span 255 has factor 64 at shift 6, exactly 1, so bulk and
    // tail both return the input.
    for (std::size_t k = 0; k < source.size(); ++k) source[k] = static_cast<unsigned char>(k * 7);
    for (auto level : zyp_test::AvailableSimdLevels()) {
        // Must be a named object: a temporary would be destroyed at the end of this statement,
        // before the window is applied.
        zyp_test::ScopedSimdLevel limit(level);
        TgbWindowLevel<0> window;
        window.Initialize(1, 1, static_cast<std::int32_t>(source.size()), 0, 7, 1.0f, 0.0f);
        GuardedBuffer out(source.size());
        EXPECT_EQ(window.ApplyWindow(source.data(), static_cast<std::int32_t>(source.size()), out.data(), 128, 256),
                  static_cast<std::int32_t>(source.size()));
        EXPECT_EQ(out.Contents(), source) << zyp_test::SimdLevelName(level);
        EXPECT_TRUE(out.GuardsIntact());
    }
}

TEST(WindowLevel, NarrowWindowsSplitAtTheLowerBound)
{
    // Width 1, 0, negative or NaN: span 1 with low = 99.
    for (double width : {1.0, 0.0, -3.0, kNaN}) {
        TgbWindowLevel<0> bytes;
        bytes.Initialize(1, 1, 11, 0, 7, 1.0f, 0.0f);
        // Eight bulk bytes, then a tail of 99, 100 and 200. The byte factor for span 1 is an exact
        // 255, so unlike the words below, 100 gives 255 in both places.
        const std::vector<unsigned char> b = {0, 98, 99, 100, 101, 255, 99, 100, 99, 100, 200};
        std::vector<unsigned char> out(b.size());
        bytes.ApplyWindow(b.data(), 11, out.data(), 100, width);
        EXPECT_EQ(out, (std::vector<unsigned char>{0, 0, 0, 255, 255, 255, 0, 255, 0, 255, 255}));

        // 16-bit: low + 1 maps to 0 in the bulk (first 4) and to 255 in the tail (last 3).
        TgbWindowLevel<1> words;
        words.Initialize(1, 1, 7, 0, 15, 1.0f, 0.0f);
        // With low = 99, the bulk halves the distances 1, 2, 0 and 3 to 0, 1, 0 and 1, so 100
        // gives 0 while 101 and 102 give 255. In the tail 100 is a full span above low and gives
        // 255. The return value 14 counts source bytes, two per sample.
        const auto w = Words({100, 101, 99, 102, 100, 101, 102});
        std::vector<unsigned char> mapped(7);
        EXPECT_EQ(words.ApplyWindow(w.data(), 7, mapped.data(), 100, width), 14);
        EXPECT_EQ(mapped, (std::vector<unsigned char>{0, 255, 0, 255, 255, 255, 255}));
    }
}

TEST(WindowLevel, NineBytesUseTheFactorForEightAndTheExactValueForTheLast)
{
    TgbWindowLevel<0> level;
    level.Initialize(1, 3, 3, 0, 7, 1.0f, 0.0f);
    const std::vector<unsigned char> source(9, 255);
    std::vector<unsigned char> out(9);
    // Width 257 is needed because the span is high - low, one less than the width. That gives span
    // 256, the smallest whose bulk result, 255 * 127 / 128 = 253, is checked here against the
    // exact 254.
    level.ApplyWindow(source.data(), 9, out.data(), 128.5, 257);  // bounds 0..256
    ASSERT_EQ(level.GetWindowHigh(), 256);
    EXPECT_EQ(out, (std::vector<unsigned char>{253, 253, 253, 253, 253, 253, 253, 253, 254}));
}

// The scanned extremes become the bounds, with high raised to low + 1 when they are equal. Width
// is then high - low + 1 and center low + width / 2: for 10..30 that is 21 and 20.5.
TEST(WindowLevel, AutomaticWindow)
{
    struct Case {
        bool words;
        std::int32_t representation;
        std::vector<int> samples;
        std::int32_t low, high;
        double width, center;
        std::vector<unsigned char> expected;  // empty: not checked
    };
    // In the signed row the span is 400, with factor 10444 at shift 14. Sample -5 lies 295 above
    // low, halved to 147, and 147 * 10444 / 8192 gives 187, where exact division would give 188.
    // The highest sample likewise ends at 254, not 255. The three-sample row is all tail: 10 * 255
    // / 20 = 127.
    const Case cases[] = {
        {false, 0, {77, 77, 77, 77, 77, 77, 77, 77, 77}, 77, 78, 2.0, 78.0, std::vector<unsigned char>(9, 0)},
        {true, 0, {301, 301, 301, 301, 301, 301, 301}, 300, 301, 2.0, 301.0, {0, 0, 0, 0, 255, 255, 255}},
        {true, 0, {3, 4095, 1000, 2000}, 2, 4094, 4093.0, 2048.5, {}},
        {true, 1, {-5, 100, -300, 7}, -300, 100, 401.0, -99.5, {187, 254, 0, 195}},
        {false, 0, {10, 20, 30}, 10, 30, 21.0, 20.5, {0, 127, 255}},
        // Halving makes 65535 come out as 65534.
        {true, 0, {0, 65535}, 0, 65534, 65535.0, 32767.5, {0, 255}},
    };
    for (const auto& c : cases) {
        TgbWindowLevel<0> bytes;
        TgbWindowLevel<1> words;
        TgbWindowCenterWidthBasis& level = c.words ? static_cast<TgbWindowCenterWidthBasis&>(words) : bytes;
        const auto n = static_cast<std::int32_t>(c.samples.size());
        level.Initialize(1, 1, n, c.representation, 15, 1.0f, 0.0f);
        std::vector<unsigned char> source;
        if (c.words) {
            source = Words(c.samples);
        } else {
            for (int s : c.samples) source.push_back(static_cast<unsigned char>(s));
        }
        std::vector<unsigned char> out(c.samples.size());
        EXPECT_EQ(level.ApplyAutoWindow(source.data(), n, out.data()), c.words ? 2 * n : n);
        EXPECT_EQ(level.GetWindowLow(), c.low);
        EXPECT_EQ(level.GetWindowHigh(), c.high);
        EXPECT_EQ(level.GetWindowWidth(), c.width);
        EXPECT_EQ(level.GetWindowCenter(), c.center);
        if (!c.expected.empty()) {
            EXPECT_EQ(out, c.expected) << c.low << ".." << c.high;
        }
    }
}

TEST(WindowLevel, SamplesAreReadSignedWhenRealValuesCanBeNegative)
{
    // 0x8000 is 32768 unsigned and -32768 signed; the window 0..99 tells them apart.
    const auto source = Words({0x8000, 50, 0xFFFF, 0});
    // Only the intercept changes; the representation stays 0. With -1024 the words 0x8000 and
    // 0xFFFF read as -32768 and -1, below the window, and give 0; with 0 they lie above it and
    // give 255.
    for (auto [intercept, expected] : {std::pair{-1024.0f, std::vector<unsigned char>{0, 128, 0, 0}},
                                       std::pair{0.0f, std::vector<unsigned char>{255, 128, 255, 0}}}) {
        TgbWindowLevel<1> level;
        level.Initialize(1, 2, 2, 0, 15, 1.0f, intercept);
        std::vector<unsigned char> out(4);
        level.ApplyWindow(source.data(), 4, out.data(), 50, 100);
        EXPECT_EQ(out, expected) << intercept;
    }
}

TEST(WindowLevel, TooSmallDestinationGetsNothing)
{
    const auto source = RandomBytes(2 * 24, 3);
    for (int format : {0, 1, 2, 3}) {
        TgbWindowLevel<0> f0;
        TgbWindowLevel<1> f1;
        TgbWindowLevel<2> f2;
        TgbWindowLevel<3> f3;
        iWINDOW_CENTER_WIDTH* levels[] = {&f0, &f1, &f2, &f3};
        iWINDOW_CENTER_WIDTH& level = *levels[format];
        level.Initialize(format >= 2 ? 3 : 1, 2, 4, 0, 7, 1.0f, 0.0f);
        const std::int32_t size = level.GetOutputSize();
        ASSERT_EQ(size, format >= 2 ? 24 : 8);
        GuardedBuffer out(static_cast<std::size_t>(size), 0x11);
        // One byte short is enough to be refused. ApplyWindow still stores the new center and
        // width, whereas the refused ApplyAutoWindow below must leave them alone, so the center is
        // still 1000 afterwards.
        EXPECT_EQ(level.ApplyWindow(source.data(), size - 1, out.data(), 1000, 30), 0);
        // The window is placed all the same.
        EXPECT_EQ(level.GetWindowCenter(), 1000.0);
        EXPECT_EQ(level.GetWindowWidth(), 30.0);
        EXPECT_EQ(level.ApplyAutoWindow(source.data(), size - 1, out.data()), 0);
        EXPECT_EQ(level.GetWindowCenter(), 1000.0);
        EXPECT_EQ(out.Contents(), std::vector<unsigned char>(static_cast<std::size_t>(size), 0x11));
        EXPECT_TRUE(out.GuardsIntact());
        // Missing buffers are refused the same way.
        EXPECT_EQ(level.ApplyWindow(nullptr, size, out.data(), 128, 256), 0);
        EXPECT_EQ(level.ApplyAutoWindow(source.data(), size, nullptr), 0);
        EXPECT_EQ(out.Contents(), std::vector<unsigned char>(static_cast<std::size_t>(size), 0x11));
        // After the refusals the same object must still work and report no error text. The 16-bit
        // format returns 16 for its 8 samples because the result counts source bytes, not output
        // bytes.
        EXPECT_EQ(level.ApplyWindow(source.data(), size, out.data(), 128, 256), format == 1 ? 2 * size : size);
        EXPECT_STREQ(level.GetErrorText(), "");
    }
}

TEST(WindowLevel, SampleCountsOutsideInt32AreRefused)
{
    struct Case {
        std::int32_t samples, rows, columns;
        bool words;
        std::int32_t outputSize;
    };
    // 46341 squared is 2147488281, just past INT32_MAX. In 32 bits 3 * 65536 * 65536 would wrap to
    // 0, and the 0x10001 row to 196608, a believable size, so the product has to be checked before
    // narrowing. The last row has 2^30 samples but would report 2^31 source bytes, one more than
    // int32 holds.
    const Case cases[] = {
        {1, 0, 5, false, 0},
        {1, -2, 5, false, 0},
        {-1, 3, 5, false, 0},
        {1, 46341, 46341, false, 0},
        {3, 65536, 65536, false, 0},
        {3, 0x10000, 0x10001, true, 0},
        // The count fits, but the 16-bit source bytes it reports would not.
        {1, 32768, 32768, true, 1 << 30},
    };
    for (const auto& c : cases) {
        TgbWindowLevel<0> bytes;
        TgbWindowLevel<1> words;
        TgbWindowCenterWidthBasis& level = c.words ? static_cast<TgbWindowCenterWidthBasis&>(words) : bytes;
        level.Initialize(c.samples, c.rows, c.columns, 0, 7, 1.0f, 0.0f);
        EXPECT_EQ(level.GetOutputSize(), c.outputSize);
        // Only 16 bytes stand behind a claimed size of INT32_MAX, so the refusal must come before
        // any sample is read or written.
        const std::vector<unsigned char> source(16, 200);
        GuardedBuffer out(16, 0x22);
        EXPECT_EQ(level.ApplyWindow(source.data(), INT32_MAX, out.data(), 10, 20), 0);
        EXPECT_EQ(level.GetWindowCenter(), 10.0);
        EXPECT_EQ(level.ApplyAutoWindow(source.data(), INT32_MAX, out.data()), 0);
        EXPECT_EQ(level.GetWindowCenter(), 10.0);
        EXPECT_EQ(out.Contents(), std::vector<unsigned char>(16, 0x22));
        EXPECT_TRUE(out.GuardsIntact());
    }
}

TEST(WindowLevel, InPlaceEqualsSeparateBuffers)
{
    // 91 samples leave a tail of 3 for groups of both 8 bytes and 4 words, so bulk and tail are
    // both exercised in place.
    const std::int32_t rows = 7, columns = 13;
    const std::size_t n = rows * columns;
    for (auto level : zyp_test::AvailableSimdLevels()) {
        zyp_test::ScopedSimdLevel limit(level);
        for (bool automatic : {false, true}) {
            for (bool words : {false, true}) {
                const auto source = RandomBytes(words ? 2 * n : n, 11);
                // Separate objects keep the window state apart, so the in-place run cannot pass by
                // reusing bounds that the other run stored.
                TgbWindowLevel<0> b1, b2;
                TgbWindowLevel<1> w1, w2;
                TgbWindowCenterWidthBasis& apart = words ? static_cast<TgbWindowCenterWidthBasis&>(w1) : b1;
                TgbWindowCenterWidthBasis& inPlace = words ? static_cast<TgbWindowCenterWidthBasis&>(w2) : b2;
                for (auto* l : {&apart, &inPlace}) l->Initialize(1, rows, columns, 1, 15, 1.0f, 0.0f);
                std::vector<unsigned char> expected(n);
                GuardedBuffer same(source);
                const auto size = static_cast<std::int32_t>(n);
                if (automatic) {
                    apart.ApplyAutoWindow(source.data(), size, expected.data());
                    // The range scan has to finish before mapping starts, since the mapping
                    // overwrites the samples it reads; otherwise the bounds would come from output
                    // bytes and differ from the separate run.
                    inPlace.ApplyAutoWindow(same.data(), size, same.data());
                } else {
                    apart.ApplyWindow(source.data(), size, expected.data(), -200, 9000);
                    inPlace.ApplyWindow(same.data(), size, same.data(), -200, 9000);
                }
                const auto contents = same.Contents();
                EXPECT_EQ(std::vector<unsigned char>(contents.begin(), contents.begin() + n), expected)
                    << zyp_test::SimdLevelName(level) << " words " << words << " auto " << automatic;
                EXPECT_TRUE(same.GuardsIntact());
            }
        }
    }
}

TEST(WindowLevel, ThreeChannelFormatsMapEveryByteAsTheEightBitOne)
{
    const std::int32_t rows = 5, columns = 9;
    const auto source = RandomBytes(3 * rows * columns, 21);
    TgbWindowLevel<0> single;
    // Tripling the columns gives the 8-bit class the same 135 bytes in one run, 16 groups of 8 and
    // a tail of 7. The three-channel classes must split at the same place: mapping planes of 45
    // bytes separately would create extra tails, whose exact division can differ from the factor.
    single.Initialize(1, rows, 3 * columns, 0, 7, 1.0f, 0.0f);
    std::vector<unsigned char> expected(source.size());
    single.ApplyWindow(source.data(), static_cast<std::int32_t>(source.size()), expected.data(), 90, 120);
    TgbWindowLevel<2> interleaved;
    TgbWindowLevel<3> planes;
    for (iWINDOW_CENTER_WIDTH* level : {static_cast<iWINDOW_CENTER_WIDTH*>(&interleaved),
                                        static_cast<iWINDOW_CENTER_WIDTH*>(&planes)}) {
        level->Initialize(3, rows, columns, 0, 7, 1.0f, 0.0f);
        std::vector<unsigned char> out(source.size());
        EXPECT_EQ(level->ApplyWindow(source.data(), static_cast<std::int32_t>(out.size()), out.data(), 90, 120),
                  static_cast<std::int32_t>(out.size()));
        EXPECT_EQ(out, expected);
    }
}

}  // namespace
