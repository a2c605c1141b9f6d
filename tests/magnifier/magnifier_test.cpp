// The magnifier: worked examples, lens placement, the windowed and filled lens
// against a model built pixel by pixel, the zoom step, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "operations/magnifier/magnifier.h"
#include "support/guarded_buffer.h"
#include "support/simd_levels.h"

namespace {

using namespace ZYP_image;
using zyp_test::GuardedBuffer;
using zyp_test::RandomBytes;

// The format index N ties the tests together: 0 is 8bit, 1 is 16bit, 2 is 24bit and 3 is three
// channels. kLayouts is indexed by the same N, so a change in this order would make the buffer
// sizes and the model below describe the wrong format.
static_assert(std::is_base_of_v<TgbMagnifier8bit, TgbMagnifier<0>>);
static_assert(std::is_base_of_v<TgbMagnifier16bit, TgbMagnifier<1>>);
static_assert(std::is_base_of_v<TgbMagnifier24bit, TgbMagnifier<2>>);
static_assert(std::is_base_of_v<TgbMagnifierThreeChannels, TgbMagnifier<3>>);

// Sees the work buffer and the rectangles a magnification leaves behind.
template <int N>
class Probe : public TgbMagnifier<N> {
public:
    // The this-> is required: the base class depends on N, so the compiler would not look for an
    // unqualified buffer there.
    const unsigned char* Buffer() const { return this->buffer; }
    std::int32_t Capacity() const { return this->bufferCapacity; }
};

// Byte counts from which the tests size images and pictures. An image takes rows * columns *
// sourceBytes, a picture takes width * height * planes * displayBytes. For 16bit the two differ,
// since windowing turns a two-byte sample into one byte. With three planes sourceBytes is 3, but
// one plane holds a single byte per pixel.
struct Layout {
    std::int32_t sourceBytes;   // per pixel, all channels
    std::int32_t displayBytes;  // per pixel of one plane after windowing
    std::int32_t planes;
    std::int32_t samples;       // samplesPerPixel
};
constexpr Layout kLayouts[] = {{1, 1, 1, 1}, {2, 1, 1, 1}, {3, 3, 1, 3}, {3, 1, 3, 3}};

// The defaults leave 8-bit values as they are, which LensBeyondTheRightEdgeIsFilledThere relies on
// when it expects image bytes of 10 to come out as 10.
struct Settings {
    std::int32_t highBit = 7;
    std::int32_t representation = 0;
    double displayScale = 1.0;
    double aspectRatio = 1.0;
    double center = 128.0;
    double width = 256.0;
    float slope = 1.0f;
    float intercept = 0.0f;
};

// Right and bottom are exclusive here, unlike in GetRegionSize, which counts both ends.
std::int32_t Area(const RECT& r) { return (r.right - r.left) * (r.bottom - r.top); }

// The lens picture before the zoom, built pixel by pixel from the image; the
// window levels serve as the reference for the windowing itself.
template <int N>
std::vector<unsigned char> ModelLens(const std::vector<unsigned char>& image, std::int32_t rows,
                                     std::int32_t columns, const Settings& s, RECT placed, std::int32_t fill,
                                     bool autoWindow, double center, double width)
{
    // Lens coordinates have their origin at the image's middle, with halves rounded down. For 37
    // columns w2 is 18, so x runs from -18 to 18 and the exclusive right limit is 19.
    const Layout& f = kLayouts[N];
    const std::int32_t w2 = columns / 2, h2 = rows / 2;
    // RECT's fields are LONG, which is not int32_t on every platform.
    RECT clip{std::max<std::int32_t>(placed.left, -w2), std::max<std::int32_t>(placed.top, -h2),
              std::min<std::int32_t>(placed.right, columns - w2), std::min<std::int32_t>(placed.bottom, rows - h2)};
    // A lens that misses the image would give a negative extent; clamped to 0, it leaves nothing
    // to copy and the picture stays fill.
    const std::int32_t cw = std::max<std::int32_t>(0, clip.right - clip.left),
                       ch = std::max<std::int32_t>(0, clip.bottom - clip.top);
    // Three-plane data has its samples of one pixel in separate planes, so one step within a plane
    // is one byte. The other formats keep all bytes of a pixel together.
    const std::int32_t planeBytes = f.planes == 3 ? 1 : f.sourceBytes;
    // The extra byte keeps the vector non-empty when the clip is empty, so that data() still
    // points at storage.
    std::vector<unsigned char> packed(static_cast<std::size_t>(cw) * ch * f.sourceBytes + 1);
    std::size_t at = 0;
    for (std::int32_t p = 0; p < f.planes; ++p)
        for (std::int32_t k = 0; k < ch; ++k)
            for (std::int32_t x = clip.left; x < clip.right; ++x) {
                // Rows are packed from the highest y down, the order in which the image itself is
                // stored. With 40 rows h2 is 20, so y = 19 is memory row 0 and y = -20 is memory
                // row 39.
                const std::int32_t y = clip.bottom - 1 - k;
                const std::size_t memoryRow = static_cast<std::size_t>(rows - h2 - 1 - y);
                const std::size_t pixel = memoryRow * columns + static_cast<std::size_t>(x + w2);
                for (std::int32_t b = 0; b < planeBytes; ++b)
                    packed[at++] = image[static_cast<std::size_t>(p) * rows * columns + pixel * planeBytes + b];
            }
    // The level is set up for the clipped part only, because fill must not go through the window
    // or influence the automatic stretch. It works in place, and for 16bit the result occupies
    // only the first cw * ch bytes of packed.
    TgbWindowLevel<N> level;
    level.Initialize(f.samples, ch, cw, s.representation, s.highBit, s.slope, s.intercept);
    const std::int32_t size = cw * ch * f.sourceBytes;
    level.ApplyWindow(packed.data(), size, packed.data(), center, width);
    // After the window a 16bit picture has one byte per pixel, so the stretch has to run as 8bit
    // over cw * ch bytes with neutral slope and intercept. The other formats keep their layout and
    // use the same level again.
    if (autoWindow && N == 1) {
        TgbWindowLevel<0> stretch;
        stretch.Initialize(1, ch, cw, 0, 7, 1.0f, 0.0f);
        stretch.ApplyAutoWindow(packed.data(), cw * ch, packed.data());
    } else if (autoWindow) {
        level.ApplyAutoWindow(packed.data(), size, packed.data());
    }
    const std::int32_t rw = placed.right - placed.left, rh = placed.bottom - placed.top;
    const std::int32_t db = f.displayBytes;
    // Everything starts as fill, and only the low byte of the value counts: 0x12A7 fills with
    // 0xA7.
    std::vector<unsigned char> lens(static_cast<std::size_t>(f.planes) * rw * rh * db,
                                    static_cast<unsigned char>(fill));
    for (std::int32_t p = 0; p < f.planes; ++p)
        for (std::int32_t j = 0; j < rh; ++j)
            for (std::int32_t i = 0; i < rw; ++i) {
                const std::int32_t x = placed.left + i, y = placed.bottom - 1 - j;
                // Pixels of the lens outside the clip keep the fill.
                if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) continue;
                // The windowed planes are cw * ch bytes apart, while those of the lens are rw * rh
                // apart. Neither plane offset needs the factor db, since db is 1 whenever there is
                // more than one plane.
                const std::size_t from =
                    static_cast<std::size_t>(p) * cw * ch + (static_cast<std::size_t>(clip.bottom - 1 - y) * cw +
                                                             static_cast<std::size_t>(x - clip.left)) * db;
                const std::size_t to = static_cast<std::size_t>(p) * rw * rh + (static_cast<std::size_t>(j) * rw + i) * db;
                std::memcpy(&lens[to], &packed[from], static_cast<std::size_t>(db));
            }
    return lens;
}

// The display rectangle of the lens picture, by the formulas of the zoom step.
RECT DisplayRect(std::int32_t rw, std::int32_t rh, double scale, double aspect)
{
    // The width is corrected for the aspect ratio and rounded first, then position and size are
    // scaled separately. The position truncates toward zero and the size rounds. For a 20 x 18
    // lens at scale 1.25 and aspect 0.8, a is 25, l0 is -12 and left is -15; the width 31.25
    // becomes 31, so right is 16. Vertically top is -11 and the height 22.5 becomes 23, so bottom
    // is 12.
    const auto a = static_cast<std::int32_t>(rw / aspect + 0.5);
    const std::int32_t l0 = -a / 2, t0 = -rh / 2;
    const auto left = static_cast<std::int32_t>(l0 * scale);
    const auto top = static_cast<std::int32_t>(t0 * scale);
    return RECT{left, top, left + static_cast<std::int32_t>(a * scale + 0.5),
                top + static_cast<std::int32_t>(rh * scale + 0.5)};
}

// Takes samplesPerPixel from the layout table, because Magnify refuses a count that does not fit
// the format. Tests of that refusal call the member Initialize directly.
template <int N>
void Initialize(TgbMagnifier<N>& m, std::int32_t rows, std::int32_t columns, const Settings& s)
{
    m.Initialize(kLayouts[N].samples, rows, columns, s.highBit, s.representation, s.displayScale, s.aspectRatio,
                 s.center, s.width, s.slope, s.intercept);
}

template <int N>
void WorkedExamples()
{
    struct Case {
        double scale, aspect;
        RECT display;
        std::int32_t result;
    };
    // The result packs the picture size as width + height * 65536: 100 x 100 gives 6553700 and 150
    // x 150 gives 9830550. An aspect ratio of 2 halves the width only, so 50 x 100 gives 6553650.
    // The zoom factor of 2.0 passed below does not change the size.
    const Case cases[] = {
        {1.0, 1.0, {-50, -50, 50, 50}, 6553700},
        {1.5, 1.0, {-75, -75, 75, 75}, 9830550},
        {1.0, 2.0, {-25, -50, 25, 50}, 6553650},
    };
    const Layout& f = kLayouts[N];
    const auto image = RandomBytes(static_cast<std::size_t>(512) * 512 * f.sourceBytes, 40 + N);
    for (const auto& c : cases) {
        TgbMagnifier<N> m;
        Settings s;
        s.displayScale = c.scale;
        s.aspectRatio = c.aspect;
        Initialize(m, 512, 512, s);
        // Sized to exactly one picture, so a write beyond it damages a guard.
        GuardedBuffer out(static_cast<std::size_t>(Area(c.display)) * f.planes * f.displayBytes);
        EXPECT_EQ(m.Magnify(image.data(), RECT{-50, -50, 50, 50}, out.data(), 2.0, false), c.result)
            << "format " << N << " scale " << c.scale << " aspect " << c.aspect;
        EXPECT_TRUE(out.GuardsIntact());
        EXPECT_STREQ(m.GetErrorText(), "");
    }
}

TEST(Magnifier, WorkedExamplesForEveryFormat)
{
    WorkedExamples<0>();
    WorkedExamples<1>();
    WorkedExamples<2>();
    WorkedExamples<3>();
}

TEST(Magnifier, PlacesTheLensSoItsCentreStaysOnTheImage)
{
    struct Case {
        std::int32_t rows, columns;
        RECT lens, placed;
    };
    // The expected rectangles follow from two limits with halves rounded down: left is at least
    // -(columns / 2) - w / 2, and right is at most columns - columns / 2 + w / 2. For 5 columns
    // and a lens 4 wide that is left >= -4 and right <= 5. Rows work alike. With 512 columns and a
    // width of 100, right is at most 306, so 300 .. 400 moves to 206 .. 306. A lens within the
    // limits is returned unchanged.
    const Case cases[] = {
        {512, 512, {300, 0, 400, 100}, {206, 0, 306, 100}},
        {512, 512, {-400, -400, -300, -300}, {-306, -306, -206, -206}},
        {512, 512, {10, 10, 40, 50}, {10, 10, 40, 50}},
        {512, 512, {-400, 0, 400, 10}, {-400, 0, 400, 10}},
        {5, 5, {10, 10, 14, 13}, {1, 1, 5, 4}},
        {5, 5, {-10, -10, -6, -7}, {-4, -3, 0, 0}},
        // Before Initialize the image is 0 x 0; a negative size counts as 0 x 0.
        {0, 0, {100, 100, 120, 130}, {-10, -15, 10, 15}},
        {-8, -8, {100, 100, 120, 130}, {-10, -15, 10, 15}},
        {4, 4, {5, 0, 106, 2}, {-49, 0, 52, 2}},
        // On an empty image an odd width loses a column: left falls back to its minimum.
        {0, 0, {100, 0, 121, 20}, {-10, -10, 10, 10}},
    };
    for (const auto& c : cases) {
        TgbMagnifier<0> m;
        Initialize(m, c.rows, c.columns, Settings{});
        RECT placed{};
        EXPECT_TRUE(m.PlaceLens(c.lens, &placed));
        EXPECT_EQ(placed.left, c.placed.left);
        EXPECT_EQ(placed.top, c.placed.top);
        EXPECT_EQ(placed.right, c.placed.right);
        EXPECT_EQ(placed.bottom, c.placed.bottom);
    }
    TgbMagnifier<0> m;
    // A null destination is refused with false.
    EXPECT_FALSE(m.PlaceLens(RECT{0, 0, 20, 20}, nullptr));
}

TEST(Magnifier, RegionSizeCountsBothEnds)
{
    TgbMagnifier<0> m0;
    TgbMagnifier<1> m1;
    TgbMagnifier<2> m2;
    TgbMagnifier<3> m3;
    // Both ends count, so 0 .. 9 is ten columns and ten rows: 100 pixels, times 1, 2, 3 and 3
    // bytes.
    const RECT r{0, 0, 9, 9};
    EXPECT_EQ(m0.GetRegionSize(r), 100);
    EXPECT_EQ(m1.GetRegionSize(r), 200);
    EXPECT_EQ(m2.GetRegionSize(r), 300);
    EXPECT_EQ(m3.GetRegionSize(r), 300);
    // An inverted rectangle is not clamped: 0 - 5 + 1 = -4 columns times 5 rows gives -20. A
    // negative size therefore need not be the overflow marker -1.
    EXPECT_EQ(m0.GetRegionSize(RECT{5, 5, 0, 9}), -20);
    // Not representable: reported as -1 rather than wrapped.
    EXPECT_EQ(m2.GetRegionSize(RECT{0, 0, 40000, 40000}), -1);
    // One row, but 2^32 columns, so the width alone exceeds 32 bits.
    EXPECT_EQ(m0.GetRegionSize(RECT{INT32_MIN, 0, INT32_MAX, 0}), -1);
    // No rows: the size is 0, however wide the rows would be.
    EXPECT_EQ(m2.GetRegionSize(RECT{0, 0, 800000000, -1}), 0);
    // The row count is 4 - 5 + 1 = 0, which has to win over the width that does not fit.
    EXPECT_EQ(m0.GetRegionSize(RECT{INT32_MIN, 5, INT32_MAX, 4}), 0);
}

// Lenses inside the image, across each edge and corner, and larger than it; on
// an image of odd and of even size.
std::vector<RECT> Lenses()
{
    // PlaceLens still shifts some of these. On 40 rows and 36 columns the second one moves to
    // (-27, -4, -9, 14), so nine of its 18 columns lie left of the image's first column at x = -18
    // and become fill.
    return {{-10, -9, 10, 9},   {-30, -4, -12, 14}, {5, -4, 30, 14},   {-8, -35, 10, -17},
            {-8, 8, 10, 28},    {-30, -35, -10, -15}, {4, 6, 28, 30},  {-25, -30, 25, 30},
            {-3, -2, 15, 17}};
}

// Checks both stages of a magnification: the work buffer against ModelLens, then the output
// against a separate TgbZoom run on the model's picture. Call 0 uses the window given to
// Initialize, call 1 adds the automatic window, and call 2 passes its own window through
// MagnifyWithWindow.
template <int N>
void LensAgainstModel(std::int32_t rows, std::int32_t columns, const Settings& s, double factor)
{
    const Layout& f = kLayouts[N];
    const auto image = RandomBytes(static_cast<std::size_t>(rows) * columns * f.sourceBytes, 70 + N + rows);
    for (const RECT& lens : Lenses()) {
        for (int call = 0; call < 3; ++call) {
            const bool autoWindow = call == 1;
            Probe<N> m;
            Initialize(m, rows, columns, s);
            m.SetFillValue(0x12A7);
            RECT placed{};
            // The placement is taken from the magnifier itself, so an error in it would not show
            // here; PlacesTheLensSoItsCentreStaysOnTheImage checks it against fixed numbers.
            m.PlaceLens(lens, &placed);
            const std::int32_t rw = placed.right - placed.left, rh = placed.bottom - placed.top;
            const RECT display = DisplayRect(rw, rh, s.displayScale, s.aspectRatio);
            GuardedBuffer out(static_cast<std::size_t>(Area(display)) * f.planes * f.displayBytes, 0xEE);
            const double center = call == 2 ? 90.0 : s.center;
            const double width = call == 2 ? 40.0 : s.width;
            const std::int32_t result = call == 2
                                            ? m.MagnifyWithWindow(image.data(), lens, out.data(), factor, center, width)
                                            : m.Magnify(image.data(), lens, out.data(), factor, autoWindow);
            const auto expected = ModelLens<N>(image, rows, columns, s, placed, 0x12A7, autoWindow, center, width);
            ASSERT_GT(result, 0) << "format " << N << " lens " << lens.left << "," << lens.top;
            // After a call the buffer still holds the windowed and filled lens from before the
            // zoom. Comparing it first tells an error in windowing or filling from one in the
            // zoom.
            ASSERT_EQ(std::vector<unsigned char>(m.Buffer(), m.Buffer() + expected.size()), expected)
                << "format " << N << " image " << rows << "x" << columns << " lens " << lens.left << ","
                << lens.top << "," << lens.right << "," << lens.bottom << " call " << call;

            // The zoom step: the lens picture zoomed into the display rectangle.
            TgbZoom<N> zoom;
            // The zoom takes the display rectangle as its target and the lens size as its source,
            // with rows before columns.
            zoom.Initialize(display.left, display.top, display.right, display.bottom, rh, rw);
            // Only the horizontal factor is divided by the aspect ratio. With scale 1.25, aspect
            // 0.8 and factor 1.5, fx is 2.34375 and fy is 1.875.
            const double fx = s.displayScale * factor / s.aspectRatio, fy = s.displayScale * factor;
            RECT produced{};
            ASSERT_TRUE(zoom.GetZoomRectXY(fx, fy, &produced));
            std::vector<unsigned char> zoomed(out.size());
            ASSERT_GT(zoom.ZoomXY(expected.data(), zoomed.data(), fx, fy), 0);
            const std::int32_t pw = produced.right - produced.left, ph = produced.bottom - produced.top;
            EXPECT_EQ(result, pw + ph * 65536);
            // The produced picture may be smaller than the display rectangle, so only its own
            // bytes are compared.
            const auto bytes = static_cast<std::size_t>(pw) * ph * f.planes * f.displayBytes;
            const auto contents = out.Contents();
            EXPECT_TRUE(std::equal(zoomed.begin(), zoomed.begin() + bytes, contents.begin()));
            EXPECT_TRUE(out.GuardsIntact());
        }
    }
}

template <int N>
void LensAgainstModelAllSettings()
{
    // The first two runs keep scale and aspect at 1 and differ in even or odd image size and in
    // the zoom factor. The third mixes even rows with odd columns and brings in scale, aspect,
    // representation and intercept together.
    Settings plain;
    plain.highBit = N == 1 ? 11 : 7;
    plain.center = N == 1 ? 30000.0 : 120.0;
    plain.width = N == 1 ? 40000.0 : 150.0;
    LensAgainstModel<N>(40, 36, plain, 1.0);
    LensAgainstModel<N>(41, 37, plain, 2.0);
    Settings scaled = plain;
    scaled.displayScale = 1.25;
    scaled.aspectRatio = 0.8;
    scaled.representation = 1;
    scaled.intercept = -1024.0f;
    LensAgainstModel<N>(40, 37, scaled, 1.5);
}

TEST(Magnifier, WindowedAndFilledLensMatchesTheModel)
{
    // The same checks run once per available SIMD level, since the results must not depend on it.
    // The limit holds for one pass of the loop, and the trace names the level in a failure.
    for (auto level : zyp_test::AvailableSimdLevels()) {
        zyp_test::ScopedSimdLevel limit(level);
        SCOPED_TRACE(zyp_test::SimdLevelName(level));
        LensAgainstModelAllSettings<0>();
        LensAgainstModelAllSettings<1>();
        LensAgainstModelAllSettings<2>();
        LensAgainstModelAllSettings<3>();
    }
}

TEST(Magnifier, LensBeyondTheRightEdgeIsFilledThere)
{
    // 512 x 512: the lens (300, 0, 400, 100) is placed at (206, 0, 306, 100) and
    // its columns x = 256 .. 305 lie beyond the image.
    const std::vector<unsigned char> image(512 * 512, 10);
    // At factor 1 with the default window the picture equals the lens pixel for pixel. Columns i =
    // 50 and up are fill, and 0x3C3 is cut to its low byte 0xC3.
    Probe<0> m;
    Initialize(m, 512, 512, Settings{});
    m.SetFillValue(0x3C3);
    std::vector<unsigned char> out(100 * 100);
    EXPECT_EQ(m.Magnify(image.data(), RECT{300, 0, 400, 100}, out.data(), 1.0, false), 100 + 100 * 65536);
    for (int j = 0; j < 100; ++j)
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(out[j * 100 + i], 206 + i >= 256 ? 0xC3 : 10) << j << "," << i;
}

// The enlarged lens is the middle of the zoomed lens picture, cut on every side:
// on a ramp under the lens its rows and columns run on evenly up to the
// picture's top row and right column, with no line from the lens's own edge.
template <int N>
void EnlargedRampRunsOn()
{
    const Layout& f = kLayouts[N];
    const std::int32_t size = 128;
    for (const bool vertical : {true, false}) {
        // Value 2 per image pixel: rows count from the bottom in memory, columns from the left.
        std::vector<unsigned char> image(static_cast<std::size_t>(size) * size * f.sourceBytes, 0);
        for (std::int32_t i = 0; i < size; ++i)
            for (std::int32_t j = 0; j < size; ++j) {
                // With 128 rows or columns, a step of 2 spans 0 to 254, so the ramp fits a byte
                // without wrapping.
                const auto v = static_cast<unsigned char>(vertical ? 254 - 2 * i : 2 * j);
                const std::size_t pixel = static_cast<std::size_t>(i) * size + j;
                if (f.planes == 3) {
                    for (std::size_t k = 0; k < 3; ++k) image[k * size * size + pixel] = v;
                } else {
                    // 16bit: the low byte of a little-endian sample of high bit 7.
                    for (std::int32_t b = 0; b < f.displayBytes; ++b) image[pixel * f.sourceBytes + b] = v;
                }
            }
        TgbMagnifier<N> m;
        Initialize(m, size, size, Settings{});
        const std::int32_t side = 40;
        GuardedBuffer out(static_cast<std::size_t>(side) * side * f.planes * f.displayBytes);
        // The lens has 40 x 40 pixels and the picture keeps that size, so at factor 2 only about
        // the middle 20 x 20 of them are visible.
        ASSERT_EQ(m.Magnify(image.data(), RECT{-20, -20, 20, 20}, out.data(), 2.0, false), side + side * 65536);
        ASSERT_TRUE(out.GuardsIntact());
        // Byte 0 of each picture pixel: the first plane, or the first byte of three.
        const auto at = [&](std::int32_t r, std::int32_t c) {
            return static_cast<int>(out.data()[(static_cast<std::size_t>(r) * side + c) * f.displayBytes]);
        };
        for (std::int32_t r = 0; r < side; ++r)
            for (std::int32_t c = 0; c < side; ++c) {
                // Zoomed by 2, a ramp of 2 per pixel climbs about 1 per picture pixel.
                if (vertical && r > 0) {
                    // The ramp falls from row to row, so adding 1 centres the expected step on 0.
                    // Steps from -2 to 0 pass, which leaves room for rounding, while a border line
                    // of another value would fail.
                    ASSERT_LE(std::abs(at(r, c) - at(r - 1, c) + 1), 1) << "format " << N << " row " << r;
                }
                if (!vertical && c > 0) {
                    // Mirrored for columns, where the ramp climbs: steps from 0 to 2 pass.
                    ASSERT_LE(std::abs(at(r, c) - at(r, c - 1) - 1), 1) << "format " << N << " column " << c;
                }
            }
    }
}

TEST(Magnifier, EnlargedLensFollowsTheImageUpToItsEdges)
{
    for (auto level : zyp_test::AvailableSimdLevels()) {
        zyp_test::ScopedSimdLevel limit(level);
        SCOPED_TRACE(zyp_test::SimdLevelName(level));
        EnlargedRampRunsOn<0>();
        EnlargedRampRunsOn<1>();
        EnlargedRampRunsOn<2>();
        EnlargedRampRunsOn<3>();
    }
}

// Without Initialize the image is empty, yet Magnify succeeds with a picture of the lens's size.
// The source is a one-byte array because a null source would be refused, and the output starts as
// 0 so that the fill shows it was written.
template <int N>
void FillOnlyBeforeInitialize()
{
    TgbMagnifier<N> m;
    m.SetFillValue(0x55);
    const Layout& f = kLayouts[N];
    const std::size_t bytes = 20 * 24 * static_cast<std::size_t>(f.planes * f.displayBytes);
    GuardedBuffer out(bytes, 0);
    const unsigned char image[1] = {0};
    EXPECT_EQ(m.Magnify(image, RECT{-10, -12, 10, 12}, out.data(), 1.0, true), 20 + 24 * 65536) << N;
    EXPECT_EQ(out.Contents(), std::vector<unsigned char>(bytes, 0x55)) << N;
    EXPECT_TRUE(out.GuardsIntact());
}

TEST(Magnifier, BeforeInitializeThePictureIsFillOnly)
{
    FillOnlyBeforeInitialize<0>();
    FillOnlyBeforeInitialize<1>();
    FillOnlyBeforeInitialize<2>();
    FillOnlyBeforeInitialize<3>();

    // An odd lens on the empty image is placed one column narrower; its picture
    // keeps the requested width and is fill throughout.
    TgbMagnifier<0> m;
    m.SetFillValue(0x66);
    GuardedBuffer out(21 * 20, 0);
    const unsigned char image[1] = {0};
    // The result reports 21 columns although the placed lens has only 20, so the last column must
    // be filled too.
    EXPECT_EQ(m.Magnify(image, RECT{100, 0, 121, 20}, out.data(), 1.0, false), 21 + 20 * 65536);
    EXPECT_EQ(out.Contents(), std::vector<unsigned char>(21 * 20, 0x66));
    EXPECT_TRUE(out.GuardsIntact());
}

TEST(Magnifier, AutomaticWindowOnEqualBytesGivesBlack)
{
    // 16-bit samples all 1000 window to one byte value; the stretch makes it 0.
    std::vector<unsigned char> words(64 * 64 * 2);
    for (std::size_t k = 0; k < words.size(); k += 2) {
        // 1000 is 0x03E8, stored low byte first as 0xE8, 0x03.
        words[k] = 1000 & 0xFF;
        words[k + 1] = 1000 >> 8;
    }
    const std::vector<unsigned char> bytes(64 * 64 * 3, 77);
    TgbMagnifier<0> m0;
    TgbMagnifier<1> m1;
    TgbMagnifier<2> m2;
    Settings s;
    // The 8bit and 24bit objects must be initialized before s is changed below, as the new values
    // are meant for the 16bit one alone.
    Initialize(m0, 64, 64, s);
    Initialize(m2, 64, 64, s);
    s.highBit = 15;
    s.center = 900;
    s.width = 1000;
    s.representation = 1;
    Initialize(m1, 64, 64, s);
    const RECT lens{-10, -10, 10, 10};
    std::vector<unsigned char> out(20 * 20 * 3, 1);
    EXPECT_EQ(m0.Magnify(bytes.data(), lens, out.data(), 2.0, true), 20 + 20 * 65536);
    EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + 400), std::vector<unsigned char>(400, 0));
    // Back to 1 before the next call: zeros left by the previous one would otherwise pass the
    // check even if nothing were written.
    std::fill(out.begin(), out.end(), 1);
    EXPECT_EQ(m1.Magnify(words.data(), lens, out.data(), 2.0, true), 20 + 20 * 65536);
    EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + 400), std::vector<unsigned char>(400, 0));
    std::fill(out.begin(), out.end(), 1);
    EXPECT_EQ(m2.Magnify(bytes.data(), lens, out.data(), 2.0, true), 20 + 20 * 65536);
    EXPECT_EQ(out, std::vector<unsigned char>(1200, 0));
}

// A refusal returns 0 from both Magnify and MagnifyWithWindow and writes nothing to the
// destination. Only the two oversized lenses set an error text; the others leave it empty, so the
// text alone does not tell success from refusal.
TEST(Magnifier, RefusalsLeaveTheDestinationAlone)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double factor, scale, aspect;
        RECT lens;
        std::int32_t samples;
        bool nullSource;
        const char* text;
    };
    const RECT good{-20, -20, 20, 20};
    const Case cases[] = {
        {"factor 0", 0.0, 1.0, 1.0, good, 1, false, ""},
        {"factor negative", -2.0, 1.0, 1.0, good, 1, false, ""},
        {"factor NaN", nan, 1.0, 1.0, good, 1, false, ""},
        {"scale 0", 2.0, 0.0, 1.0, good, 1, false, ""},
        {"scale NaN", 2.0, nan, 1.0, good, 1, false, ""},
        {"aspect 0", 2.0, 1.0, 0.0, good, 1, false, ""},
        {"aspect negative", 2.0, 1.0, -1.0, good, 1, false, ""},
        {"no width", 2.0, 1.0, 1.0, {5, -20, 5, 20}, 1, false, ""},
        {"no height", 2.0, 1.0, 1.0, {-20, 20, 20, -20}, 1, false, ""},
        {"samples 0", 2.0, 1.0, 1.0, good, 0, false, ""},
        {"samples 3", 2.0, 1.0, 1.0, good, 3, false, ""},
        {"null source", 2.0, 1.0, 1.0, good, 1, true, ""},
        {"display below 16", 2.0, 1.0, 1.0, {-7, -7, 7, 7}, 1, false, ""},
        {"area beyond int32", 2.0, 1.0, 1.0, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 1, false,
         "Memory allocation error"},
        {"buffer beyond int32", 2.0, 1.0, 1.0, {0, 0, 30000, 30000}, 1, false, "Memory allocation error"},
    };
    const auto image = RandomBytes(64 * 64, 5);
    for (const auto& c : cases) {
        TgbMagnifier<0> m;
        // Calls the member directly, since the helper would replace the sample count under test
        // with the fitting one.
        m.Initialize(c.samples, 64, 64, 7, 0, c.scale, c.aspect, 128, 256, 1.0f, 0.0f);
        GuardedBuffer out(40 * 40, 0x99);
        EXPECT_EQ(m.Magnify(c.nullSource ? nullptr : image.data(), c.lens, out.data(), c.factor, false), 0) << c.name;
        EXPECT_EQ(m.MagnifyWithWindow(c.nullSource ? nullptr : image.data(), c.lens, out.data(), c.factor, 100, 50),
                  0)
            << c.name;
        // Read after both calls, so the text is the one MagnifyWithWindow left.
        EXPECT_STREQ(m.GetErrorText(), c.text) << c.name;
        EXPECT_EQ(out.Contents(), std::vector<unsigned char>(40 * 40, 0x99)) << c.name;
        EXPECT_TRUE(out.GuardsIntact());
        // A later success empties the text.
        m.Initialize(1, 64, 64, 7, 0, 1.0, 1.0, 128, 256, 1.0f, 0.0f);
        // The same object works again after a new Initialize, so a refusal does not leave it
        // unusable.
        EXPECT_EQ(m.Magnify(image.data(), good, out.data(), 2.0, false), 40 + 40 * 65536) << c.name;
        EXPECT_STREQ(m.GetErrorText(), "");
    }
    TgbMagnifier<2> colour;
    // One sample per pixel does not fit the 24bit format. The image has only 64 * 64 bytes, a
    // third of what 24bit needs, so the refusal has to come before pixels are read.
    colour.Initialize(1, 64, 64, 7, 0, 1.0, 1.0, 128, 256, 1.0f, 0.0f);
    GuardedBuffer out(40 * 40 * 3, 0x99);
    EXPECT_EQ(colour.Magnify(image.data(), good, out.data(), 2.0, false), 0);
    EXPECT_EQ(out.Contents(), std::vector<unsigned char>(40 * 40 * 3, 0x99));
}

TEST(Magnifier, WorkBufferOnlyGrowsAndSmallerLensesStillMatch)
{
    const auto image = RandomBytes(100 * 100 * 2, 9);
    Settings s;
    s.highBit = 15;
    s.center = 30000;
    s.width = 50000;
    Probe<1> reused;
    Initialize(reused, 100, 100, s);
    std::vector<unsigned char> out(60 * 60);
    ASSERT_GT(reused.Magnify(image.data(), RECT{-30, -30, 30, 30}, out.data(), 2.0, false), 0);
    // 60 * 60 pixels at one display byte each, although the source has two bytes per pixel.
    EXPECT_EQ(reused.Capacity(), 3600);
    const RECT small{-40, 5, -20, 25};
    std::vector<unsigned char> a(20 * 20), b(20 * 20);
    // The smaller lens uses only 400 of the 3600 bytes, so the rest still holds the first picture.
    // The automatic window is on because stretching over stale bytes as well could change its
    // result.
    ASSERT_GT(reused.Magnify(image.data(), small, a.data(), 1.5, true), 0);
    EXPECT_EQ(reused.Capacity(), 3600);
    Probe<1> fresh;
    Initialize(fresh, 100, 100, s);
    ASSERT_GT(fresh.Magnify(image.data(), small, b.data(), 1.5, true), 0);
    EXPECT_EQ(fresh.Capacity(), 400);
    // A reused object must give the same picture as a fresh one whose buffer fits exactly; a
    // difference would mean that earlier contents or the larger capacity leaked into the result.
    EXPECT_EQ(a, b);
}

}  // namespace
