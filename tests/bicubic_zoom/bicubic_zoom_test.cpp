/*
 * Checks the bicubic zoom in its four formats through the common zoom interface, from the error
 * texts and size limits to the produced bytes. Failures go through one helper that calls the size,
 * rectangle and zoom methods and verifies that no output was written. Pixel results are compared
 * with a second computation: the whole zoomed plane is made by the plain resampler, and the
 * visible window is cut out of it at the offsets of the shared placement code. The remaining tests
 * use values that can be worked out by hand, such as ramps, plain copies and an allocation that
 * cannot succeed.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "operations/bicubic_zoom/bicubic_zoom.h"
#include "operations/zoom/zoom_placement.h"
#include "support/guarded_buffer.h"
#include "support/simd_levels.h"

// The allocation-failure test asks for more memory than exists; the sanitizer
// must hand back null then, as the plain allocator does.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

using namespace ZYP_image;
using zyp_test::AvailableSimdLevels;
using zyp_test::GuardedBuffer;
using zyp_test::RandomBytes;
using zyp_test::ScopedSimdLevel;
using zyp_test::SimdLevelName;

// The format is a run-time number here so that tests can loop over it, while the class takes it as
// a template argument; the switch bridges the two. Any number other than 0, 1 or 2 gives format 3.
std::unique_ptr<iZOOM_OPERATION> Make(int format)
{
    switch (format) {
    case 0: return std::make_unique<TgbBicubicZoom<0>>();
    case 1: return std::make_unique<TgbBicubicZoom<1>>();
    case 2: return std::make_unique<TgbBicubicZoom<2>>();
    default: return std::make_unique<TgbBicubicZoom<3>>();
    }
}

// Formats 2 and 3 both hold three bytes for each pixel and differ only in layout: format 2 keeps
// them side by side, format 3 as three whole planes one after another. The total size is the same
// for both, but an index into the data is not.
int BytesPerPixel(int format) { return format >= 2 ? 3 : 1; }

// Every method that runs the geometry fails alike and leaves its outputs alone.
void ExpectEveryMethodFails(iZOOM_OPERATION& zoom, double fx, double fy, const char* text)
{
    // Both buffers are much smaller than the images that the callers describe, so the failure has
    // to come before any pixel is read or written.
    unsigned char destination[64];
    std::memset(destination, 0x5A, sizeof destination);
    const unsigned char source[64] = {};
    // Four different values, so that a field overwritten, cleared or swapped with another shows up
    // in the checks at the end.
    RECT rect{1, 2, 3, 4};
    EXPECT_EQ(zoom.ZoomXY(source, destination, fx, fy), 0);
    EXPECT_STREQ(zoom.GetErrorText(), text);
    EXPECT_EQ(zoom.GetBufferSizeXY(fx, fy), -1);
    EXPECT_STREQ(zoom.GetErrorText(), text);
    EXPECT_FALSE(zoom.GetZoomRectXY(fx, fy, &rect));
    EXPECT_STREQ(zoom.GetErrorText(), text);
    // The one-factor methods can stand in only when both factors are equal. NaN is not equal to
    // itself, so the NaN case skips this block and is covered by the XY methods alone; the
    // infinite case does enter it.
    if (fx == fy) {
        EXPECT_EQ(zoom.Zoom(source, destination, fx), 0);
        EXPECT_EQ(zoom.GetBufferSize(fx), -1);
        EXPECT_FALSE(zoom.GetZoomRect(fx, &rect));
        EXPECT_STREQ(zoom.GetErrorText(), text);
    }
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.top, 2);
    EXPECT_EQ(rect.right, 3);
    EXPECT_EQ(rect.bottom, 4);
    for (unsigned char b : destination) ASSERT_EQ(b, 0x5A);
}

// An object that has failed must still be usable: the same one is initialized after the failures
// and then has to give a correct size.
TEST(BicubicZoom, BeforeInitializeEveryMethodFails)
{
    for (int format = 0; format < 4; ++format) {
        SCOPED_TRACE(format);
        auto zoom = Make(format);
        EXPECT_STREQ(zoom->GetErrorText(), "");
        ExpectEveryMethodFails(*zoom, 2.0, 2.0, "Initialization error");
        EXPECT_TRUE(zoom->Initialize(0, 0, 200, 200, 100, 100));
        EXPECT_STREQ(zoom->GetErrorText(), "Initialization error");  // Initialize leaves the text
        // At factor 1.0 the 100 x 100 image fits the 200 x 200 rectangle, so the size is 10000
        // bytes for formats 0 and 1 and 30000 for 2 and 3. This first successful call is also what
        // empties the old error text.
        EXPECT_EQ(zoom->GetBufferSize(1.0), 100 * 100 * BytesPerPixel(format));
        EXPECT_STREQ(zoom->GetErrorText(), "");
    }
}

// One row of the failure table. The height stands before the width, in the order Initialize takes
// them; swapping them would still compile.
struct FailureCase {
    const char* name;
    RECT display;
    std::int32_t height, width;
    double fx, fy;
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// All fail with "Destination buffer too small", whatever the reason the
// produced image cannot be made.
const FailureCase kFailures[] = {
    {"zoomed size 15", {0, 0, 200, 200}, 100, 100, 0.15, 0.15},
    {"only the height is 15", {0, 0, 200, 200}, 100, 100, 1.0, 0.15},
    {"rectangle 15 wide, enlarged", {0, 0, 15, 200}, 100, 100, 3.0, 3.0},
    {"rectangle 15 wide, at size", {0, 0, 15, 200}, 100, 100, 1.0, 1.0},
    {"rectangle 15 wide, shrunk", {0, 0, 15, 200}, 100, 100, 0.1, 0.1},
    {"factor 0", {0, 0, 200, 200}, 100, 100, 0.0, 0.0},
    {"negative factor", {0, 0, 200, 200}, 100, 100, -2.0, -2.0},
    {"NaN factor", {0, 0, 200, 200}, 100, 100, kNaN, kNaN},
    {"infinite factor", {0, 0, 200, 200}, 100, 100, kInf, kInf},
    {"zoomed width beyond int32", {0, 0, 200, 200}, 100, 100, 1e8, 1.0},
    {"buffer size beyond int32", {0, 0, 60000, 60000}, 60000, 60000, 1.0, 1.0},
    {"inverted rectangle", {200, 200, 0, 0}, 100, 100, 1.0, 1.0},
    {"no source pixels", {0, 0, 200, 200}, 0, 0, 2.0, 2.0},
    {"negative source size and factor", {0, 0, 200, 200}, -50, -50, -2.0, -2.0},
};

TEST(BicubicZoom, FailuresReportDestinationTooSmall)
{
    for (int format = 0; format < 4; ++format) {
        for (const auto& c : kFailures) {
            SCOPED_TRACE(std::to_string(format) + " " + c.name);
            // A new object for each case, since the error text stays until a later call changes
            // it: a reused one could pass on the text of the case before.
            auto zoom = Make(format);
            // The result of Initialize is not checked, because the table expects the error from
            // the later calls, even for an inverted rectangle or a negative source size.
            zoom->Initialize(c.display.left, c.display.top, c.display.right, c.display.bottom, c.height, c.width);
            ExpectEveryMethodFails(*zoom, c.fx, c.fy, "Destination buffer too small");
        }
    }
}

// The limit lies between 15 and 16 produced pixels a side: 100 * 0.15 + 0.5 = 15.5 truncates to 15
// and fails, while 0.16 gives 16 and passes. The failing call comes first so that there is a text
// for the successful one to empty.
TEST(BicubicZoom, SmallestSizeSucceedsAndEmptiesTheText)
{
    auto zoom = Make(0);
    zoom->Initialize(0, 0, 200, 200, 100, 100);
    EXPECT_EQ(zoom->GetBufferSize(0.15), -1);
    EXPECT_EQ(zoom->GetBufferSize(0.16), 16 * 16);  // 16.5 truncated
    EXPECT_STREQ(zoom->GetErrorText(), "");
}

// One object is asked with changing factors, so a size kept from an earlier call would show. With
// 0.5 and 3.0 the image is 50 wide and 300 high, and the rectangle for 0.5 is 50 wide around the
// display centre 500, hence 475 to 525.
TEST(BicubicZoom, EachCallUsesItsOwnFactors)
{
    auto zoom = Make(2);
    zoom->Initialize(0, 0, 1000, 1000, 100, 100);
    EXPECT_EQ(zoom->GetBufferSize(2.0), 200 * 200 * 3);
    EXPECT_EQ(zoom->GetBufferSize(0.5), 50 * 50 * 3);
    EXPECT_EQ(zoom->GetBufferSizeXY(0.5, 3.0), 50 * 300 * 3);
    RECT r{};
    ASSERT_TRUE(zoom->GetZoomRect(0.5, &r));
    EXPECT_EQ(r.left, 475);
    EXPECT_EQ(r.right, 525);
}

struct RectCase {
    RECT display;
    std::int32_t height, width;
    double fx, fy;
};

// The two answers must match because a caller allocates by one and draws by the other. In the
// first case 100 * 1.5 = 150 fits into 200, so both must come to 150 * 150 = 22500 bytes, or 67500
// with three bytes a pixel.
TEST(BicubicZoom, RectangleAndBufferSizeAgree)
{
    const RectCase cases[] = {
        {{0, 0, 200, 200}, 100, 100, 1.5, 1.5},        {{-128, -128, 128, 128}, 512, 512, 2.0, 2.0},
        {{0, 0, 256, 256}, 512, 512, 2.0, 2.0},        {{0, 0, 256, 256}, 256, 256, 1.25, 1.25},
        {{10, -40, 300, 90}, 77, 123, 0.7, 3.1},       {{-1000, -1000, -744, -744}, 512, 512, 2.0, 2.0},
        {{0, 0, 256, 256}, 256, 256, 0.5, 0.5},        {{5, 5, 40, 70}, 33, 21, 2.2, 1.9},
    };
    for (int format = 0; format < 4; ++format) {
        for (const auto& c : cases) {
            auto zoom = Make(format);
            zoom->Initialize(c.display.left, c.display.top, c.display.right, c.display.bottom, c.height, c.width);
            RECT r{};
            ASSERT_TRUE(zoom->GetZoomRectXY(c.fx, c.fy, &r));
            EXPECT_EQ(zoom->GetBufferSizeXY(c.fx, c.fy),
                      (r.right - r.left) * (r.bottom - r.top) * BytesPerPixel(format));
        }
    }
    // Known placements, shared with the bilinear zoom.
    auto zoom = Make(0);
    // 256 * 1.25 = 320, so the image centred on 128 starts at 128 - 160 = -32. The produced part
    // is only as wide as the display, 256, which puts the right and bottom edges at 224 and not at
    // 288.
    zoom->Initialize(0, 0, 256, 256, 256, 256);
    RECT r{};
    ASSERT_TRUE(zoom->GetZoomRect(1.25, &r));
    EXPECT_EQ(r.left, -32);
    EXPECT_EQ(r.top, -32);
    EXPECT_EQ(r.right, 224);
    EXPECT_EQ(r.bottom, 224);
}

// The whole zoomed plane, each byte from the plain resampler.
std::vector<unsigned char> WholeZoomedPlane(const unsigned char* plane, std::int32_t width, std::int32_t height,
                                            double fx, double fy, std::int32_t zoomedWidth,
                                            std::int32_t zoomedHeight)
{
    // The produced size is set to the full zoomed size, so nothing is cut and the result can be
    // indexed by zoomed position, whichever window the tested object shows.
    TgbBicubicPlaneGeometry g;
    g.width = width;
    g.height = height;
    g.factorX = fx;
    g.factorY = fy;
    g.producedWidth = zoomedWidth;
    g.producedHeight = zoomedHeight;
    TgbBicubicPlaneWork work;
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a vector does not allow.
    EXPECT_TRUE(work.Prepare(g));
    std::vector<unsigned char> whole(static_cast<std::size_t>(zoomedWidth) * zoomedHeight);
    ResamplePlanePlain(work, plane, whole.data());
    return whole;
}

struct PixelCase {
    const char* name;
    RECT display;
    std::int32_t height, width;
    double fx, fy;
};

// Whole images and clipped ones; 17 x 17 leaves source and produced pixel
// counts that are not multiples of the wide groups.
const PixelCase kPixels[] = {
    {"17 x 17 enlarged to 35 x 35", {0, 0, 400, 400}, 17, 17, 2.05, 2.05},
    {"shrunk", {0, 0, 400, 400}, 60, 50, 0.45, 0.6},
    {"one axis at 1.0", {0, 0, 400, 400}, 20, 30, 1.0, 2.0},
    {"clipped off-centre", {0, 0, 40, 30}, 32, 40, 2.5, 3.0},
    {"clipped around origin", {-20, -20, 20, 20}, 30, 30, 2.0, 2.0},
};

// The same three random planes feed all four formats: formats 0 and 1 read the first plane, format
// 3 all three in a row, and format 2 the interleaved copy. The results can therefore be compared
// with each other, at each SIMD level available.
TEST(BicubicZoom, FormatsResampleEachPlaneAlike)
{
    for (const SimdLevel level : AvailableSimdLevels()) {
        // Holds the level for this pass of the loop, so the objects made below have to stay inside
        // its scope.
        ScopedSimdLevel limit(level);
        for (const auto& c : kPixels) {
            SCOPED_TRACE(SimdLevelName(level) + " " + c.name);
            const std::size_t pixels = static_cast<std::size_t>(c.width) * c.height;
            const std::vector<unsigned char> planes = RandomBytes(3 * pixels, 42);
            std::vector<unsigned char> interleaved(3 * pixels);
            // Byte k of pixel i comes from plane k: with 289 pixels (17 x 17), byte 3 * 5 + 2 = 17
            // is taken from planes[2 * 289 + 5].
            for (std::size_t i = 0; i < pixels; ++i)
                for (std::size_t k = 0; k < 3; ++k) interleaved[3 * i + k] = planes[k * pixels + i];

            std::unique_ptr<iZOOM_OPERATION> zooms[4];
            for (int f = 0; f < 4; ++f) {
                zooms[f] = Make(f);
                zooms[f]->Initialize(c.display.left, c.display.top, c.display.right, c.display.bottom, c.height,
                                     c.width);
            }
            RECT r{};
            ASSERT_TRUE(zooms[0]->GetZoomRectXY(c.fx, c.fy, &r));
            const std::int32_t pw = r.right - r.left;
            const std::int32_t ph = r.bottom - r.top;
            const std::size_t produced = static_cast<std::size_t>(pw) * ph;

            // The rectangle tells the produced size but not where the window lies in the zoomed
            // image, so the placement is computed again here for its offsets. The two size checks
            // make sure that both describe the same window before any pixel is compared.
            std::int32_t zw = 0, zh = 0;
            ASSERT_TRUE(ZoomedSize(c.width, c.fx, &zw));
            ASSERT_TRUE(ZoomedSize(c.height, c.fy, &zh));
            const TgbZoomPlacement place = PlaceZoomedImage(c.display.left, c.display.top,
                                                            c.display.right - c.display.left,
                                                            c.display.bottom - c.display.top, zw, zh);
            ASSERT_EQ(place.producedWidth, pw);
            ASSERT_EQ(place.producedHeight, ph);

            std::vector<GuardedBuffer> out;
            for (int f = 0; f < 4; ++f) out.emplace_back(produced * BytesPerPixel(f));
            EXPECT_EQ(zooms[0]->ZoomXY(planes.data(), out[0].data(), c.fx, c.fy), static_cast<int>(produced));
            EXPECT_EQ(zooms[1]->ZoomXY(planes.data(), out[1].data(), c.fx, c.fy), static_cast<int>(produced));
            EXPECT_EQ(zooms[2]->ZoomXY(interleaved.data(), out[2].data(), c.fx, c.fy),
                      static_cast<int>(3 * produced));
            EXPECT_EQ(zooms[3]->ZoomXY(planes.data(), out[3].data(), c.fx, c.fy), static_cast<int>(3 * produced));
            for (auto& o : out) EXPECT_TRUE(o.GuardsIntact());
            EXPECT_EQ(out[1].Contents(), out[0].Contents());

            // Each plane is the visible window of its whole zoomed plane, and
            // the 24bit result holds the same planes interleaved.
            for (std::size_t k = 0; k < 3; ++k) {
                const std::vector<unsigned char> full =
                    WholeZoomedPlane(planes.data() + k * pixels, c.width, c.height, c.fx, c.fy, zw, zh);
                for (std::int32_t y = 0; y < ph; ++y)
                    for (std::int32_t x = 0; x < pw; ++x)
                        ASSERT_EQ(out[3].data()[k * produced + static_cast<std::size_t>(y) * pw + x],
                                  full[static_cast<std::size_t>(place.offsetY + y) * zw + place.offsetX + x])
                            << "plane " << k << " at " << y << "," << x;
                // Format 3 has just been matched with the plain resampler, so agreeing with it
                // byte by byte proves format 2 as well.
                for (std::size_t i = 0; i < produced; ++i)
                    ASSERT_EQ(out[2].data()[3 * i + k], out[3].data()[k * produced + i]) << "pixel " << i;
            }
            EXPECT_EQ(std::vector<unsigned char>(out[3].data(), out[3].data() + produced), out[0].Contents());
        }
    }
}

// A cut zoomed image ends on its own positions (the cases above compare every
// produced pixel with the whole zoomed plane); by value on a ramp, 64 x 64 by 4
// into 128 x 128 around the origin: the top display rows of 60 + 2y and the
// right columns of 60 + 2x run on, with no line of the image's own edge.
TEST(BicubicZoom, CutRampRunsOnToTheTopAndRight)
{
    for (int format = 0; format < 4; ++format) {
        SCOPED_TRACE(format);
        const std::size_t bpp = static_cast<std::size_t>(BytesPerPixel(format));
        std::vector<unsigned char> down(64 * 64 * bpp), across(64 * 64 * bpp);
        for (std::size_t i = 0; i < 64; ++i)
            for (std::size_t j = 0; j < 64; ++j)
                for (std::size_t k = 0; k < bpp; ++k) {
                    // Every plane, or every byte of a pixel, holds the ramp.
                    const std::size_t at = format == 3 ? k * 64 * 64 + i * 64 + j : (i * 64 + j) * bpp + k;
                    // The rows are stored bottom-up, so memory row 0 is the lowest on the display
                    // and holds 186, and row 63 at the top holds 60.
                    down[at] = static_cast<unsigned char>(60 + 2 * (63 - i));
                    across[at] = static_cast<unsigned char>(60 + 2 * j);
                }
        auto zoom = Make(format);
        zoom->Initialize(-64, -64, 64, 64, 64, 64);
        GuardedBuffer a(128 * 128 * bpp), b(128 * 128 * bpp);
        ASSERT_EQ(zoom->Zoom(down.data(), a.data(), 4.0), static_cast<int>(128 * 128 * bpp));
        ASSERT_EQ(zoom->Zoom(across.data(), b.data(), 4.0), static_cast<int>(128 * 128 * bpp));
        // Byte 0 of pixel (r, c): the first plane, or the first of three bytes.
        const auto at = [&](const GuardedBuffer& o, std::size_t r, std::size_t c) {
            // The next pixel is one byte further in the planar format but bpp bytes further in the
            // others: pixel (0, 1) is byte 1 in format 3 and byte 3 in format 2.
            return static_cast<int>(o.data()[(r * 128 + c) * (format == 3 ? 1 : bpp)]);
        };
        std::vector<int> top, right;
        for (std::size_t r = 127; r >= 124; --r) top.push_back(at(a, r, 64));
        for (std::size_t c = 124; c <= 127; ++c) right.push_back(at(b, 64, c));
        // The image is 256 a side and the window starts at 64, so row 127 is zoomed row 191,
        // source position 191 / 4 = 47.75. The ramp there is 60 + 2 * (63 - 47.75) = 90.5, stored
        // as 90; row 124 falls on position 47 exactly and gives 92.
        EXPECT_EQ(top, (std::vector<int>{90, 91, 91, 92}));
        // Column 124 is zoomed column 188, source position 47, value 60 + 94 = 154. Each further
        // column adds half a step, 154.5, 155 and 155.5, with the fraction dropped.
        EXPECT_EQ(right, (std::vector<int>{154, 154, 155, 155}));
    }
}

TEST(BicubicZoom, FactorOneCopiesTheVisiblePart)
{
    // Source 40 x 30 in a 20 x 16 rectangle centred on the origin: rows and
    // columns from the middle of the image.
    const std::int32_t width = 40, height = 30;
    for (int format = 0; format < 4; ++format) {
        SCOPED_TRACE(format);
        const int bpp = BytesPerPixel(format);
        const std::vector<unsigned char> source = RandomBytes(static_cast<std::size_t>(width) * height * bpp, 3);
        auto zoom = Make(format);
        zoom->Initialize(-10, -8, 10, 8, height, width);
        GuardedBuffer out(static_cast<std::size_t>(20) * 16 * bpp);
        // Factor 1.0 has to give the source bytes unchanged, so random data can be compared
        // exactly, without a resampler.
        ASSERT_EQ(zoom->Zoom(source.data(), out.data(), 1.0), 20 * 16 * bpp);
        EXPECT_TRUE(out.GuardsIntact());
        const std::int32_t offsetX = 10, offsetY = 7;  // half(40 - 20) - 0, half(30 - 16) + 0
        for (std::int32_t r = 0; r < 16; ++r) {
            for (std::int32_t c = 0; c < 20; ++c) {
                for (int k = 0; k < bpp; ++k) {
                    // 8bitThreeChannels copies plane by plane, the others pixel by pixel.
                    const std::size_t from = format == 3
                        ? k * width * height + static_cast<std::size_t>(offsetY + r) * width + offsetX + c
                        : (static_cast<std::size_t>(offsetY + r) * width + offsetX + c) * bpp + k;
                    const std::size_t to = format == 3 ? k * 20 * 16 + r * 20 + c : (r * 20 + c) * bpp + k;
                    ASSERT_EQ(out.data()[to], source[from]) << r << "," << c << "," << k;
                }
            }
        }
    }
}

TEST(BicubicZoom, FailedAllocationWritesNothing)
{
    // The 24bit working buffer for a source this large cannot be had; the call
    // fails before reading the source or touching the destination.
    TgbBicubicZoom<2> zoom;
    zoom.Initialize(0, 0, 100, 100, 2000000000, 2000000000);
    // 2000000000 * 1e-8 = 20, above the smallest size and inside the rectangle, so the geometry
    // succeeds. This makes sure that the failure below comes from the allocation and not from a
    // size check.
    ASSERT_EQ(zoom.GetBufferSize(1e-8), 20 * 20 * 3);
    GuardedBuffer out(20 * 20 * 3);
    const unsigned char source[1] = {0};
    EXPECT_EQ(zoom.Zoom(source, out.data(), 1e-8), 0);
    // 0xCD is what the buffer holds before the call, so equal contents mean that not one byte was
    // written.
    EXPECT_EQ(out.Contents(), std::vector<unsigned char>(20 * 20 * 3, 0xCD));
    EXPECT_TRUE(out.GuardsIntact());
}

}  // namespace
