/*
 * Checks where a zoomed image lands and how many bytes it needs, without resampling pixels. Tables
 * of cases feed Initialize, then the rectangle and buffer-size queries, while Probe exposes the
 * offsets and column tables. The order of calls matters: the first query that succeeds fixes the
 * geometry, later queries reuse it whatever factor they pass, and Initialize releases it again.
 * Cases therefore use a fresh object or initialize again before a new factor.
 */
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "zoom/zoom_probe.h"

namespace {

using namespace ZYP_image;
using zoom_test::Probe;

struct PlacementCase {
    const char* name;
    std::int32_t height, width;
    RECT display;
    double factor;
    RECT expected;
    // Distances from the zoomed image's edges to the visible part: X from the left, Y from the
    // bottom value. For "clipped off-centre" the 1024-wide image spans -384 to 640, so X is -128 +
    // 384 = 256 and Y is 640 - 128 = 512.
    std::int32_t offsetX, offsetY;
};

// The zoomed image is centred on the rectangle's centre; when larger than the
// rectangle it is clipped, flush against an edge where one lies inside the box.
const PlacementCase kPlacements[] = {
    {"fits centred", 100, 100, {0, 0, 200, 200}, 1.5, {25, 25, 175, 175}, 0, 0},
    {"clipped around origin", 512, 512, {-128, -128, 128, 128}, 2.0, {-128, -128, 128, 128}, 384, 384},
    {"clipped off-centre", 512, 512, {0, 0, 256, 256}, 2.0, {-128, -128, 128, 128}, 256, 512},
    {"flush against edges", 256, 256, {0, 0, 256, 256}, 1.25, {-32, -32, 224, 224}, 0, 64},
    {"shrunk", 256, 256, {0, 0, 256, 256}, 0.5, {64, 64, 192, 192}, 0, 0},
    {"far negative centre", 512, 512, {-1000, -1000, -744, -744}, 2.0, {-616, -616, -360, -360}, 768, 0},
};

TEST(ZoomGeometry, PlacementAndClipping)
{
    for (const auto& pc : kPlacements) {
        SCOPED_TRACE(pc.name);
        Probe<TgbZoom8bit> zoom;
        ASSERT_TRUE(zoom.Initialize(pc.display.left, pc.display.top, pc.display.right, pc.display.bottom,
                                    pc.height, pc.width));
        RECT r{};
        ASSERT_TRUE(zoom.GetZoomRect(pc.factor, &r));
        EXPECT_EQ(r.left, pc.expected.left);
        EXPECT_EQ(r.top, pc.expected.top);
        EXPECT_EQ(r.right, pc.expected.right);
        EXPECT_EQ(r.bottom, pc.expected.bottom);
        EXPECT_EQ(zoom.offsetX, pc.offsetX);
        EXPECT_EQ(zoom.offsetY, pc.offsetY);
        // This query reuses the geometry stored by GetZoomRect, and the format has one byte per
        // pixel, so area and byte count agree.
        EXPECT_EQ(zoom.GetBufferSize(pc.factor), (r.right - r.left) * (r.bottom - r.top));
        EXPECT_STREQ(zoom.GetErrorText(), "");
    }
}

TEST(ZoomGeometry, BufferSizeCountsEveryByteOfTheFormat)
{
    TgbZoom<0> z8;
    TgbZoom<1> z16;
    TgbZoom<2> z24;
    TgbZoom<3> z3;
    iZOOM_OPERATION* all[] = {&z8, &z16, &z24, &z3};
    // 100 * 1.5 gives 150 per side, so 22500 pixels. The 16-bit format also counts one byte per
    // pixel, and the last two count three.
    const std::int32_t expected[] = {22500, 22500, 67500, 67500};
    for (int k = 0; k < 4; ++k) {
        all[k]->Initialize(0, 0, 200, 200, 100, 100);
        EXPECT_EQ(all[k]->GetBufferSize(1.5), expected[k]) << "format " << k;
    }
}

// One size query per row. The factors are separate so that a single axis can break a limit while
// the other stays valid.
struct SizeCase {
    const char* name;
    std::int32_t height, width;
    RECT display;
    double fx, fy;
    std::int32_t bytes;  // -1: the geometry fails
};

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A side is size * factor + 0.5, truncated, and must reach 16: 0.16 gives 16.5, so 16 * 16 = 256
// bytes. The upper limit is int32: 46340 squared is 2147395600 and fits, while 50000 squared does
// not. Two negative signs multiply to a plausible 100, so the product alone cannot decide
// validity.
const SizeCase kSizes[] = {
    {"15.5 truncates below 16", 100, 100, {0, 0, 100, 100}, 0.15, 0.15, -1},
    {"16 is enough", 100, 100, {0, 0, 100, 100}, 0.16, 0.16, 256},
    {"one axis too small", 100, 100, {0, 0, 100, 100}, 1.0, 0.15, -1},
    {"15 wide rectangle, small factor", 100, 100, {0, 0, 15, 300}, 0.5, 0.5, -1},
    {"15 wide rectangle, large factor", 100, 100, {0, 0, 15, 300}, 4.0, 4.0, -1},
    {"zero factor", 100, 100, {0, 0, 300, 300}, 0.0, 0.0, -1},
    {"negative factor", 100, 100, {0, 0, 300, 300}, -2.0, -2.0, -1},
    {"infinite factor", 100, 100, {0, 0, 300, 300}, kInf, 1.0, -1},
    {"no number", 100, 100, {0, 0, 300, 300}, kNaN, 1.0, -1},
    // A zoomed width of 10^10 would wrap to an unrelated int32.
    {"zoomed size beyond int32", 100, 100, {0, 0, 300, 300}, 1e8, 1.0, -1},
    {"zoomed size at 2^32 + 20", 1, 1, {0, 0, 300, 300}, 4294967316.0, 20.0, -1},
    {"buffer beyond int32", 50000, 50000, {0, 0, 60000, 60000}, 1.0, 1.0, -1},
    {"buffer just inside int32", 46340, 46340, {0, 0, 60000, 60000}, 1.0, 1.0, 46340 * 46340},
    {"inverted rectangle", 100, 100, {300, 300, 0, 0}, 1.0, 1.0, -1},
    {"negative source size and factor", -100, -100, {0, 0, 300, 300}, -1.0, -1.0, -1},
    {"empty source", 0, 0, {0, 0, 300, 300}, 2.0, 2.0, -1},
};

TEST(ZoomGeometry, SizeLimits)
{
    for (const auto& sc : kSizes) {
        SCOPED_TRACE(sc.name);
        Probe<TgbZoom8bit> zoom;
        zoom.Initialize(sc.display.left, sc.display.top, sc.display.right, sc.display.bottom, sc.height, sc.width);
        // The sevens are markers: a failed query must leave the caller's rectangle as it was.
        RECT r{7, 7, 7, 7};
        const bool ok = zoom.GetZoomRectXY(sc.fx, sc.fy, &r);
        EXPECT_EQ(zoom.GetBufferSizeXY(sc.fx, sc.fy), sc.bytes);
        EXPECT_EQ(ok, sc.bytes >= 0);
        if (!ok) {
            EXPECT_EQ(r.left, 7);
        }
        // Size failures leave the text empty.
        EXPECT_STREQ(zoom.GetErrorText(), "");
    }
}

TEST(ZoomState, NothingWorksBeforeInitialize)
{
    TgbZoom<2> zoom;
    unsigned char src[16 * 16 * 3] = {};
    // Far smaller than the 32 * 32 * 3 bytes this zoom would produce, so the calls below must
    // return before writing anything.
    unsigned char dst[64] = {};
    RECT r{1, 2, 3, 4};
    EXPECT_EQ(zoom.Zoom(src, dst, 2.0), 0);
    EXPECT_EQ(zoom.ZoomXY(src, dst, 2.0, 2.0), 0);
    EXPECT_FALSE(zoom.GetZoomRect(2.0, &r));
    EXPECT_FALSE(zoom.GetZoomRectXY(2.0, 2.0, &r));
    EXPECT_EQ(zoom.GetBufferSize(2.0), -1);
    EXPECT_EQ(zoom.GetBufferSizeXY(2.0, 2.0), -1);
    EXPECT_STREQ(zoom.GetErrorText(), "Initialization error");
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.bottom, 4);
    for (unsigned char b : dst) EXPECT_EQ(b, 0);

    zoom.Initialize(0, 0, 64, 64, 16, 16);
    EXPECT_STREQ(zoom.GetErrorText(), "Initialization error");  // Initialize leaves the text alone
    // The first query that succeeds after Initialize is what clears the old error text.
    EXPECT_EQ(zoom.GetBufferSize(2.0), 32 * 32 * 3);
    EXPECT_STREQ(zoom.GetErrorText(), "");
}

TEST(ZoomState, FirstSuccessfulGeometryHoldsUntilInitialize)
{
    Probe<TgbZoom8bit> zoom;
    zoom.Initialize(0, 0, 1000, 1000, 100, 100);
    // 100 * 0.1 is 10, below the minimum of 16.
    EXPECT_EQ(zoom.GetBufferSize(0.1), -1);  // a failure keeps the object unprepared
    EXPECT_EQ(zoom.GetBufferSize(2.0), 200 * 200);
    // Alone this factor would give 50 * 50; the stored 200 * 200 answers instead, even for factors
    // that would fail.
    EXPECT_EQ(zoom.GetBufferSize(0.5), 200 * 200);
    EXPECT_EQ(zoom.GetBufferSizeXY(3.0, 0.1), 200 * 200);
    RECT r{};
    EXPECT_TRUE(zoom.GetZoomRect(0.1, &r));
    EXPECT_EQ(r.right - r.left, 200);

    zoom.Initialize(0, 0, 1000, 1000, 100, 100);
    EXPECT_EQ(zoom.GetBufferSize(0.5), 50 * 50);
}

TEST(ZoomState, TablesGrowOnlyForWiderZoomedImages)
{
    Probe<TgbZoom8bit> zoom;
    EXPECT_EQ(zoom.tableCapacity, 0);
    zoom.Initialize(0, 0, 64, 64, 100, 100);
    ASSERT_GT(zoom.GetBufferSize(2.0), 0);
    // Sized for the zoomed width before clipping.
    EXPECT_EQ(zoom.tableCapacity, 200);
    // Kept to show that the next, narrower geometry uses the same allocation.
    const void* tables = zoom.columnIndex;

    zoom.Initialize(0, 0, 64, 64, 100, 100);
    ASSERT_GT(zoom.GetBufferSize(1.0), 0);
    EXPECT_EQ(zoom.tableCapacity, 200);
    EXPECT_EQ(static_cast<const void*>(zoom.columnIndex), tables);

    // 100 * 3.0 needs 300 entries, more than the 200 held, so the tables have to grow.
    zoom.Initialize(0, 0, 64, 64, 100, 100);
    ASSERT_GT(zoom.GetBufferSize(3.0), 0);
    EXPECT_EQ(zoom.tableCapacity, 300);
}

}  // namespace
