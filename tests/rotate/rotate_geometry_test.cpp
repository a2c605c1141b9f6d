// Output rectangle, buffer size and result of the rotate objects for accepted
// and rejected angles, and what a failed call leaves alone.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include "rotate/make_rotate.h"
#include "support/guarded_buffer.h"

namespace {

using namespace ZYP_image;
using zyp_test::GuardedBuffer;
using zyp_test::MakeRotate;

// No case expects these values, so finding them after a call shows that the rectangle was not
// written.
const RECT kUntouched{111, 222, 333, 444};

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// One row of the table. For a rejected angle the expected rectangle is ignored, the buffer size is
// -1 and the result is 0.
struct GeometryCase {
    const char* name;
    RECT area;
    double angle;
    int format;
    bool accepted;
    // A quarter turn swaps the sides about the centre. {0, 0, 100, 60} has its centre at (50, 30),
    // so the turned 60 x 100 rectangle runs from 50 - 30 = 20 to 80 across and from 30 - 50 = -20
    // to 80 down.
    RECT expected;
    // Bytes with the output height rounded up to a multiple of 4. A 17 x 16 source turned is 16
    // wide and 17 high, so it needs 16 * 20 = 320.
    std::int32_t bufferSize;
    // Bytes of the image itself, without the rounding: 16 * 17 = 272 for the same source. A value
    // of -1 means that Rotate is not run for the case.
    std::int32_t rotated;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The limit cases sit on either side of 2147483647. 46340 * 46340 = 2147395600 fits, but three
// bytes per pixel do not. 65536 * 32767 would fit, but rounding the height to 32768 gives
// 2147483648. A 16 x 100 rectangle ending at INT32_MAX has no room to become 100 wide, yet is
// accepted unturned.
const GeometryCase kCases[] = {
    {"quarter A keeps the centre", {0, 0, 100, 60}, 90.0, 0, true, {20, -20, 80, 80}, 6000, 6000},
    {"quarter A 24bit", {0, 0, 100, 60}, 90.0, 2, true, {20, -20, 80, 80}, 18000, 18000},
    {"quarter A three planes", {0, 0, 100, 60}, 90.0, 3, true, {20, -20, 80, 80}, 18000, 18000},
    {"quarter B, height rounded up", {0, 0, 17, 16}, 270.0, 0, true, {0, 0, 16, 17}, 320, 272},
    {"quarter B 16bit as 8bit", {0, 0, 17, 16}, 270.0, 1, true, {0, 0, 16, 17}, 320, 272},
    {"quarter B 24bit", {0, 0, 17, 16}, 270.0, 2, true, {0, 0, 16, 17}, 960, 816},
    {"quarter B three planes", {0, 0, 17, 16}, 270.0, 3, true, {0, 0, 16, 17}, 960, 816},
    {"quarter B away from origin", {-31, 40, 9, 90}, 270.0, 0, true, {-36, 45, 14, 85}, 2000, 2000},
    {"copy keeps the rectangle", {5, 7, 105, 67}, 0.0, 0, true, {5, 7, 105, 67}, 6000, 6000},
    {"half turn, height rounded up", {5, 7, 105, 66}, 180.0, 2, true, {5, 7, 105, 66}, 18000, 17700},
    {"15 wide at 90", {0, 0, 15, 100}, 90.0, 0, false, {}, -1, 0},
    {"15 wide at 270", {0, 0, 15, 100}, 270.0, 2, false, {}, -1, 0},
    {"15 wide at 0", {0, 0, 15, 100}, 0.0, 0, false, {}, -1, 0},
    {"15 wide at 180", {0, 0, 15, 100}, 180.0, 3, false, {}, -1, 0},
    {"15 high at 90", {0, 0, 100, 15}, 90.0, 0, false, {}, -1, 0},
    {"reversed rectangle", {100, 100, 0, 0}, 0.0, 0, false, {}, -1, 0},
    {"almost 90", {0, 0, 100, 60}, 89.9999, 0, false, {}, -1, 0},
    {"minus 90", {0, 0, 100, 60}, -90.0, 0, false, {}, -1, 0},
    {"minus 270", {0, 0, 100, 60}, -270.0, 2, false, {}, -1, 0},
    {"360", {0, 0, 100, 60}, 360.0, 0, false, {}, -1, 0},
    {"450", {0, 0, 100, 60}, 450.0, 3, false, {}, -1, 0},
    {"45", {0, 0, 100, 60}, 45.0, 0, false, {}, -1, 0},
    {"not a number", {0, 0, 100, 60}, kNaN, 0, false, {}, -1, 0},
    {"infinity", {0, 0, 100, 60}, kInf, 0, false, {}, -1, 0},
    {"largest buffer that fits", {0, 0, 46340, 46340}, 0.0, 0, true, {0, 0, 46340, 46340}, 2147395600, -1},
    {"buffer size beyond int32", {0, 0, 46340, 46340}, 0.0, 2, false, {}, -1, 0},
    {"rounded-up buffer beyond int32", {0, 0, 65536, 32767}, 0.0, 0, false, {}, -1, 0},
    {"sides beyond int32", {INT32_MIN, 0, INT32_MAX, 100}, 0.0, 0, false, {}, -1, 0},
    {"turned rectangle beyond int32", {INT32_MAX - 16, 0, INT32_MAX, 100}, 90.0, 0, false, {}, -1, 0},
    {"unturned rectangle at the int32 edge", {INT32_MAX - 16, 0, INT32_MAX, 100}, 0.0, 0, true,
     {INT32_MAX - 16, 0, INT32_MAX, 100}, 1600, 1600},
};

class RotateGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(RotateGeometry, RectBufferSizeAndResult)
{
    const GeometryCase& c = GetParam();
    auto rotate = MakeRotate(c.format);
    // Initialize succeeds even for rectangles that are rejected later; the failure shows only in
    // the calls that take an angle.
    EXPECT_TRUE(rotate->Initialize(c.area.left, c.area.top, c.area.right, c.area.bottom, 1, 1));

    RECT rect = kUntouched;
    EXPECT_EQ(rotate->GetRotateRect(c.angle, &rect), c.accepted);
    EXPECT_TRUE(SameRect(rect, c.accepted ? c.expected : kUntouched));
    EXPECT_EQ(rotate->GetBufferSize(c.angle), c.bufferSize);

    // The one skipped case would need a source and a destination of about 2 GB each.
    if (c.rotated >= 0) {
        // Small enough to run: the result and the buffer limit, or nothing at all.
        const std::int64_t pixels =
            (std::int64_t{c.area.right} - c.area.left) * (std::int64_t{c.area.bottom} - c.area.top);
        // The sides are subtracted in 64 bits because the widest case spans 4294967295. Rejected
        // cases get empty buffers, so a call that wrote anything would hit the guards.
        const std::size_t sourceBytes = c.accepted ? static_cast<std::size_t>(pixels * (c.format >= 2 ? 3 : 1)) : 0;
        std::vector<unsigned char> source(sourceBytes, 9);
        GuardedBuffer destination(c.accepted ? static_cast<std::size_t>(c.bufferSize) : 0);
        EXPECT_EQ(rotate->Rotate(source.data(), destination.data(), c.angle), c.rotated);
        EXPECT_TRUE(destination.GuardsIntact());
    }
    EXPECT_STREQ(rotate->GetErrorText(), "");
}

// Test names may hold only letters, digits and underscores, so "minus 90" becomes "minus_90". Two
// case names that differ only in punctuation would collide.
INSTANTIATE_TEST_SUITE_P(Cases, RotateGeometry, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(RotateGeometry, BeforeInitializeEveryAngleFails)
{
    for (int format = 0; format < 4; ++format)
        for (double angle : {0.0, 90.0, 180.0, 270.0}) {
            // A fresh object for each angle, so no earlier call can have stored a geometry.
            auto rotate = MakeRotate(format);
            RECT rect = kUntouched;
            EXPECT_FALSE(rotate->GetRotateRect(angle, &rect));
            EXPECT_TRUE(SameRect(rect, kUntouched));
            EXPECT_EQ(rotate->GetBufferSize(angle), -1);
            GuardedBuffer destination(0);
            EXPECT_EQ(rotate->Rotate(nullptr, destination.data(), angle), 0);
            EXPECT_TRUE(destination.GuardsIntact());
            EXPECT_STREQ(rotate->GetErrorText(), "");
        }
}

// A geometry that an earlier call stored must not size a later call: not for a
// rejected angle, and not after Initialize gave a rectangle that fails.
TEST(RotateGeometry, StoredGeometryIsNeverReused)
{
    auto rotate = MakeRotate(0);
    rotate->Initialize(0, 0, 100, 60, 60, 100);
    RECT rect = kUntouched;
    // A successful call comes first, so that there is a 60 x 100 geometry that later calls could
    // wrongly pick up.
    ASSERT_TRUE(rotate->GetRotateRect(90.0, &rect));
    ASSERT_EQ(rotate->GetBufferSize(90.0), 6000);

    rect = kUntouched;
    // 450 and -270 describe the same turn as the 90 accepted above, but angles are not reduced
    // modulo 360.
    EXPECT_FALSE(rotate->GetRotateRect(450.0, &rect));
    EXPECT_TRUE(SameRect(rect, kUntouched));
    EXPECT_EQ(rotate->GetBufferSize(-270.0), -1);
    GuardedBuffer destination(0);
    // The source is long enough for the stored geometry, so reusing it would write 6000 bytes into
    // an empty destination and break the guards.
    std::vector<unsigned char> source(6000, 1);
    EXPECT_EQ(rotate->Rotate(source.data(), destination.data(), 450.0), 0);
    EXPECT_TRUE(destination.GuardsIntact());

    // A width of 15 is below the smallest accepted side, 16, so all four angles must now fail on
    // the same object.
    rotate->Initialize(0, 0, 15, 100, 100, 15);
    for (double angle : {0.0, 90.0, 180.0, 270.0}) {
        EXPECT_FALSE(rotate->GetRotateRect(angle, &rect));
        EXPECT_EQ(rotate->GetBufferSize(angle), -1);
        EXPECT_EQ(rotate->Rotate(source.data(), destination.data(), angle), 0);
    }
    EXPECT_TRUE(destination.GuardsIntact());
}

}  // namespace
