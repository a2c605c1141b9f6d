// IRotate: any angle, including ones that are no quarter turn, after any
// rectangle. The source is the rectangle's size; the destination is what
// GetBufferSize reports for the same angle.
#include "fuzz_support.h"

namespace zyp_fuzz {
namespace {

class RotateCalls {
public:
    explicit RotateCalls(InputReader& in) : in(in)
    {
        const std::uint8_t first = in.Byte();
        bytesPerPixel = (first % 4) >= 2 ? 3 : 1;
        object = new ComObject<IRotate>(first % 4, (first & kCreateForInterface) != 0, ZYP_image::IID_IRotate);
    }
    ~RotateCalls() { delete object; }

    void Run()
    {
        for (int n = 0; n < kMaxCalls && !in.Done(); ++n) Call(in.Byte() % kRotateCallCount);
    }

private:
    IRotate* Rotate() { return object->operator->(); }

    void Call(std::uint8_t call)
    {
        switch (call) {
        case kCallRecreate:
            object->Recreate();
            columns = rows = 0;
            break;
        case kRotateInitialize: {
            const RECT r = in.Rect();
            const std::int32_t height = in.Int();
            const std::int32_t width = in.Int();
            FUZZ_CHECK(Rotate()->Initialize(r.left, r.top, r.right, r.bottom, height, width));
            columns = static_cast<std::int64_t>(r.right) - r.left;
            rows = static_cast<std::int64_t>(r.bottom) - r.top;
            break;
        }
        case kRotateGetRect:
            CheckRect(in.Real());
            break;
        case kRotateGetBufferSize: {
            const std::int32_t size = Rotate()->GetBufferSize(in.Real());
            FUZZ_CHECK(size == -1 || size >= 256 * bytesPerPixel);
            break;
        }
        case kRotateRotate:
            PixelCall(in.Real());
            break;
        case kRotateErrorText:
            CheckErrorText(Rotate()->GetErrorText(), false);
            break;
        default:
            break;
        }
    }

    // The buffer size is the rectangle's width times its height rounded up to 4.
    void CheckRect(double angle)
    {
        RECT r = kUntouchedRect;
        if (!Rotate()->GetRotateRect(angle, &r)) {
            FUZZ_CHECK(SameRect(r, kUntouchedRect));
            return;
        }
        const std::int64_t w = static_cast<std::int64_t>(r.right) - r.left;
        const std::int64_t h = static_cast<std::int64_t>(r.bottom) - r.top;
        FUZZ_CHECK(w >= 16 && h >= 16);
        const std::int32_t size = Rotate()->GetBufferSize(angle);
        FUZZ_CHECK(size == w * ((h + 3) / 4 * 4) * bytesPerPixel);
        CheckErrorText(Rotate()->GetErrorText(), false);
    }

    void PixelCall(double angle)
    {
        const std::uint8_t contents = in.Byte();
        const std::int32_t size = Rotate()->GetBufferSize(angle);
        FUZZ_CHECK(size == -1 || size >= 256 * bytesPerPixel);
        const std::int64_t sourceBytes = ImageBytes(rows, columns, bytesPerPixel);
        if (sourceBytes < 0 || size > kMaxBufferBytes) return;

        Source source(static_cast<std::size_t>(sourceBytes), contents);
        Destination destination(size > 0 ? static_cast<std::size_t>(size) : 0);
        const std::int32_t written = Rotate()->Rotate(source.data(), destination.data(), angle);
        // The result leaves out the rows that rounding the height up adds.
        FUZZ_CHECK(size == -1 ? written == 0 : written >= 0 && written <= size);
        if (written == 0) FUZZ_CHECK(destination.Unchanged());
        FUZZ_CHECK(destination.CanaryIntact());
        CheckErrorText(Rotate()->GetErrorText(), false);
    }

    InputReader& in;
    std::int32_t bytesPerPixel = 1;
    ComObject<IRotate>* object = nullptr;
    std::int64_t columns = 0;
    std::int64_t rows = 0;
};

}  // namespace
}  // namespace zyp_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zyp_fuzz::InputReader in(data, size);
    zyp_fuzz::RotateCalls(in).Run();
    return 0;
}
