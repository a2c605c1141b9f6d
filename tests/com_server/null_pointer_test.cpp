// Every method of every interface that takes a buffer or rectangle pointer
// refuses a null one with its failure result and writes nothing through the
// pointers it was given, on a geometry that would otherwise succeed.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "support/com_test_helpers.h"

using namespace ZYP_image;
using namespace zyp_test;

namespace {

// Runs a table of calls, each with one null pointer, against every class in kClasses, and expects
// a zero result and an untouched destination. For each class the test queries seven interfaces
// into Objects and initializes them all with usable geometry before the table runs. Calls with
// real pointers follow on the same objects, which shows that the geometry was good and that the
// refusals left those operations usable.
constexpr std::int32_t kSide = 32;

// Each pointer holds one reference from Query. The struct releases nothing itself, so the test
// must do it.
struct Objects {
    IZoom* zoom;
    IBicubicZoom* bicubic;
    IRotate* rotate;
    IWindowLevel* level;
    IMagnifier* magnifier;
    IFlipVertical* flipV;
    IFlipHorizontal* flipH;
};

struct NullCase {
    const char* name;
    // The call with one null pointer; in is a readable image, out a destination
    // (both larger than any call needs); returns the result as an int.
    std::function<std::int64_t(Objects&, const unsigned char* in, unsigned char* out)> call;
    // Zero in every row: a false result and a count of no bytes both become 0 once converted to
    // std::int64_t.
    std::int64_t failure;
};

const RECT kLens{-8, -8, 8, 8};

// Factor 1.0 and angle 0.0 ask for an unchanged image, and a null must be refused there too. The
// size 1 << 20 is far above what a 32 by 32 image needs, so a size that is too small cannot be the
// cause of a refusal.
const NullCase kCases[] = {
    {"Zoom null source", [](Objects& o, auto, auto out) { return o.zoom->Zoom(nullptr, out, 2.0); }, 0},
    {"Zoom null destination", [](Objects& o, auto in, auto) { return o.zoom->ZoomXY(in, nullptr, 2.0, 2.0); }, 0},
    {"GetZoomRect null", [](Objects& o, auto, auto) { return std::int64_t{o.zoom->GetZoomRect(2.0, nullptr)}; }, 0},
    {"Bicubic null source", [](Objects& o, auto, auto out) { return o.bicubic->Zoom(nullptr, out, 2.0); }, 0},
    {"Bicubic null destination",
     [](Objects& o, auto in, auto) { return o.bicubic->ZoomXY(in, nullptr, 2.0, 1.5); }, 0},
    {"Bicubic copy null destination", [](Objects& o, auto in, auto) { return o.bicubic->Zoom(in, nullptr, 1.0); }, 0},
    {"Bicubic GetZoomRect null",
     [](Objects& o, auto, auto) { return std::int64_t{o.bicubic->GetZoomRectXY(2.0, 2.0, nullptr)}; }, 0},
    {"Rotate null source", [](Objects& o, auto, auto out) { return o.rotate->Rotate(nullptr, out, 90.0); }, 0},
    {"Rotate null destination", [](Objects& o, auto in, auto) { return o.rotate->Rotate(in, nullptr, 0.0); }, 0},
    {"GetRotateRect null",
     [](Objects& o, auto, auto) { return std::int64_t{o.rotate->GetRotateRect(270.0, nullptr)}; }, 0},
    {"ApplyWindow null source",
     [](Objects& o, auto, auto out) { return o.level->ApplyWindow(nullptr, 1 << 20, out, 128.0, 256.0); }, 0},
    {"ApplyAutoWindow null destination",
     [](Objects& o, auto in, auto) { return o.level->ApplyAutoWindow(in, 1 << 20, nullptr); }, 0},
    {"Magnify null source",
     [](Objects& o, auto, auto out) { return o.magnifier->Magnify(nullptr, kLens, out, 2.0, true); }, 0},
    {"MagnifyWithWindow null destination",
     [](Objects& o, auto in, auto) { return o.magnifier->MagnifyWithWindow(in, kLens, nullptr, 2.0, 90.0, 60.0); },
     0},
    {"PlaceLens null", [](Objects& o, auto, auto) { return std::int64_t{o.magnifier->PlaceLens(kLens, nullptr)}; },
     0},
    {"FlipVertical null", [](Objects& o, auto, auto) { return o.flipV->Flip(nullptr, 7); }, 0},
    {"FlipHorizontal null", [](Objects& o, auto, auto) { return o.flipH->Flip(nullptr, 7); }, 0},
};

TEST(NullPointers, RefusedByEveryMethodOfEveryClass)
{
    for (const ClassCase& cls : kClasses) {
        IUnknown* object = Create(*cls.clsid);
        ASSERT_NE(object, nullptr);
        Objects o{Query<IZoom>(object, IID_IZoom),           Query<IBicubicZoom>(object, IID_IBicubicZoom),
                  Query<IRotate>(object, IID_IRotate),       Query<IWindowLevel>(object, IID_IWindowLevel),
                  Query<IMagnifier>(object, IID_IMagnifier), Query<IFlipVertical>(object, IID_IFlipVertical),
                  Query<IFlipHorizontal>(object, IID_IFlipHorizontal)};
        // Window level and magnifier are told the samples per pixel, three for formats 2 and 3;
        // the other Initialize calls take only geometry.
        const std::int32_t samples = cls.format >= 2 ? 3 : 1;
        o.zoom->Initialize(-64, -64, 64, 64, kSide, kSide);
        o.bicubic->Initialize(-64, -64, 64, 64, kSide, kSide);
        o.rotate->Initialize(0, 0, kSide, kSide, kSide, kSide);
        o.level->Initialize(samples, kSide, kSide, 0, 15, 1.0f, 0.0f);
        o.magnifier->Initialize(samples, kSide, kSide, 15, 0, 1.0, 1.0, 128.0, 256.0, 1.0f, 0.0f);
        o.flipV->Initialize(kSide, kSide);
        o.flipH->Initialize(kSide, kSide);

        // Six bytes a pixel covers the largest case, three samples of two bytes: 6 * 32 * 32 =
        // 6144.
        const std::vector<unsigned char> image(6 * kSide * kSide, 0x5A);
        for (const NullCase& c : kCases) {
            // Filled afresh for each case, so a stray write is blamed on the call that made it.
            // The size matches the 128 by 128 zoom rectangle at three bytes a pixel.
            std::vector<unsigned char> destination(3 * 128 * 128, 0xEE);
            const std::vector<unsigned char> before = destination;
            // The messages name the class and the case, since every row fails on this same line.
            EXPECT_EQ(c.call(o, image.data(), destination.data()), c.failure) << cls.name << ": " << c.name;
            EXPECT_EQ(destination, before) << cls.name << ": " << c.name;
        }
        // The same calls with real pointers succeed, so the refusals above were the null's.
        std::vector<unsigned char> destination(3 * 128 * 128);
        EXPECT_GT(o.zoom->Zoom(image.data(), destination.data(), 2.0), 0) << cls.name;
        EXPECT_GT(o.bicubic->Zoom(image.data(), destination.data(), 2.0), 0) << cls.name;
        EXPECT_GT(o.rotate->Rotate(image.data(), destination.data(), 90.0), 0) << cls.name;
        EXPECT_GT(o.magnifier->Magnify(image.data(), kLens, destination.data(), 2.0, true), 0) << cls.name;
        // Flip changes its buffer in place, so it gets the writable destination and not the const
        // image. On success it returns the 7 it was given.
        EXPECT_EQ(o.flipV->Flip(destination.data(), 7), 7) << cls.name;

        o.flipH->Release();
        o.flipV->Release();
        o.magnifier->Release();
        o.level->Release();
        o.rotate->Release();
        o.bicubic->Release();
        o.zoom->Release();
        // With the seven queried references gone, zero here shows that no call kept one of its
        // own.
        EXPECT_EQ(object->Release(), 0u);
    }
}

}  // namespace
