// Where the display rectangle cuts the zoomed image, the produced part's last row
// and column come from their own mapped source positions; where the produced
// part reaches the zoomed image's last row or column, that row or column shows
// the source's last one, byte for byte as before.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "operations/zoom/zoom.h"
#include "operations/zoom/zoom_placement.h"
#include "platform/worker_pool.h"
#include "support/guarded_buffer.h"
#include "support/simd_levels.h"
#include "zoom/zoom_probe.h"

namespace {

using namespace ZYP_image;
using zyp_test::AvailableSimdLevels;
using zyp_test::GuardedBuffer;
using zyp_test::ScopedSimdLevel;
using zyp_test::SimdLevelName;
using zoom_test::MakeZoom;
using zoom_test::RandomBytes;

const char* const kFormatNames[] = {"8bit", "16bit", "24bit", "8bitThreeChannels"};

int BytesPerPixel(int format) { return format >= 2 ? 3 : 1; }

struct Geometry {
    const char* name;
    std::int32_t height, width;
    RECT rect;
    double fx, fy;
    bool xy;  // ZoomXY; otherwise Zoom with fx
};

// Every split of the rows the bands allow must give the same bytes as one thread.
class ZoomCutEdges : public ::testing::Test {
protected:
    void SetUp() override { SetSplitThresholdForTesting(1); }
    void TearDown() override
    {
        SetSplitThresholdForTesting(0);
        LimitThreadsForTesting(0);
    }
};

struct Produced {
    TgbZoomPlacement place{};
    std::int32_t zoomedWidth = 0, zoomedHeight = 0;
    std::vector<unsigned char> bytes;
};

// Zooms source with a fresh object; the placement is the library's own.
Produced ZoomOnce(int format, const Geometry& g, const std::vector<unsigned char>& source)
{
    Produced out;
    EXPECT_TRUE(ZoomedSize(g.width, g.fx, &out.zoomedWidth));
    EXPECT_TRUE(ZoomedSize(g.height, g.xy ? g.fy : g.fx, &out.zoomedHeight));
    out.place = PlaceZoomedImage(g.rect.left, g.rect.top, g.rect.right - g.rect.left, g.rect.bottom - g.rect.top,
                                 out.zoomedWidth, out.zoomedHeight);
    auto zoom = MakeZoom(format);
    zoom->Initialize(g.rect.left, g.rect.top, g.rect.right, g.rect.bottom, g.height, g.width);
    const std::int32_t size = g.xy ? zoom->GetBufferSizeXY(g.fx, g.fy) : zoom->GetBufferSize(g.fx);
    const std::int32_t expected = out.place.producedWidth * out.place.producedHeight * BytesPerPixel(format);
    EXPECT_EQ(size, expected);
    if (size != expected) return out;
    GuardedBuffer destination(static_cast<std::size_t>(size));
    const std::int32_t written = g.xy ? zoom->ZoomXY(source.data(), destination.data(), g.fx, g.fy)
                                      : zoom->Zoom(source.data(), destination.data(), g.fx);
    EXPECT_EQ(written, size);
    EXPECT_TRUE(destination.GuardsIntact());
    out.bytes = destination.Contents();
    return out;
}

// Byte k (channel or plane) of produced pixel (r, c).
unsigned char ProducedByte(int format, const Produced& p, std::int32_t r, std::int32_t c, int k)
{
    const std::size_t pw = static_cast<std::size_t>(p.place.producedWidth);
    const std::size_t ph = static_cast<std::size_t>(p.place.producedHeight);
    const std::size_t pixel = static_cast<std::size_t>(r) * pw + static_cast<std::size_t>(c);
    if (format == 2) return p.bytes[3 * pixel + static_cast<std::size_t>(k)];
    return p.bytes[static_cast<std::size_t>(k) * pw * ph + pixel];
}

// A source whose every pixel has value(i, j) + 20k in channel or plane k.
template <typename Value>
std::vector<unsigned char> Ramp(int format, std::int32_t height, std::int32_t width, Value value)
{
    const std::size_t pixels = static_cast<std::size_t>(height) * width;
    std::vector<unsigned char> image(pixels * static_cast<std::size_t>(BytesPerPixel(format)));
    for (std::int32_t i = 0; i < height; ++i)
        for (std::int32_t j = 0; j < width; ++j)
            for (int k = 0; k < BytesPerPixel(format); ++k) {
                const std::size_t pixel = static_cast<std::size_t>(i) * width + j;
                const std::size_t at = format == 2 ? 3 * pixel + k : k * pixels + pixel;
                image[at] = static_cast<unsigned char>(static_cast<int>(value(i, j)) + 20 * k);
            }
    return image;
}

// Source position of each produced row or column along one axis: the zoomed
// position divided by the step, kept on the image. 8bitThreeChannels steps by
// the factor itself; the others by (n - 1) / (n / f - 1) of the produced size n
// and factor f of the axis that gives the step (Zoom: the width's for both).
std::vector<double> Positions(int format, std::int32_t produced, std::int32_t offset, std::int32_t stepSize,
                              double stepFactor, double factor, std::int32_t size)
{
    const double step =
        format == 3 ? factor : (stepSize - 1.0) / (static_cast<double>(stepSize) / stepFactor - 1.0);
    std::vector<double> t(static_cast<std::size_t>(produced));
    for (std::int32_t n = 0; n < produced; ++n) {
        const double p = static_cast<double>(offset + n) / step;
        t[static_cast<std::size_t>(n)] = p < 0.0 ? 0.0 : (p > size - 1.0 ? size - 1.0 : p);
    }
    return t;
}

// Cut geometries (and flush and whole ones beside them). Rows count from the
// bottom of the displayed image, so a cut at the display's top ends the rows;
// a part cut only at the top (right) lies flush against the bottom (left).
const Geometry kRampCases[] = {
    // A viewer zoomed in by 4: 64 x 64 into 128 x 128 around the origin.
    {"four sides, 4x", 64, 64, {-64, -64, 64, 64}, 4.0, 4.0, false},
    {"top only", 40, 40, {-50, -60, 50, -10}, 2.0, 2.0, false},
    {"right only", 40, 40, {10, -50, 60, 50}, 2.0, 2.0, false},
    {"top and right", 40, 40, {10, -60, 60, -10}, 2.0, 2.0, false},
    {"four sides, shrunk", 150, 130, {-24, -30, 24, 30}, 0.6, 0.6, false},
    {"four sides, odd sizes", 33, 47, {-31, -21, 30, 20}, 2.5, 2.5, false},
    {"four sides, XY", 45, 37, {-40, -30, 40, 30}, 3.3, 1.7, true},
    {"top and bottom, XY, width shrunk", 61, 53, {-100, -40, 100, 40}, 0.7, 2.6, true},
    {"right only, XY", 40, 40, {10, -50, 60, 50}, 2.0, 1.5, true},
    {"flush right, left cut", 40, 40, {-60, -50, -10, 50}, 2.0, 2.0, false},
    {"flush top, bottom cut", 40, 40, {-50, 10, 50, 60}, 2.0, 2.0, false},
    {"flush right, top cut", 40, 40, {-60, -60, -10, -10}, 2.0, 2.0, false},
    {"flush top and right, XY", 45, 37, {-65, 15, -15, 45}, 2.6, 1.3, true},
    {"whole", 20, 24, {0, 0, 300, 300}, 2.2, 2.2, false},
};

// On a ramp the value at a source position t is known: base + slope * t. The
// integer forms truncate the weight to 1/128 and the result to a byte, so a
// produced byte lies less than 1 + slope / 128 from it.
void CheckRampCase(int format, const Geometry& g)
{
    const double fy = g.xy ? g.fy : g.fx;
    // Down the rows a ramp in display rows y = height - 1 - i; across, in columns.
    const double rowSlope = g.height > 64 ? 1.0 : 2.0;
    const double columnSlope = g.width > 64 ? 1.0 : 2.0;
    const auto rowValue = [&](double i) { return 60.0 + rowSlope * (g.height - 1 - i); };
    const auto columnValue = [&](double j) { return 60.0 + columnSlope * j; };
    const Produced down = ZoomOnce(format, g, Ramp(format, g.height, g.width, [&](int i, int) { return rowValue(i); }));
    const Produced across =
        ZoomOnce(format, g, Ramp(format, g.height, g.width, [&](int, int j) { return columnValue(j); }));
    if (down.bytes.empty() || across.bytes.empty()) return;
    const TgbZoomPlacement& p = down.place;
    // Zoom serves the rows with the width's step.
    const std::int32_t stepSize = g.xy ? p.producedHeight : p.producedWidth;
    const std::vector<double> rows =
        Positions(format, p.producedHeight, p.offsetY, stepSize, g.xy ? fy : g.fx, fy, g.height);
    const std::vector<double> columns =
        Positions(format, p.producedWidth, p.offsetX, p.producedWidth, g.fx, g.fx, g.width);
    // Only a produced part that reaches the zoomed image's last row shows the
    // source's last row there; one that reaches its last column shows the
    // source's last column there, on the rows between source rows below the
    // last two.
    const bool lastRow = p.offsetY + p.producedHeight == down.zoomedHeight;
    const bool lastColumn = p.offsetX + p.producedWidth == down.zoomedWidth;
    for (std::int32_t r = 0; r < p.producedHeight; ++r) {
        const bool edgeRow = lastRow && r == p.producedHeight - 1;
        const double t = edgeRow ? g.height - 1.0 : rows[static_cast<std::size_t>(r)];
        const bool belowLastTwo = static_cast<std::int32_t>(t) < g.height - 2;
        for (std::int32_t c = 0; c < p.producedWidth; ++c) {
            const double u = lastColumn && belowLastTwo && c == p.producedWidth - 1
                                 ? g.width - 1.0
                                 : columns[static_cast<std::size_t>(c)];
            for (int k = 0; k < BytesPerPixel(format); ++k) {
                const double vDown = rowValue(t) + 20 * k;
                const double vAcross = columnValue(u) + 20 * k;
                ASSERT_LT(std::abs(ProducedByte(format, down, r, c, k) - vDown), 1.0 + rowSlope / 128)
                    << "vertical ramp, row " << r << " of " << p.producedHeight << ", column " << c
                    << ", byte " << k << ": expected about " << vDown;
                ASSERT_LT(std::abs(ProducedByte(format, across, r, c, k) - vAcross), 1.0 + columnSlope / 128)
                    << "horizontal ramp, row " << r << ", column " << c << " of " << p.producedWidth << ", byte "
                    << k << ": expected about " << vAcross;
            }
        }
    }
}

// Each cut geometry on its own, so that every one that fails is reported.
TEST_F(ZoomCutEdges, EveryProducedPixelFollowsItsMappedPosition)
{
    for (SimdLevel level : AvailableSimdLevels()) {
        ScopedSimdLevel scoped(level);
        for (std::int32_t threads : {1, 3}) {
            LimitThreadsForTesting(threads);
            for (int format = 0; format < 4; ++format) {
                for (const Geometry& g : kRampCases) {
                    SCOPED_TRACE(std::string(kFormatNames[format]) + " " + g.name + " at " + SimdLevelName(level) +
                                 ", " + std::to_string(threads) + " threads");
                    CheckRampCase(format, g);
                }
            }
        }
    }
}

// The zoomed-in case by value, as a user sees it: the top display rows of the
// vertical ramp and the right columns of the horizontal ramp run on without a
// stripe (before, they read 60 above 93 and 186 after 152).
TEST_F(ZoomCutEdges, ZoomedInRampHasNoStripe)
{
    const Geometry g = kRampCases[0];
    for (int format = 0; format < 4; ++format) {
        SCOPED_TRACE(kFormatNames[format]);
        const Produced down = ZoomOnce(format, g, Ramp(format, 64, 64, [](int i, int) { return 60 + 2 * (63 - i); }));
        const Produced across = ZoomOnce(format, g, Ramp(format, 64, 64, [](int, int j) { return 60 + 2 * j; }));
        ASSERT_EQ(down.place.producedHeight, 128);
        ASSERT_EQ(down.place.producedWidth, 128);
        // Display rows from the top are memory rows 127, 126, ...
        std::vector<int> top, right;
        for (int r = 127; r >= 123; --r) top.push_back(ProducedByte(format, down, r, 64, 0));
        for (int c = 124; c <= 127; ++c) right.push_back(ProducedByte(format, across, 64, c, 0));
        // 8bitThreeChannels steps by the factor itself, the others by the
        // corrected step of the 128 produced columns.
        const std::vector<int> expectedTop =
            format == 3 ? std::vector<int>{90, 91, 91, 92, 93} : std::vector<int>{92, 93, 94, 94, 95};
        const std::vector<int> expectedRight =
            format == 3 ? std::vector<int>{154, 155, 155, 156} : std::vector<int>{152, 152, 152, 154};
        EXPECT_EQ(top, expectedTop);
        EXPECT_EQ(right, expectedRight);
    }
}

// FNV-1a of a produced image.
std::uint64_t Digest(const std::vector<unsigned char>& bytes)
{
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (unsigned char b : bytes) {
        hash ^= b;
        hash *= 0x100000001B3ull;
    }
    return hash;
}

struct KeptCase {
    Geometry g;
    std::uint64_t digest[4];  // per format
};

// Whole zoomed images and parts flush against their last row or column: the
// digests of the bytes these gave before cut edges followed their positions.
const KeptCase kKept[] = {
    {{"whole", 23, 37, {0, 0, 400, 300}, 1.5, 1.5, false},
     {0x1ceb709ba0c734e2ull, 0x1ceb709ba0c734e2ull, 0xac415148eb0ae2a3ull, 0xad80ee80d7e0cedeull}},
    {{"whole, shrunk", 61, 64, {0, 0, 400, 300}, 0.8, 0.8, false},
     {0xc6e3859ab23be7cfull, 0xc6e3859ab23be7cfull, 0xe419d08da194044eull, 0x71569376c6a2dee2ull}},
    {{"whole, XY", 23, 37, {0, 0, 400, 300}, 1.75, 2.5, true},
     {0xd8ca81db0191764eull, 0xd8ca81db0191764eull, 0xc5cc84f1d97fdd7bull, 0x170062a2e615e708ull}},
    {{"flush right, left cut", 40, 40, {-60, -50, -10, 50}, 2.0, 2.0, false},
     {0xd15549f6c93acf1dull, 0xd15549f6c93acf1dull, 0x2bd95cbf5fb3de40ull, 0xe916a3379d748e55ull}},
    {{"flush top, bottom cut", 40, 40, {-50, 10, 50, 60}, 2.0, 2.0, false},
     {0x1aab0edae1d85e0aull, 0x1aab0edae1d85e0aull, 0x44270f4aeab46353ull, 0xd0adf07be01dd583ull}},
    {{"flush top and right", 40, 40, {-60, 10, -10, 60}, 2.0, 2.0, false},
     {0xf0fc3307a52dcbbaull, 0xf0fc3307a52dcbbaull, 0x1fe4dd96515f238dull, 0xea87a4e0180a564eull}},
    {{"flush top and right, XY", 45, 37, {-65, 15, -15, 45}, 2.6, 1.3, true},
     {0x48ab6d8c0f3a623cull, 0x48ab6d8c0f3a623cull, 0xd4ee7ae0e90beb7full, 0xb99d9693c397a088ull}},
    {{"flush top and right, shrunk", 150, 130, {-80, 20, -20, 80}, 0.6, 0.6, false},
     {0x7848dab4b184ea57ull, 0x7848dab4b184ea57ull, 0x4fbb0bedb623e841ull, 0xf9ccf891e05240a1ull}},
};

TEST_F(ZoomCutEdges, WholeAndFlushImagesKeepTheirBytes)
{
    for (SimdLevel level : AvailableSimdLevels()) {
        ScopedSimdLevel scoped(level);
        for (std::int32_t threads : {1, 3}) {
            LimitThreadsForTesting(threads);
            for (const KeptCase& kept : kKept) {
                const Geometry& g = kept.g;
                for (int format = 0; format < 4; ++format) {
                    SCOPED_TRACE(std::string(kFormatNames[format]) + " " + g.name + " at " + SimdLevelName(level) +
                                 ", " + std::to_string(threads) + " threads");
                    const std::size_t bytes = static_cast<std::size_t>(g.height) * g.width * BytesPerPixel(format);
                    const auto source = RandomBytes(bytes, static_cast<std::uint32_t>(g.height * 1000 + g.width));
                    const Produced p = ZoomOnce(format, g, source);
                    // The produced part reaches the zoomed image's last row and column.
                    EXPECT_EQ(p.place.offsetX + p.place.producedWidth, p.zoomedWidth);
                    EXPECT_EQ(p.place.offsetY + p.place.producedHeight, p.zoomedHeight);
                    char text[32];
                    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(Digest(p.bytes)));
                    char expected[32];
                    std::snprintf(expected, sizeof expected, "0x%016llx",
                                  static_cast<unsigned long long>(kept.digest[format]));
                    EXPECT_STREQ(text, expected);
                }
            }
        }
    }
}

}  // namespace
