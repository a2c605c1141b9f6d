/*
 * Checks the boundary values of the numeric helpers, then GUID comparison and layout, interlocked
 * addition and the error text holder. The tests share no state, so they can run in any order.
 * Within a test, however, result variables and counters carry over from one call to the next, so
 * the order of its lines matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Server/error_text.h"
#include "Server/numeric_conversion.h"
#include "platform/com_platform.h"

using namespace ZYP_image;

namespace {

struct TruncationCase {
    double value;
    std::int32_t expected;
};

// The value is cut toward zero to 64 bits and only the low 32 are kept, so 2^31 comes out as
// INT32_MIN. Infinities, NaN and 2^63 do not fit in 64 bits and must give 0.
TEST(NumericConversion, TruncatesThroughSixtyFourBitsKeepingLowWord)
{
    const double inf = std::numeric_limits<double>::infinity();
    const TruncationCase cases[] = {
        {0.0, 0},
        {2.9, 2},
        {-2.9, -2},
        {-0.5, 0},
        {2147483647.0, 2147483647},
        {2147483648.0, INT32_MIN},          // low 32 bits of 2^31
        {4294967296.0 + 5.0, 5},            // 2^32 + 5 wraps to 5
        {-4294967296.0 - 7.0, -7},
        {9223372036854774784.0, -1024},     // 2^63 - 1024: low word 0xFFFFFC00
        {9223372036854775808.0, 0},         // 2^63 gives 0
        {-9223372036854775808.0, 0},
        {inf, 0},
        {-inf, 0},
        {std::nan(""), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TruncateToInt32(c.value), c.expected) << "value " << c.value;
    }
}

TEST(NumericConversion, HalfTruncatesTowardZero)
{
    EXPECT_EQ(half(7), 3);
    // An arithmetic right shift would give -4 here; division toward zero gives -3.
    EXPECT_EQ(half(-7), -3);
    EXPECT_EQ(half(0), 0);
    EXPECT_EQ(half(INT32_MIN), INT32_MIN / 2);
}

TEST(NumericConversion, RoundedSizeRejectsWhatWouldWrap)
{
    // Starts at a value no accepted call yields, so a success that leaves the result unwritten is
    // noticed.
    std::int32_t size = -1;
    EXPECT_TRUE(RoundedSizeInRange(15.5, &size));
    EXPECT_EQ(size, 16);
    EXPECT_TRUE(RoundedSizeInRange(-0.4, &size));
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(RoundedSizeInRange(2147483646.6, &size));
    EXPECT_EQ(size, 2147483647);
    // Rounding would give 2147483648, one more than an int32 holds.
    EXPECT_FALSE(RoundedSizeInRange(2147483647.5, &size));
    EXPECT_FALSE(RoundedSizeInRange(-2.0, &size));
    EXPECT_FALSE(RoundedSizeInRange(std::nan(""), &size));
    EXPECT_FALSE(RoundedSizeInRange(std::numeric_limits<double>::infinity(), &size));
}

TEST(NumericConversion, ProductFitsOnlyWhenExact)
{
    std::int32_t r = 0;
    EXPECT_TRUE(ProductFitsInt32(512, 512, 3, &r));
    EXPECT_EQ(r, 786432);
    EXPECT_FALSE(ProductFitsInt32(65536, 65536, 1, &r));
    // The whole product decides, not a partial one: 65536 * 65536 is 2^32 and too large, yet the
    // zero factor brings it back to 0.
    EXPECT_TRUE(ProductFitsInt32(65536, 65536, 0, &r));
    EXPECT_EQ(r, 0);
    // 46341 squared is 2147488281, just above the limit of 2147483647.
    EXPECT_FALSE(ProductFitsInt32(46341, 46341, 1, &r));
    EXPECT_TRUE(ProductFitsInt32(-5, 7, 3, &r));
    EXPECT_EQ(r, -105);
}

TEST(Platform, GuidsCompareOverAllSixteenBytes)
{
    GUID a = IID_IUnknown;
    GUID b = IID_IUnknown;
    EXPECT_TRUE(GuidEquals(a, b));
    for (std::size_t i = 0; i < sizeof(GUID); ++i) {
        unsigned char raw[16];
        std::memcpy(raw, &b, 16);
        // Flipping a single bit in one byte at a time proves that no byte is left out of the
        // comparison.
        raw[i] ^= 0x01;
        GUID c;
        std::memcpy(&c, raw, 16);
        EXPECT_FALSE(GuidEquals(a, c)) << "byte " << i;
    }
}

TEST(Platform, GuidLayoutStoresFirstFieldsLittleEndian)
{
    const unsigned char expected[16] = {0x61, 0xB1, 0x7C, 0x17, 0x13, 0x41, 0x67, 0x41,
                                        0xAD, 0xC8, 0xEA, 0xF8, 0xEE, 0x38, 0x5F, 0x07};
    // Compares raw memory, so it depends on byte order as well as on the value.
    EXPECT_EQ(std::memcmp(&IID_IZoom, expected, 16), 0);
}

TEST(Platform, InterlockedAdditionReturnsPriorValueAndWraps)
{
    volatile LONG count = 5;
    EXPECT_EQ(InterlockedExchangeAdd(&count, 1), 5);
    EXPECT_EQ(InterlockedExchangeAdd(&count, -6), 6);
    EXPECT_EQ(count, 0);
    // Adding 1 to the largest value must wrap to the smallest, with the prior value still
    // returned.
    count = INT32_MAX;
    EXPECT_EQ(InterlockedExchangeAdd(&count, 1), INT32_MAX);
    EXPECT_EQ(count, INT32_MIN);
}

TEST(ErrorText, StartsEmptyAndHoldsTheFixedTexts)
{
    TgbErrorText text;
    EXPECT_STREQ(text.Get(), "");
    text.Set(kTextDestinationTooSmall);
    EXPECT_STREQ(text.Get(), "Destination buffer too small");
    text.Clear();
    EXPECT_TRUE(text.Empty());
}

}  // namespace
