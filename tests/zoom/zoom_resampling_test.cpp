/*
 * Resamples small random images and compares the output with reference values computed
 * independently in plain loops. Plane supplies those references from BlockForm and SingleForm, the
 * two ways of blending two bytes, and the tests decide by row and column which one applies. The
 * choice matters because the forms round differently, so a pixel moved from one path to the other
 * can change by one. Weights are in 128ths. Most tests query the buffer size or pass a known one
 * before zooming, and the stored geometry then governs the zoom.
 */
#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "operations/zoom/bilinear_forms.h"
#include "zoom/zoom_probe.h"

namespace {

using namespace ZYP_image;
using zoom_test::Probe;
using zoom_test::RandomBytes;

// Reference values built from the two forms, for a source plane of 'width' bytes per row.
struct Plane {
    const unsigned char* p;
    int width;
    // Rows are stored without padding; neither index is checked.
    int at(int i, int j) const { return p[i * width + j]; }
    // Blends along the row first and then between rows, rounding after each step, so swapping the
    // two could change the result. The right neighbour is clamped to the last column, but row i +
    // 1 is read unconditionally: i must be at most height - 2.
    int Block(int i, int fy, int j, int wx) const
    {
        const int j1 = j < width - 1 ? j + 1 : j;
        return BlockForm(BlockForm(at(i, j), at(i, j1), wx), BlockForm(at(i + 1, j), at(i + 1, j1), wx), fy);
    }
    // Same order of steps as Block but without the clamp, so j + 1 must still lie inside the row.
    int Single(int i, int fy, int j, int wx) const
    {
        return SingleForm(SingleForm(at(i, j), at(i, j + 1), wx), SingleForm(at(i + 1, j), at(i + 1, j + 1), wx),
                          fy);
    }
    int VerticalOnly(int i, int fy, int j) const { return SingleForm(at(i, j), at(i + 1, j), fy); }
    // For the last source row, which has no row below it. In the last column there is no right
    // neighbour either, so the pixel is returned as it is.
    int HorizontalOnly(int i, int j, int wx) const
    {
        return j < width - 1 ? SingleForm(at(i, j), at(i, j + 1), wx) : at(i, j);
    }
};

// The block results match rounding to nearest, the single ones match truncating the change from a.
// For 1, 2 and weight 96 the exact value is 1.75: block gives 2, single gives 1. For 2, 1 and 96
// it is 1.25: block gives 1, while single drops the change of -0.75 and stays at 2.
TEST(ZoomForms, BlockAndSingleDiffer)
{
    struct {
        int a, b, w, block, single;
    } cases[] = {{1, 2, 96, 2, 1}, {3, 2, 64, 3, 3}, {2, 1, 96, 1, 2}, {255, 0, 127, 2, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(BlockForm(c.a, c.b, c.w), c.block) << c.a << " " << c.b << " " << c.w;
        EXPECT_EQ(SingleForm(c.a, c.b, c.w), c.single) << c.a << " " << c.b << " " << c.w;
    }
}

// 16 x 16 enlarged twice with corrected steps 31/15: the last produced column
// and row come from the last source column and row.
TEST(ZoomResampling, OneBytePlaneWithCorrectedSteps)
{
    const auto src = RandomBytes(16 * 16, 1);
    Probe<TgbZoom8bit> zoom;
    zoom.Initialize(0, 0, 64, 64, 16, 16);
    std::vector<unsigned char> dst(32 * 32);
    ASSERT_EQ(zoom.Zoom(src.data(), dst.data(), 2.0), 32 * 32);

    // Each entry is produced column, source column, weight. Column 3 maps to 3 * 15 / 31 = 1.4516,
    // so index 1 and 0.4516 * 128 = 57.8, truncated to 57. Column 31 would be exactly 15 on paper,
    // but the table holds 14 with weight 127, just short of it.
    const int expectedColumns[][3] = {{0, 0, 0}, {1, 0, 61}, {2, 0, 123}, {3, 1, 57}, {30, 14, 66}, {31, 14, 127}};
    for (const auto& e : expectedColumns) {
        EXPECT_EQ(zoom.columnIndex[e[0]], e[1]) << "column " << e[0];
        EXPECT_EQ(zoom.columnFraction[e[0]], e[2]) << "column " << e[0];
    }
    // The index table continues past the zoomed width, and these extra entries repeat the last
    // index.
    for (int k = 32; k < 36; ++k) EXPECT_EQ(zoom.columnIndex[k], 14);

    const Plane s{src.data(), 16};
    const double sy = 31.0 / 15.0;
    for (int r = 0; r < 32; ++r) {
        // Rows follow the same mapping as the columns. Row 29 gives 29 * 15 / 31 = 14.032, so i is
        // 14 and fy is 0.032 * 128, truncated to 4.
        const double t = r / sy;
        const int i = static_cast<int>(t);
        const int fy = static_cast<int>((t - i) * 128.0);
        if (r == 29) {
            EXPECT_EQ(fy, 4);
        }
        if (r == 30) {
            EXPECT_EQ(fy, 66);
        }
        for (int c = 0; c < 32; ++c) {
            const int j = zoom.columnIndex[c];
            const int wx = zoom.columnFraction[c];
            int expected;
            // Tested before the other branches because the last produced row reads source row 15
            // alone, whatever i was computed as. Block would need a row below.
            if (r == 31) {
                expected = s.HorizontalOnly(15, j, wx);
            } else if (i <= 13 && c == 31) {
                // Down to row 28 the last column is taken straight from source column 15, not
                // blended from columns 14 and 15 with the table's weight 127.
                expected = s.VerticalOnly(i, fy, 15);
            } else {
                expected = s.Block(i, fy, j, wx);  // rows 29, 30 keep their computed last column
            }
            ASSERT_EQ(dst[r * 32 + c], expected) << "row " << r << " column " << c;
        }
    }
}

// Three planes with the factor itself as step: N = 30 and N4 = 28, so the row
// that reads the last two source rows switches to single pixels at column 28.
TEST(ZoomResampling, ThreePlanesWithFactorSteps)
{
    const auto src = RandomBytes(3 * 16 * 16, 2);
    // The planes lie one after another: 256 bytes each in the source, 1024 each in the result. All
    // three share one set of column tables.
    Probe<TgbZoom8bitThreeChannels> zoom;
    zoom.Initialize(0, 0, 64, 64, 16, 16);
    std::vector<unsigned char> dst(3 * 32 * 32);
    ASSERT_EQ(zoom.Zoom(src.data(), dst.data(), 2.0), 3 * 32 * 32);
    for (int c = 0; c < 32; ++c) {
        EXPECT_EQ(zoom.columnIndex[c], c / 2);
        // With a step of exactly 2, odd columns fall halfway between two source columns, which is
        // 64 of 128.
        EXPECT_EQ(zoom.columnFraction[c], 64 * (c % 2));
    }
    for (int k = 0; k < 3; ++k) {
        const Plane s{src.data() + k * 256, 16};
        const unsigned char* out = dst.data() + k * 1024;
        for (int r = 0; r < 32; ++r) {
            const int i = r / 2;
            const int fy = 64 * (r % 2);
            for (int c = 0; c < 32; ++c) {
                const int j = c / 2;
                const int wx = 64 * (c % 2);
                int expected;
                // The order of these branches is significant. Rows 30 and 31 map to source row 15
                // and have nothing below to blend with, so both produce the same bytes.
                if (i == 15) {
                    expected = s.HorizontalOnly(15, j, wx);
                } else if (i == 14 && c >= 30) {
                    // Columns 30 and 31 map to source column 15; Single would read column 16,
                    // which is already the next row.
                    expected = s.VerticalOnly(i, fy, j);
                } else if (i == 14 && c >= 28) {
                    expected = s.Single(i, fy, j, wx);
                } else if (c == 31) {
                    expected = s.VerticalOnly(i, fy, 15);
                } else {
                    // Column 30 also arrives here, with j = 15 and weight 0. Block's clamp keeps
                    // its right neighbour inside the row.
                    expected = s.Block(i, fy, j, wx);
                }
                ASSERT_EQ(out[r * 32 + c], expected) << "plane " << k << " row " << r << " column " << c;
            }
        }
    }
}

// A factor of exactly 1.0 copies the visible part; a clipped rectangle shows
// the part the placement chose.
TEST(ZoomResampling, FactorOneCopiesTheVisiblePart)
{
    const int h = 40, w = 50;
    for (int format : {0, 1, 2}) {
        SCOPED_TRACE(format);
        // The 16-bit zoom treats a pixel as one byte, so only the 24-bit format needs three.
        const int pb = format == 2 ? 3 : 1;
        const auto src = RandomBytes(static_cast<std::size_t>(h) * w * pb, 3);
        Probe<TgbZoom8bit> z8;
        Probe<TgbZoom16bit> z16;
        Probe<TgbZoom24bit> z24;
        // The three probes are different types, so the conditional needs the casts to have a
        // common pointer type.
        iZOOM_OPERATION* zoom = format == 0 ? static_cast<iZOOM_OPERATION*>(&z8)
                                : format == 1 ? static_cast<iZOOM_OPERATION*>(&z16)
                                              : static_cast<iZOOM_OPERATION*>(&z24);
        zoom->Initialize(10, 5, 40, 30, h, w);
        const int size = zoom->GetBufferSize(1.0);
        // The display rectangle is 30 wide and 25 high, smaller than the 50 x 40 image, so the
        // result is clipped to it.
        ASSERT_EQ(size, 30 * 25 * pb);
        std::vector<unsigned char> dst(size);
        ASSERT_EQ(zoom->Zoom(src.data(), dst.data(), 1.0), size);
        const int ox = format == 0 ? z8.offsetX : format == 1 ? z16.offsetX : z24.offsetX;
        const int oy = format == 0 ? z8.offsetY : format == 1 ? z16.offsetY : z24.offsetY;
        for (int r = 0; r < 25; ++r) {
            // Offsets count pixels, so the whole source position is scaled by pb. Comparing row by
            // row is needed because source rows are 50 pixels long and result rows 30.
            ASSERT_EQ(std::memcmp(dst.data() + r * 30 * pb, src.data() + ((oy + r) * w + ox) * pb, 30 * pb), 0)
                << "row " << r;
        }
    }
}

// A factor of 1.0 on one axis alone must not select the plain copy. The width stays 20 with step
// 19 / 19, while 20 rows become 40 with step 39 / 19.
TEST(ZoomResampling, ZoomXYWithOneAxisAtOneResamplesBoth)
{
    const auto src = RandomBytes(20 * 20, 4);
    Probe<TgbZoom8bit> zoom;
    zoom.Initialize(0, 0, 100, 100, 20, 20);
    std::vector<unsigned char> dst(20 * 40);
    ASSERT_EQ(zoom.ZoomXY(src.data(), dst.data(), 1.0, 2.0), 20 * 40);
    for (int c = 0; c < 20; ++c) {
        EXPECT_EQ(zoom.columnIndex[c], c);
        EXPECT_EQ(zoom.columnFraction[c], 0);
    }
    // Columns map one to one, so each produced row between two source rows blends them.
    const Plane s{src.data(), 20};
    const double sy = 39.0 / 19.0;
    const double t = 1 / sy;
    // Row 1 maps to 19 / 39 = 0.487 of a source row, a weight of 62, so it blends source rows 0
    // and 1.
    const int fy = static_cast<int>(t * 128.0);
    for (int c = 0; c < 19; ++c) EXPECT_EQ(dst[20 + c], s.Block(0, fy, c, 0)) << c;
}

// Zoom applies the step derived from the width to rows as well, whereas ZoomXY derives one per
// axis. A square image gives equal steps and equal bytes. For 20 x 45 at 1.7 the sides become 34
// and 77, so the row step is 33 / 19 = 1.737 against 76 / 44 = 1.727 for the width, and the
// results part.
TEST(ZoomResampling, OneFactorUsesTheWidthStepForRows)
{
    struct {
        int h, w;
        bool same;
    } cases[] = {{30, 30, true}, {20, 45, false}};
    for (const auto& c : cases) {
        const auto src = RandomBytes(static_cast<std::size_t>(c.h) * c.w, 5);
        TgbZoom8bit a, b;
        a.Initialize(0, 0, 200, 200, c.h, c.w);
        b.Initialize(0, 0, 200, 200, c.h, c.w);
        const int size = a.GetBufferSize(1.7);
        ASSERT_GT(size, 0);
        std::vector<unsigned char> da(size), db(size);
        ASSERT_EQ(a.Zoom(src.data(), da.data(), 1.7), size);
        ASSERT_EQ(b.ZoomXY(src.data(), db.data(), 1.7, 1.7), size);
        EXPECT_EQ(da == db, c.same) << c.h << "x" << c.w;
    }
}

TEST(ZoomResampling, SixteenBitMatchesEightBit)
{
    const auto src = RandomBytes(37 * 53, 6);
    struct {
        RECT rect;
        double fx, fy;
        // Selects ZoomXY; otherwise Zoom runs with fx alone, and fy must equal fx because the size
        // query below uses both.
        bool xy;
    } cases[] = {
        {{0, 0, 300, 300}, 2.3, 2.3, false},
        {{-20, 10, 60, 70}, 3.1, 1.4, true},
        {{0, 0, 300, 300}, 1.0, 1.0, false},
        {{0, 0, 30, 30}, 0.6, 0.6, false},
    };
    for (const auto& c : cases) {
        TgbZoom<0> z8;
        TgbZoom<1> z16;
        z8.Initialize(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, 37, 53);
        z16.Initialize(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, 37, 53);
        // This query also fixes the geometry that the following Zoom or ZoomXY call uses.
        const int size = z8.GetBufferSizeXY(c.fx, c.fy);
        ASSERT_GT(size, 0);
        ASSERT_EQ(z16.GetBufferSizeXY(c.fx, c.fy), size);
        std::vector<unsigned char> d8(size), d16(size);
        const int n8 = c.xy ? z8.ZoomXY(src.data(), d8.data(), c.fx, c.fy) : z8.Zoom(src.data(), d8.data(), c.fx);
        const int n16 =
            c.xy ? z16.ZoomXY(src.data(), d16.data(), c.fx, c.fy) : z16.Zoom(src.data(), d16.data(), c.fx);
        EXPECT_EQ(n8, size);
        EXPECT_EQ(n16, size);
        EXPECT_EQ(d8, d16);
    }
}

// With every block column inside N4 the interleaved bytes follow exactly the
// one-byte resampling of their channel; constant channels stay apart anyway.
TEST(ZoomResampling, TwentyFourBitKeepsEachByteOfThePixel)
{
    const int n = 16 * 16;
    std::vector<unsigned char> planes = RandomBytes(3 * n, 7);
    std::vector<unsigned char> interleaved(3 * n);
    // Byte k of pixel p comes from plane k, so each plane can be zoomed alone as the reference for
    // one byte position.
    for (int p = 0; p < n; ++p)
        for (int k = 0; k < 3; ++k) interleaved[3 * p + k] = planes[k * n + p];

    TgbZoom24bit z24;
    z24.Initialize(0, 0, 64, 64, 16, 16);
    std::vector<unsigned char> d24(3 * 32 * 32);
    ASSERT_EQ(z24.Zoom(interleaved.data(), d24.data(), 2.0), 3 * 32 * 32);
    for (int k = 0; k < 3; ++k) {
        TgbZoom8bit z8;
        z8.Initialize(0, 0, 64, 64, 16, 16);
        std::vector<unsigned char> d8(32 * 32);
        ASSERT_EQ(z8.Zoom(planes.data() + k * n, d8.data(), 2.0), 32 * 32);
        for (int p = 0; p < 32 * 32; ++p) ASSERT_EQ(d24[3 * p + k], d8[p]) << "byte " << k << " pixel " << p;
    }

    std::vector<unsigned char> constant(3 * 23 * 19);
    // Every pixel is 10, 20, 30. Blending equal values changes nothing, so any other byte in the
    // result would mean that channels were mixed.
    for (std::size_t p = 0; p < constant.size(); ++p) constant[p] = static_cast<unsigned char>(10 * (1 + p % 3));
    z24.Initialize(0, 0, 100, 100, 19, 23);
    const int size = z24.GetBufferSize(2.7);
    std::vector<unsigned char> dc(size);
    ASSERT_EQ(z24.Zoom(constant.data(), dc.data(), 2.7), size);
    for (int p = 0; p < size; ++p) ASSERT_EQ(dc[p], 10 * (1 + p % 3)) << p;
}

// A geometry prepared for one factor and used with another maps some positions
// beyond the image; they repeat the nearest edge pixel.
TEST(ZoomResampling, StoredGeometryWithAnotherFactorRepeatsEdgePixels)
{
    const auto src = RandomBytes(32 * 32, 8);
    Probe<TgbZoom8bit> zoom;
    zoom.Initialize(0, 0, 64, 64, 32, 32);
    // Fixes a 64 x 64 result. The later factor 1.0 cannot shrink it, so only the mapping changes
    // to one to one.
    ASSERT_EQ(zoom.GetBufferSize(2.0), 64 * 64);
    std::vector<unsigned char> dst(64 * 64);
    ASSERT_EQ(zoom.Zoom(src.data(), dst.data(), 1.0), 64 * 64);
    for (int r = 0; r < 64; ++r) {
        // Produced rows 32 to 63 have no source row and repeat row 31; columns do the same.
        // Position (40, 50) therefore shows source pixel (31, 31).
        const int sr = std::min(r, 31);
        for (int c = 0; c < 64; ++c) ASSERT_EQ(dst[r * 64 + c], src[sr * 32 + std::min(c, 31)]) << r << "," << c;
    }
}

}  // namespace
