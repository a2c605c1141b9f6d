// IRotate: any angle, including ones that are no quarter turn, after any
// rectangle. The source is the rectangle's size; the destination is what
// GetBufferSize reports for the same angle.
#include "fuzz_support.h"

namespace zyp_fuzz {
namespace {

// Decodes calls on an IRotate and remembers the extents of the last rectangle, from which
// PixelCall sizes the source.
class RotateCalls : public CallSequence<IRotate, RotateCalls> {
public:
    // The base is constructed before the members, so bytesPerPixel can be worked out from it once
    // and stay constant.
    explicit RotateCalls(InputReader& in)
        : CallSequence(in, ZYP_image::IID_IRotate, kRotateCallCount), bytesPerPixel(DisplayBytesPerPixel())
    {
    }

    void Forget() { columns = rows = 0; }

    void Call(std::uint8_t call)
    {
        switch (call) {
        case kRotateInitialize: {
            const RECT r = in.Rect();
            const std::int32_t height = in.Int();
            const std::int32_t width = in.Int();
            // Initialize must accept any values. The height and width read from the input go only
            // to this call; the sizes kept below come from the rectangle.
            FUZZ_CHECK(Object()->Initialize(r.left, r.top, r.right, r.bottom, height, width));
            columns = static_cast<std::int64_t>(r.right) - r.left;
            rows = static_cast<std::int64_t>(r.bottom) - r.top;
            break;
        }
        case kRotateGetRect:
            CheckRect(in.Real());
            break;
        case kRotateGetBufferSize: {
            const std::int32_t size = Object()->GetBufferSize(in.Real());
            // Either -1 for a refusal or at least 16 * 16 pixels, because no accepted side is
            // below 16.
            FUZZ_CHECK(size == -1 || size >= 256 * bytesPerPixel);
            break;
        }
        case kRotateRotate:
            PixelCall(in.Real());
            break;
        case kRotateErrorText:
            CheckErrorText(Object()->GetErrorText(), false);
            break;
        default:
            break;
        }
    }

private:
    // The buffer size is the rectangle's width times its height rounded up to 4.
    void CheckRect(double angle)
    {
        // Filled with a known value first, so a failed call that still writes to the rectangle is
        // noticed.
        RECT r = kUntouchedRect;
        if (!Object()->GetRotateRect(angle, &r)) {
            FUZZ_CHECK(SameRect(r, kUntouchedRect));
            return;
        }
        const std::int64_t w = static_cast<std::int64_t>(r.right) - r.left;
        const std::int64_t h = static_cast<std::int64_t>(r.bottom) - r.top;
        FUZZ_CHECK(w >= 16 && h >= 16);
        const std::int32_t size = Object()->GetBufferSize(angle);
        // A result 16 wide and 17 high rounds up to 20 rows, so the size must be 16 * 20 = 320
        // times the bytes for each pixel.
        FUZZ_CHECK(size == w * ((h + 3) / 4 * 4) * bytesPerPixel);
        CheckErrorText(Object()->GetErrorText(), false);
    }

    // Asks for the buffer size first, then rotates into a destination of just that size with the
    // same angle, so a disagreement between the two calls shows up as a stray write or a wrong
    // result.
    void PixelCall(double angle)
    {
        const std::uint8_t contents = in.Byte();
        const std::int32_t size = Object()->GetBufferSize(angle);
        FUZZ_CHECK(size == -1 || size >= 256 * bytesPerPixel);
        const std::int64_t sourceBytes = ImageBytes(rows, columns, bytesPerPixel);
        // Sizes too large to allocate end the call here. The contents byte has been read by then,
        // so later calls decode the same either way.
        if (sourceBytes < 0 || size > kMaxBufferBytes) return;

        Source source(static_cast<std::size_t>(sourceBytes), contents);
        // A refused angle gets an empty destination, which leaves a call that should write nothing
        // no room to write.
        Destination destination(size > 0 ? static_cast<std::size_t>(size) : 0);
        auto call = [&](unsigned char* out) { return Object()->Rotate(source.data(), out, angle); };
        const std::int32_t written = call(destination.data());
        // The result leaves out the rows that rounding the height up adds.
        FUZZ_CHECK(size == -1 ? written == 0 : written >= 0 && written <= size);
        if (written == 0) FUZZ_CHECK(destination.Unchanged());
        FUZZ_CHECK(destination.CanaryIntact());
        CheckErrorText(Object()->GetErrorText(), false);
        // Only the exact values 90 and 270 are compared pixel by pixel; 450 or 89.9999 get the
        // general checks alone.
        if (written != 0 && (angle == 90.0 || angle == 270.0)) CheckQuarterTurn(source.data(), destination, angle);
        ExpectPlainTwin(written, destination, call);
    }

    // Destination row r, column c of the H-wide, W-high result: source pixel
    // (H-1-c, r) for 90, (c, W-1-r) for 270; planes one after another.
    void CheckQuarterTurn(const unsigned char* source, Destination& destination, double angle)
    {
        // Keeps the comparison below inside the destination. The picture may be smaller than the
        // buffer, as with 272 bytes in 320.
        FUZZ_CHECK(destination.size() >= static_cast<std::size_t>(rows * columns * bytesPerPixel));
        // Format 3 holds three planes of single bytes and format 2 one plane of three-byte pixels;
        // both total three bytes for each pixel.
        const std::int64_t planes = format == 3 ? 3 : 1;
        const std::int64_t pixelBytes = format == 2 ? 3 : 1;
        // Planes follow each other without the rows added by rounding, so in source and
        // destination alike plane k starts at k times this size.
        const std::int64_t planeBytes = rows * columns * pixelBytes;
        for (std::int64_t k = 0; k < planes; ++k) {
            const unsigned char* from = source + k * planeBytes;
            const unsigned char* to = destination.data() + k * planeBytes;
            // The turned picture has as many rows as the source has columns, so the two bounds
            // change places.
            for (std::int64_t r = 0; r < columns; ++r) {
                for (std::int64_t c = 0; c < rows; ++c) {
                    // With 60 rows and 100 columns, the top left destination pixel comes from
                    // source row 59, column 0 at 90 degrees, and from row 0, column 99 at 270.
                    const std::int64_t i = angle == 90.0 ? rows - 1 - c : c;
                    const std::int64_t j = angle == 90.0 ? r : columns - 1 - r;
                    FUZZ_CHECK(std::memcmp(to + (r * rows + c) * pixelBytes, from + (i * columns + j) * pixelBytes,
                                           static_cast<std::size_t>(pixelBytes)) == 0);
                }
            }
        }
    }

    const std::int32_t bytesPerPixel;
    // Held in 64 bits because the extent of a rectangle between two 32-bit edges can exceed 32
    // bits. An inverted rectangle makes them negative.
    std::int64_t columns = 0;
    std::int64_t rows = 0;
};

}  // namespace
}  // namespace zyp_fuzz

// libFuzzer's entry point, run once for each input with a reader and sequence of its own.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zyp_fuzz::InputReader in(data, size);
    zyp_fuzz::RotateCalls(in).Run();
    return 0;
}
