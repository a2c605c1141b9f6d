// Each class's interfaces give exactly what the operation classes of its own
// pixel format give on the same input.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Server/com_wrappers.h"
#include "support/com_test_helpers.h"

using namespace ZYP_image;
using namespace zyp_test;

namespace {

// Feeds the same generated bytes to a COM object and to the operation class of the same format,
// and requires equal results and equal output. CompareFormat<N> creates class N, goes through its
// seven interfaces one after another and compares each with the matching template instantiated for
// N. CompareZoom and CompareFlip hold the steps that two interfaces share. The test runs this for
// four formats, then checks the sizes brought back against each other and against the image
// dimensions.
std::vector<unsigned char> Pattern(std::size_t n, std::uint32_t seed)
{
    std::vector<unsigned char> bytes(n);
    std::uint32_t x = seed;
    for (auto& b : bytes) {
        // Unsigned 32-bit arithmetic wraps, so a seed gives the same bytes on every run. The top
        // byte is used because the low bits of such a generator repeat after short periods.
        x = x * 1664525u + 1013904223u;
        b = static_cast<unsigned char>(x >> 24);
    }
    return bytes;
}

// Two buffers are sized from this: the image by bytesPerPixel, the samples by samplesPerPixel *
// bytesPerSample. For {1, 2, 1} at 24 by 20 that is 480 and 960 bytes.
struct Format {
    std::int32_t samplesPerPixel;  // window level and magnifier
    std::int32_t bytesPerSample;
    std::int32_t bytesPerPixel;  // zoom, rotate, flips
};

// The sides differ, so height and width exchanged on the way through a wrapper can change the
// result.
constexpr std::int32_t kHeight = 24;
constexpr std::int32_t kWidth = 20;

template <class ComInterface, class Operation>
void CompareZoom(ComInterface* com, Operation& direct, const std::vector<unsigned char>& image, double fx, double fy)
{
    EXPECT_EQ(com->Initialize(-50, -30, 60, 70, kHeight, kWidth), direct.Initialize(-50, -30, 60, 70, kHeight, kWidth));
    RECT a{}, b{};
    EXPECT_EQ(com->GetZoomRectXY(fx, fy, &a), direct.GetZoomRectXY(fx, fy, &b));
    // RECT is four integers of one size with no padding, so comparing raw bytes compares just the
    // coordinates.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof(RECT)), 0);
    const std::int32_t size = direct.GetBufferSizeXY(fx, fy);
    // Stops before the casts below, where a negative size would turn into a huge vector length.
    // The return leaves only this helper; the caller carries on.
    ASSERT_GT(size, 0);
    EXPECT_EQ(com->GetBufferSizeXY(fx, fy), size);
    std::vector<unsigned char> viaCom(static_cast<std::size_t>(size)), viaClass(static_cast<std::size_t>(size));
    EXPECT_EQ(com->ZoomXY(image.data(), viaCom.data(), fx, fy), direct.ZoomXY(image.data(), viaClass.data(), fx, fy));
    EXPECT_EQ(viaCom, viaClass);
}

template <class ComInterface, class Operation>
void CompareFlip(ComInterface* com, Operation& direct, const std::vector<unsigned char>& image)
{
    // Flip works in place, so each side needs its own copy of the image.
    std::vector<unsigned char> viaCom = image, viaClass = image;
    com->Initialize(kHeight, kWidth);
    direct.Initialize(kHeight, kWidth);
    EXPECT_EQ(com->Flip(viaCom.data(), 3), direct.Flip(viaClass.data(), 3));
    EXPECT_EQ(viaCom, viaClass);
    // Two flips that did nothing would agree with each other; this rules that out.
    EXPECT_NE(viaCom, image);
}

// N picks both the row of kClasses and the template instantiation, so row N must be the class of
// format N. The two out parameters carry sizes back for comparison across formats.
template <int N>
void CompareFormat(const Format& f, std::int32_t* zoomBufferSize, std::int32_t* windowedBytes)
{
    IUnknown* object = Create(*kClasses[N].clsid);
    ASSERT_NE(object, nullptr);
    const auto image = Pattern(std::size_t(kHeight) * kWidth * f.bytesPerPixel, 11 + N);
    const auto samples = Pattern(std::size_t(kHeight) * kWidth * f.samplesPerPixel * f.bytesPerSample, 97 + N);
    // Index of the top bit in a sample: 7 for one byte, 15 for two.
    const std::int32_t highBit = f.bytesPerSample * 8 - 1;

    {
        auto* com = Query<IZoom>(object, IID_IZoom);
        TgbZoom<N> direct;
        CompareZoom(com, direct, image, 1.75, 2.5);
        // A second Initialize with ample room: at factor 2.0 the image becomes 48 by 40 and fits
        // whole, so the buffer size varies between formats only by bytes per pixel.
        EXPECT_TRUE(com->Initialize(0, 0, 200, 200, kHeight, kWidth));
        *zoomBufferSize = com->GetBufferSize(2.0);
        com->Release();
    }
    {
        auto* com = Query<IBicubicZoom>(object, IID_IBicubicZoom);
        TgbBicubicZoom<N> direct;
        CompareZoom(com, direct, image, 2.25, 1.5);
        com->Release();
    }
    {
        auto* com = Query<IRotate>(object, IID_IRotate);
        TgbRotate<N> direct;
        // The rotate takes the source's size from the rectangle where it lies.
        const RECT at = {-7, 3, -7 + kWidth, 3 + kHeight};
        // The rectangle runs from -7 to 13 and from 3 to 27, which is 20 wide and 24 high like the
        // image.
        EXPECT_EQ(com->Initialize(at.left, at.top, at.right, at.bottom, kHeight, kWidth),
                  direct.Initialize(at.left, at.top, at.right, at.bottom, kHeight, kWidth));
        const std::int32_t size = direct.GetBufferSize(270.0);
        ASSERT_GT(size, 0);
        EXPECT_EQ(com->GetBufferSize(270.0), size);
        std::vector<unsigned char> viaCom(static_cast<std::size_t>(size)), viaClass(static_cast<std::size_t>(size));
        EXPECT_EQ(com->Rotate(image.data(), viaCom.data(), 270.0), direct.Rotate(image.data(), viaClass.data(), 270.0));
        EXPECT_EQ(viaCom, viaClass);
        com->Release();
    }
    {
        auto* com = Query<IWindowLevel>(object, IID_IWindowLevel);
        TgbWindowLevel<N> direct;
        // Signed samples with an intercept, so the 16-bit reading shows.
        EXPECT_EQ(com->Initialize(f.samplesPerPixel, kHeight, kWidth, 1, highBit, 1.5f, -300.0f),
                  direct.Initialize(f.samplesPerPixel, kHeight, kWidth, 1, highBit, 1.5f, -300.0f));
        const std::int32_t size = direct.GetOutputSize();
        EXPECT_EQ(com->GetOutputSize(), size);
        std::vector<unsigned char> viaCom(static_cast<std::size_t>(size)), viaClass(static_cast<std::size_t>(size));
        *windowedBytes = com->ApplyWindow(samples.data(), size, viaCom.data(), 40.0, 300.0);
        EXPECT_EQ(*windowedBytes, direct.ApplyWindow(samples.data(), size, viaClass.data(), 40.0, 300.0));
        EXPECT_EQ(viaCom, viaClass);
        EXPECT_EQ(com->ApplyAutoWindow(samples.data(), size, viaCom.data()),
                  direct.ApplyAutoWindow(samples.data(), size, viaClass.data()));
        EXPECT_EQ(viaCom, viaClass);
        // Read after the automatic window has run, so the window each side ended with is compared
        // as well as the bytes.
        EXPECT_EQ(com->GetWindowCenter(), direct.GetWindowCenter());
        EXPECT_EQ(com->GetWindowWidth(), direct.GetWindowWidth());
        com->Release();
    }
    {
        auto* com = Query<IMagnifier>(object, IID_IMagnifier);
        TgbMagnifier<N> direct;
        EXPECT_EQ(com->Initialize(f.samplesPerPixel, kHeight, kWidth, highBit, 0, 1.5, 1.25, 90.0, 120.0, 1.0f, 0.0f),
                  direct.Initialize(f.samplesPerPixel, kHeight, kWidth, highBit, 0, 1.5, 1.25, 90.0, 120.0, 1.0f,
                                    0.0f));
        // 0x1FE is 510, more than one byte holds, so both sides must also agree on how it is
        // stored in 8-bit samples.
        com->SetFillValue(0x1FE);
        direct.SetFillValue(0x1FE);
        const RECT lens = {-14, 3, 6, 19};  // reaches past the image edge, so the fill shows
        std::vector<unsigned char> viaCom(4096, 0), viaClass(4096, 0);
        const std::int32_t produced = direct.Magnify(samples.data(), lens, viaClass.data(), 2.0, true);
        EXPECT_GT(produced, 0);
        EXPECT_EQ(com->Magnify(samples.data(), lens, viaCom.data(), 2.0, true), produced);
        // Whole buffers are compared, so a byte that one side alone writes past the produced count
        // also shows.
        EXPECT_EQ(viaCom, viaClass);
        RECT a{}, b{};
        EXPECT_EQ(com->PlaceLens({-100, -100, -60, -70}, &a), direct.PlaceLens({-100, -100, -60, -70}, &b));
        EXPECT_EQ(std::memcmp(&a, &b, sizeof(RECT)), 0);
        EXPECT_EQ(com->GetRegionSize(lens), direct.GetRegionSize(lens));
        com->Release();
    }
    {
        auto* com = Query<IFlipVertical>(object, IID_IFlipVertical);
        TgbFlipVertical<N> direct;
        CompareFlip(com, direct, image);
        com->Release();
    }
    {
        auto* com = Query<IFlipHorizontal>(object, IID_IFlipHorizontal);
        TgbFlipHorizontal<N> direct;
        CompareFlip(com, direct, image);
        com->Release();
    }
    // Each block gave back the reference its Query took, so the creator's must be the last.
    EXPECT_EQ(object->Release(), 0u);
}

TEST(FormatForwarding, EachClassRunsTheOperationsOfItsFormat)
{
    // Rows follow the order of kClasses. Template arguments must be constants, so the four calls
    // are written out instead of looped.
    const Format formats[] = {{1, 1, 1}, {1, 2, 1}, {3, 1, 3}, {3, 1, 3}};
    std::int32_t zoomSize[4] = {}, windowed[4] = {};
    {
        SCOPED_TRACE("8bit");
        CompareFormat<0>(formats[0], &zoomSize[0], &windowed[0]);
    }
    {
        SCOPED_TRACE("16bit");
        CompareFormat<1>(formats[1], &zoomSize[1], &windowed[1]);
    }
    {
        SCOPED_TRACE("24bit");
        CompareFormat<2>(formats[2], &zoomSize[2], &windowed[2]);
    }
    {
        SCOPED_TRACE("8bitThreeChannels");
        CompareFormat<3>(formats[3], &zoomSize[3], &windowed[3]);
    }
    const std::int32_t samples = kHeight * kWidth;
    // The 16bit class reads two bytes a sample; the others one.
    EXPECT_EQ(windowed[0], samples);
    // With 480 pixels the expected counts are 480, 960, 1440 and 1440 bytes.
    EXPECT_EQ(windowed[1], 2 * samples);
    EXPECT_EQ(windowed[2], 3 * samples);
    EXPECT_EQ(windowed[3], 3 * samples);
    // Zoom: one byte a pixel for 8bit and 16bit, three for the others.
    EXPECT_GT(zoomSize[0], 0);
    EXPECT_EQ(zoomSize[1], zoomSize[0]);
    EXPECT_EQ(zoomSize[2], 3 * zoomSize[0]);
    EXPECT_EQ(zoomSize[3], 3 * zoomSize[0]);
}

}  // namespace
