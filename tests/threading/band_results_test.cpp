// Every family and format gives the same bytes at every thread count, on random
// sizes, factors, clippings and windows: the bands' edges fall on different
// rows, including rows whose neighbours in the source belong to another band.
#include "operations/bicubic_zoom/bicubic_zoom.h"
#include "operations/flip/flip_horizontal.h"
#include "operations/flip/flip_vertical.h"
#include "operations/magnifier/magnifier.h"
#include "operations/rotate/rotate.h"
#include "operations/window_level/window_level.h"
#include "operations/zoom/zoom.h"
#include "thread_count_fixture.h"

using namespace ZYP_image;
using namespace zyp_test;

namespace {

// Twelve is the least common multiple of 2, 3 and 4, so the choices made below by c % 2, c % 3 and
// c % 4 meet in every combination they can.
constexpr int kCases = 12;
// Indexed by the format number, 0 to 3. Format 1 counts one byte here because its zooms, turns and
// flips are run on one-byte pixels; the window and magnifier cases give it two-byte source samples
// themselves.
constexpr std::int32_t kPixelBytes[] = {1, 1, 3, 3};

// The result code in front of the bytes, so a differing result shows too.
std::vector<unsigned char> WithResult(std::int32_t result, std::vector<unsigned char> bytes)
{
    // Lowest byte first, so 258 becomes 2, 1, 0, 0. The cast to unsigned makes the shift well
    // defined for negative results: -1 becomes four bytes of 0xFF.
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<unsigned char>(static_cast<std::uint32_t>(result) >> (8 * k)));
    return bytes;
}

// Each helper draws its random input and sets up the operation once per case, outside the lambda,
// so every run of that lambda works on the same input. Buffers that get written are made inside
// the lambda, so no run sees what an earlier one left behind.
class BandResults : public ThreadCountTest {
protected:
    // Zoom and bicubic zoom share the contract: random source, rectangle and
    // factors, sometimes exactly 1, sometimes a clipped part of the zoomed image;
    // a zoom may also be called with a factor other than its stored geometry's
    // (the bicubic zoom keeps none, so its calls take the size's factor).
    template <class Zoom>
    void ZoomCases(std::int32_t format, const char* name, bool storedGeometry)
    {
        for (int c = 0; c < kCases; ++c) {
            const std::int32_t h = Uniform(16, 80), w = Uniform(16, 80);
            const std::vector<unsigned char> source = RandomBytes(static_cast<std::size_t>(h) * w * kPixelBytes[format]);
            const std::int32_t left = Uniform(-60, 40), top = Uniform(-60, 40);
            const RECT rect = {left, top, left + Uniform(16, 160), top + Uniform(16, 160)};
            // Exactly 1 for cases 0, 5 and 10.
            const double fx = c % 5 == 0 ? 1.0 : UniformReal(0.3, 3.5);
            // Only odd cases use fy, so equal factors reach the two-factor calls in cases 3 and 9,
            // and case 5 pairs a horizontal factor of 1 with a random vertical one.
            const double fy = c % 3 == 0 ? fx : UniformReal(0.3, 3.5);
            // Applies to cases 2, 6 and 10, which are even and so take the one-factor call. The
            // output buffer keeps the size that was asked for with fx.
            const double later = storedGeometry && c % 4 == 2 ? fx * UniformReal(0.5, 1.5) : fx;
            Zoom zoom;
            zoom.Initialize(rect.left, rect.top, rect.right, rect.bottom, h, w);
            // Even cases ask for the size with one factor, odd ones with two. The lambda must
            // choose by the same test, or the buffer would be sized for a different call.
            const std::int32_t size = c % 2 == 0 ? zoom.GetBufferSize(fx) : zoom.GetBufferSizeXY(fx, fy);
            // Nothing to compare without output, and a negative size would turn into a huge vector
            // size in the cast below.
            if (size <= 0) continue;
            ExpectSameAtEveryThreadCount(std::string(name) + " case " + std::to_string(c), [&] {
                std::vector<unsigned char> out(static_cast<std::size_t>(size));
                // Kept in a variable so the call is finished before out is copied for WithResult;
                // the order in which function arguments are evaluated is not fixed.
                const std::int32_t written = c % 2 == 0 ? zoom.Zoom(source.data(), out.data(), later)
                                                        : zoom.ZoomXY(source.data(), out.data(), fx, fy);
                return WithResult(written, out);
            });
        }
    }

    // Widths on both sides of the band unit of the turns.
    template <class Rotate>
    void RotateCases(std::int32_t format, const char* name)
    {
        // Taken in turn by c % 3, so each angle gets four of the twelve cases.
        const double kAngles[] = {90.0, 270.0, 180.0};
        for (int c = 0; c < kCases; ++c) {
            const std::int32_t h = Uniform(16, 90), w = Uniform(16, 420);
            const std::vector<unsigned char> source = RandomBytes(static_cast<std::size_t>(h) * w * kPixelBytes[format]);
            const double angle = kAngles[c % 3];
            Rotate rotate;
            // The rectangle is as large as the image, w by h, only moved by -3 and 5, so no
            // scaling comes in.
            rotate.Initialize(-3, 5, w - 3, h + 5, h, w);
            const std::int32_t size = rotate.GetBufferSize(angle);
            // A failure here leaves only this helper: the remaining cases of the format are
            // dropped, but the test goes on to the next format.
            ASSERT_GT(size, 0);
            ExpectSameAtEveryThreadCount(std::string(name) + " case " + std::to_string(c), [&] {
                std::vector<unsigned char> out(static_cast<std::size_t>(size));
                return WithResult(rotate.Rotate(source.data(), out.data(), angle), out);
            });
        }
    }

    // Serves both flip directions, since they share the Initialize and Flip calls.
    template <class Flip>
    void FlipCases(std::int32_t format, const char* name)
    {
        for (int c = 0; c < kCases; ++c) {
            const std::int32_t h = Uniform(16, 70), w = Uniform(16, 70);
            const std::vector<unsigned char> image = RandomBytes(static_cast<std::size_t>(h) * w * kPixelBytes[format]);
            Flip flip;
            flip.Initialize(h, w);
            ExpectSameAtEveryThreadCount(std::string(name) + " case " + std::to_string(c), [&] {
                // Flip overwrites its buffer, so each run needs a new copy; otherwise the second
                // run would flip the first one's output.
                std::vector<unsigned char> buffer = image;
                return WithResult(flip.Flip(buffer.data(), 7), buffer);
            });
        }
    }

    // Sample counts of every remainder of the packed bulk; in place as the
    // magnifier calls it, and into a buffer of its own.
    template <class WindowLevel>
    void WindowCases(std::int32_t format, const char* name)
    {
        // The same table serves as the sample count, because each output sample takes one byte.
        const std::int32_t samplesPerPixel = kPixelBytes[format];
        const std::int32_t sampleBytes = format == 1 ? 2 : 1;
        for (int c = 0; c < kCases; ++c) {
            const std::int32_t h = Uniform(2, 60), w = Uniform(2, 60);
            // Counts samples, which is also the output size in bytes. A 10 by 7 image has 210
            // samples in format 2; in format 1 it has 70, read from 140 source bytes.
            const std::size_t n = static_cast<std::size_t>(h) * w * samplesPerPixel;
            const std::vector<unsigned char> source = RandomBytes(n * sampleBytes);
            // In-place cases are 0, 3, 6 and 9. Automatic ones are odd, so 3 and 9 run
            // automatically in place, and 0 and 6 in place with a given window.
            const bool inPlace = c % 3 == 0;
            const bool automatic = c % 2 == 1;
            // The range reaches below zero and, for one-byte samples, above 255, so some windows
            // lie partly or wholly outside the sample values.
            const double center = UniformReal(-100.0, format == 1 ? 40000.0 : 300.0);
            const double width = UniformReal(0.5, format == 1 ? 20000.0 : 400.0);
            WindowLevel level;
            // Cases 0, 4 and 8 combine representation 1 with an intercept of -1024. They are even,
            // so they go through ApplyWindow with a given center and width.
            level.Initialize(samplesPerPixel, h, w, c % 4 == 0 ? 1 : 0, format == 1 ? 15 : 7, 1.0f,
                             c % 4 == 0 ? -1024.0f : 0.0f);
            ExpectSameAtEveryThreadCount(std::string(name) + " case " + std::to_string(c), [&] {
                // Copied for each run because the in-place cases overwrite it.
                std::vector<unsigned char> in = source;
                std::vector<unsigned char> out(n);
                unsigned char* to = inPlace ? in.data() : out.data();
                const std::int32_t size = static_cast<std::int32_t>(n);
                const std::int32_t read = automatic ? level.ApplyAutoWindow(in.data(), size, to)
                                                    : level.ApplyWindow(in.data(), size, to, center, width);
                // Takes exactly n bytes: for format 1 in place, the buffer is 2 * n long and its
                // second half is not output.
                std::vector<unsigned char> result(to, to + n);
                // Read after the call, so the bounds belong to this run. A differing window then
                // shows even where the pixels happen to agree.
                result.push_back(static_cast<unsigned char>(level.GetWindowLow()));
                result.push_back(static_cast<unsigned char>(level.GetWindowHigh()));
                return WithResult(read, result);
            });
        }
    }

    template <class Magnifier>
    void MagnifierCases(std::int32_t format, const char* name)
    {
        // Format 1 reads two-byte samples here, while its output still takes one byte per pixel.
        const std::int32_t sourcePixelBytes = format == 1 ? 2 : kPixelBytes[format];
        for (int c = 0; c < kCases; ++c) {
            const std::int32_t h = Uniform(16, 90), w = Uniform(16, 90);
            const std::vector<unsigned char> source = RandomBytes(static_cast<std::size_t>(h) * w * sourcePixelBytes);
            const std::int32_t lw = Uniform(16, 100), lh = Uniform(16, 100);
            const std::int32_t lx = Uniform(-60, 40), ly = Uniform(-60, 40);
            const RECT lens = {lx, ly, lx + lw, ly + lh};
            // Also sizes the output buffer below, with three extra rows and columns: a lens 50
            // wide at scale 1.25 gives 62.5 + 3, cut to 65 columns.
            const double scale = UniformReal(0.8, 1.6);
            const double factor = UniformReal(0.8, 3.0);
            Magnifier magnifier;
            magnifier.Initialize(kPixelBytes[format], h, w, format == 1 ? 11 : 7, 0, scale, 1.0,
                                 format == 1 ? 2000.0 : 120.0, format == 1 ? 3000.0 : 200.0, 1.0f, 0.0f);
            // Runs from 0 to 187 over the twelve cases, so it fits in a byte and differs from case
            // to case.
            magnifier.SetFillValue(c * 17);
            // The display rectangle the zoom step uses bounds the picture.
            const std::size_t room = static_cast<std::size_t>(lw * scale + 3) * static_cast<std::size_t>(lh * scale + 3) *
                                     static_cast<std::size_t>(kPixelBytes[format]);
            ExpectSameAtEveryThreadCount(std::string(name) + " case " + std::to_string(c), [&] {
                std::vector<unsigned char> out(room);
                return WithResult(magnifier.Magnify(source.data(), lens, out.data(), factor, c % 2 == 0), out);
            });
        }
    }
};

TEST_F(BandResults, Zoom)
{
    // The template argument picks the code under test and the first parameter picks the buffer
    // sizes, so the two numbers must agree; nothing checks this.
    ZoomCases<TgbZoom<0>>(0, "zoom 8bit", true);
    ZoomCases<TgbZoom<1>>(1, "zoom 16bit", true);
    ZoomCases<TgbZoom<2>>(2, "zoom 24bit", true);
    ZoomCases<TgbZoom<3>>(3, "zoom 8bitThreeChannels", true);
}

TEST_F(BandResults, BicubicZoom)
{
    // Passing false keeps the later factor equal to the one the size was computed with.
    ZoomCases<TgbBicubicZoom<0>>(0, "bicubic 8bit", false);
    ZoomCases<TgbBicubicZoom<1>>(1, "bicubic 16bit", false);
    ZoomCases<TgbBicubicZoom<2>>(2, "bicubic 24bit", false);
    ZoomCases<TgbBicubicZoom<3>>(3, "bicubic 8bitThreeChannels", false);
}

TEST_F(BandResults, Rotate)
{
    RotateCases<TgbRotate<0>>(0, "rotate 8bit");
    RotateCases<TgbRotate<1>>(1, "rotate 16bit");
    RotateCases<TgbRotate<2>>(2, "rotate 24bit");
    RotateCases<TgbRotate<3>>(3, "rotate 8bitThreeChannels");
}

TEST_F(BandResults, Flips)
{
    FlipCases<TgbFlipVertical<0>>(0, "vertical 8bit");
    FlipCases<TgbFlipVertical<1>>(1, "vertical 16bit");
    FlipCases<TgbFlipVertical<2>>(2, "vertical 24bit");
    FlipCases<TgbFlipVertical<3>>(3, "vertical 8bitThreeChannels");
    FlipCases<TgbFlipHorizontal<0>>(0, "horizontal 8bit");
    FlipCases<TgbFlipHorizontal<1>>(1, "horizontal 16bit");
    FlipCases<TgbFlipHorizontal<2>>(2, "horizontal 24bit");
    FlipCases<TgbFlipHorizontal<3>>(3, "horizontal 8bitThreeChannels");
}

TEST_F(BandResults, WindowLevel)
{
    WindowCases<TgbWindowLevel<0>>(0, "window 8bit");
    WindowCases<TgbWindowLevel<1>>(1, "window 16bit");
    WindowCases<TgbWindowLevel<2>>(2, "window 24bit");
    WindowCases<TgbWindowLevel<3>>(3, "window 8bitThreeChannels");
}

// 16-bit rows lying apart in an image, windowed into packed bytes as the
// magnifier does with its lens: the bytes and result of the same rows packed
// first and windowed, at every thread count. Widths of every remainder of the
// packed bulk, so band and piece edges fall inside rows.
TEST_F(BandResults, WindowLevelFromRows)
{
    for (int c = 0; c < kCases; ++c) {
        const std::int32_t h = Uniform(1, 80), w = Uniform(1, 200);
        // The distance between row starts: w samples of two bytes plus 0 to 9 spare samples. With
        // w = 20 and 3 spare ones it is 46 bytes, of which 40 are picture; with no spare ones the
        // rows touch.
        const std::int64_t rowBytes = 2 * (static_cast<std::int64_t>(w) + Uniform(0, 9));
        // Twelve-bit samples under a window of that range: most samples fall
        // inside it, where the bulk and the tail rule can differ.
        std::vector<unsigned char> image = RandomBytes(static_cast<std::size_t>(rowBytes * h));
        // Odd positions are the high bytes of little-endian samples; clearing their upper four
        // bits limits values to 4095. Bytes 0xAB 0xCD become 0x0DAB, which is 3499.
        for (std::size_t k = 1; k < image.size(); k += 2) image[k] &= 0x0F;
        std::vector<unsigned char> packed;
        // Copies just the 2 * w picture bytes of each row and leaves out the spare ones.
        for (std::int32_t k = 0; k < h; ++k)
            packed.insert(packed.end(), image.begin() + k * rowBytes, image.begin() + k * rowBytes + 2 * w);
        const std::int32_t n = h * w;
        const double center = UniformReal(-100.0, 4200.0);
        const double width = UniformReal(0.5, 4000.0);
        // Representation follows c % 3 and the intercept c % 4, so they also occur apart: both are
        // set in case 0, only the first in 3, 6 and 9, only the second in 4 and 8.
        const std::int32_t representation = c % 3 == 0 ? 1 : 0;
        const float intercept = c % 4 == 0 ? -1024.0f : 0.0f;
        // Two objects, because each keeps the window bounds of its own last call; with one, the
        // bounds check below would compare a value with itself.
        TgbWindowLevel<1> level;
        TgbWindowLevel<1> packedLevel;
        level.Initialize(1, h, w, representation, 15, 1.0f, intercept);
        packedLevel.Initialize(1, h, w, representation, 15, 1.0f, intercept);
        const std::string what = "window 16bit from rows case " + std::to_string(c);
        ExpectSameAtEveryThreadCount(what, [&] {
            std::vector<unsigned char> expected(static_cast<std::size_t>(n));
            // Computed again in every run, so the packed path is also exercised at each thread
            // count.
            const std::int32_t expectedResult = packedLevel.ApplyWindow(packed.data(), n, expected.data(), center, width);
            std::vector<unsigned char> out(static_cast<std::size_t>(n));
            // n counts samples over all rows, not bytes, and leaves out the spare ones; rowBytes
            // alone tells the call where the next row starts.
            const std::int32_t result = level.ApplyWindowToRows(image.data(), rowBytes, n, out.data(), center, width);
            // These checks compare the two paths within one run; the returned bytes serve the
            // comparison between thread counts.
            EXPECT_EQ(result, expectedResult) << what;
            EXPECT_EQ(out, expected) << what;
            EXPECT_EQ(level.GetWindowLow(), packedLevel.GetWindowLow()) << what;
            EXPECT_EQ(level.GetWindowHigh(), packedLevel.GetWindowHigh()) << what;
            return WithResult(result, out);
        });
    }
}

TEST_F(BandResults, Magnifier)
{
    MagnifierCases<TgbMagnifier<0>>(0, "magnifier 8bit");
    MagnifierCases<TgbMagnifier<1>>(1, "magnifier 16bit");
    MagnifierCases<TgbMagnifier<2>>(2, "magnifier 24bit");
    MagnifierCases<TgbMagnifier<3>>(3, "magnifier 8bitThreeChannels");
}

}  // namespace
