// IMagnifier: any image description, display scale, aspect ratio, window,
// fill value and lens. The source is the whole image; the destination is the
// size of the lens picture's display rectangle, which the host works out from
// the lens, the display scale and the aspect ratio.
#include <cmath>

#include "fuzz_support.h"

namespace zyp_fuzz {
namespace {

// Truncation toward zero through 64 bits; NaN and magnitudes of 2^63 or more give 0.
std::int64_t Truncate(double value)
{
    // The test is negated so that NaN, for which each comparison is false, also takes the early
    // return. Casting NaN or a value outside the 64-bit range to an integer is undefined.
    if (!(std::fabs(value) < 9223372036854775808.0)) return 0;
    return static_cast<std::int64_t>(value);
}

// Bytes of the display rectangle of the lens picture, 0 when it has no area,
// -1 when it would not fit a buffer of ours.
std::int64_t PictureBytes(const RECT& lens, double displayScale, double aspectRatio, std::int64_t bytesPerPixel)
{
    // Both sides are widened before subtracting, since a lens from INT32_MIN to INT32_MAX is wider
    // than 32 bits can hold.
    const std::int64_t rw = static_cast<std::int64_t>(lens.right) - lens.left;
    const std::int64_t rh = static_cast<std::int64_t>(lens.bottom) - lens.top;
    // Writing !(x > 0.0) rather than x <= 0.0 sends NaN to the zero case too.
    if (rw <= 0 || rh <= 0 || !(displayScale > 0.0) || !(aspectRatio > 0.0)) return 0;
    // The aspect ratio divides only the width. A 100 by 100 lens at aspect ratio 2 and scale 1
    // gives a = 50, so left = -25, right = 25, top = -50, bottom = 50: a picture 50 wide and 100
    // high.
    const std::int64_t a = Truncate(static_cast<double>(rw) / aspectRatio + 0.5);
    const std::int64_t left = Truncate(static_cast<double>(-a / 2) * displayScale);
    const std::int64_t top = Truncate(static_cast<double>(-rh / 2) * displayScale);
    // left is never positive and the added extent never negative, so the sum cannot overflow.
    const std::int64_t right = left + Truncate(static_cast<double>(a) * displayScale + 0.5);
    const std::int64_t bottom = top + Truncate(static_cast<double>(rh) * displayScale + 0.5);
    return ImageBytes(bottom - top, right - left, bytesPerPixel);
}

// Lenses whose work buffer could not exist are refused cheaply; between that
// and this the work is merely slow.
constexpr std::int64_t kMaxLensPixels = std::int64_t{1} << 20;
// Comes to 715827879: three bytes for each pixel plus 8 still fit a signed 32-bit number, and with
// one pixel more they do not.
constexpr std::int64_t kUnrepresentableLensPixels = (INT32_MAX - 8) / 3;

// Decodes calls on an IMagnifier and keeps its own copy of the geometry last given to Initialize.
// Magnify works out the size of both buffers from that copy, so it has to follow each Initialize.
class MagnifierCalls : public CallSequence<IMagnifier, MagnifierCalls> {
public:
    explicit MagnifierCalls(InputReader& in) : CallSequence(in, ZYP_image::IID_IMagnifier, kMagnifierCallCount) {}

    void Forget()
    {
        height = width = 0;
        displayScale = aspectRatio = 1.0;
    }

    // Arguments go into locals one statement at a time because C++ leaves the evaluation order of
    // function arguments open. The seed writer puts the values down in this same order, so
    // changing it here changes what existing inputs mean.
    void Call(std::uint8_t call)
    {
        switch (call) {
        case kMagnifierInitialize: {
            const std::int32_t samplesPerPixel = in.Int();
            // Height, width, scale and aspect ratio are stored before the call, whatever their
            // values, and the check below demands that Initialize accepts them.
            height = in.Int();
            width = in.Int();
            const std::int32_t highBit = in.Int();
            const std::int32_t representation = in.Int();
            displayScale = in.Real();
            aspectRatio = in.Real();
            const double center = in.Real();
            const double windowWidth = in.Real();
            const float slope = static_cast<float>(in.Real());
            const float intercept = static_cast<float>(in.Real());
            FUZZ_CHECK(Object()->Initialize(samplesPerPixel, height, width, highBit, representation, displayScale,
                                            aspectRatio, center, windowWidth, slope, intercept));
            break;
        }
        case kMagnifierMagnify: {
            const RECT lens = in.Rect();
            // The lens width is the reference for near-limit values: a lens 100 wide gives (16 +
            // delta) / 100, so factor times width falls between 0 and 31.875.
            const double factor = in.Real(static_cast<std::int64_t>(lens.right) - lens.left);
            const bool autoWindow = (in.Byte() & 1) != 0;
            Magnify(lens, factor, false, autoWindow, 0.0, 0.0);
            break;
        }
        case kMagnifierWithWindow: {
            const RECT lens = in.Rect();
            const double factor = in.Real(static_cast<std::int64_t>(lens.right) - lens.left);
            const double center = in.Real();
            const double windowWidth = in.Real();
            Magnify(lens, factor, true, false, center, windowWidth);
            break;
        }
        case kMagnifierRegionSize:
            Object()->GetRegionSize(in.Rect());
            break;
        case kMagnifierFillValue:
            Object()->SetFillValue(in.Int());
            break;
        case kMagnifierPlaceLens: {
            RECT placed = kUntouchedRect;
            FUZZ_CHECK(Object()->PlaceLens(in.Rect(), &placed));
            break;
        }
        case kMagnifierErrorText:
            CheckErrorText(Object()->GetErrorText(), true);
            break;
        default:
            break;
        }
    }

private:
    // Both magnify calls end here. Sizes that are too large or too slow are dropped first, then
    // the call runs on buffers of the computed size and its result is compared with what happened
    // to the destination.
    void Magnify(const RECT& lens, double factor, bool withWindow, bool autoWindow, double center, double windowWidth)
    {
        // Read before any early return, so the next call starts at the same input byte whether or
        // not this one is skipped.
        const std::uint8_t contents = in.Byte();
        const std::int64_t rw = static_cast<std::int64_t>(lens.right) - lens.left;
        const std::int64_t rh = static_cast<std::int64_t>(lens.bottom) - lens.top;
        // Each extent can reach 2^32 - 1, so the product may need more than a signed 64-bit number
        // holds.
        const __int128 lensPixels = static_cast<__int128>(rw) * rh;
        // Only the slow middle range is skipped: 1000 by 1000 goes on, 2000 by 2000 is dropped,
        // and 30000 by 30000 passes this test because it lies above the upper bound.
        if (rw > 0 && rh > 0 && lensPixels > kMaxLensPixels && lensPixels <= kUnrepresentableLensPixels) return;
        // Indexed by format. Format 1 has two bytes for each source pixel but, as the next lines
        // show, one for each picture pixel.
        static constexpr std::int64_t kSourcePixelBytes[] = {1, 2, 3, 3};
        const std::int64_t sourceBytes = ImageBytes(height, width, kSourcePixelBytes[format]);
        const std::int64_t pictureBytes = PictureBytes(lens, displayScale, aspectRatio, format >= 2 ? 3 : 1);
        if (sourceBytes < 0 || pictureBytes < 0) return;

        Source source(static_cast<std::size_t>(sourceBytes), contents);
        Destination destination(static_cast<std::size_t>(pictureBytes));
        // The output pointer is the only parameter, so the same call with the same arguments can
        // be repeated on another buffer.
        auto call = [&](unsigned char* out) {
            return withWindow ? Object()->MagnifyWithWindow(source.data(), lens, out, factor, center, windowWidth)
                              : Object()->Magnify(source.data(), lens, out, factor, autoWindow);
        };
        const std::int32_t result = call(destination.data());
        // A result of 0 means the call was refused, and a refused call must leave the output
        // alone. A picture without area must always be refused.
        if (result == 0) FUZZ_CHECK(destination.Unchanged());
        if (pictureBytes == 0) FUZZ_CHECK(result == 0);
        FUZZ_CHECK(destination.CanaryIntact());
        CheckErrorText(Object()->GetErrorText(), true);
        ExpectPlainTwin(result, destination, call);
    }

    std::int32_t height = 0;
    std::int32_t width = 0;
    double displayScale = 1.0;
    double aspectRatio = 1.0;
};

}  // namespace
}  // namespace zyp_fuzz

// libFuzzer calls this once for each input. Reader and call sequence are local, so neither carries
// over to the next input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zyp_fuzz::InputReader in(data, size);
    zyp_fuzz::MagnifierCalls(in).Run();
    return 0;
}
