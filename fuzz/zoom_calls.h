// Calls on IZoom or IBicubicZoom, which share their methods. The zoom keeps
// the geometry of its first successful preparation after Initialize, so a
// destination sized for one factor serves every later factor; the bicubic
// zoom recomputes per call, so its destination is always sized for the call's
// own factors.
#pragma once

#include "fuzz_support.h"

namespace zyp_fuzz {

template <class Interface, bool kGeometrySticks>
class ZoomCalls {
public:
    ZoomCalls(InputReader& in, const IID& iid) : in(in)
    {
        const std::uint8_t first = in.Byte();
        format = first % 4;
        bytesPerPixel = format >= 2 ? 3 : 1;
        object = new ComObject<Interface>(format, (first & kCreateForInterface) != 0, iid);
    }
    ~ZoomCalls() { delete object; }

    void Run()
    {
        for (int n = 0; n < kMaxCalls && !in.Done(); ++n) Call(in.Byte() % kZoomCallCount);
    }

private:
    void Call(std::uint8_t call)
    {
        switch (call) {
        case kCallRecreate:
            object->Recreate();
            height = width = 0;
            break;
        case kZoomInitialize: {
            const RECT r = in.Rect();
            height = in.Int();
            width = in.Int();
            FUZZ_CHECK((*object)->Initialize(r.left, r.top, r.right, r.bottom, height, width));
            break;
        }
        case kZoomGetRect: {
            const double f = in.Real(width);
            CheckRect(false, f, f);
            break;
        }
        case kZoomGetRectXY: {
            const double fx = in.Real(width);
            const double fy = in.Real(height);
            CheckRect(true, fx, fy);
            break;
        }
        case kZoomGetBufferSize: {
            const std::int32_t size = (*object)->GetBufferSize(in.Real(width));
            FUZZ_CHECK(size == -1 || size >= 256 * bytesPerPixel);
            break;
        }
        case kZoomGetBufferSizeXY: {
            const double fx = in.Real(width);
            const std::int32_t size = (*object)->GetBufferSizeXY(fx, in.Real(height));
            FUZZ_CHECK(size == -1 || size >= 256 * bytesPerPixel);
            break;
        }
        case kZoomZoom: {
            const double f = in.Real(width);
            PixelCall(false, f, f, f, f);
            break;
        }
        case kZoomZoomXY: {
            const double fx = in.Real(width);
            const double fy = in.Real(height);
            PixelCall(true, fx, fy, fx, fy);
            break;
        }
        case kZoomAfterOtherFactors: {
            const double sizedFor = in.Real(width);
            const double fx = in.Real(width);
            const double fy = in.Real(height);
            if (kGeometrySticks) {
                PixelCall(true, sizedFor, sizedFor, fx, fy);
            } else {
                PixelCall(true, fx, fy, fx, fy);
            }
            break;
        }
        case kZoomErrorText:
            CheckErrorText((*object)->GetErrorText(), true);
            break;
        default:
            break;
        }
    }

    // A rectangle is written on success only, is at least 16 x 16, and agrees
    // with the buffer size for the same factors.
    void CheckRect(bool xy, double fx, double fy)
    {
        RECT r = kUntouchedRect;
        const bool ok = xy ? (*object)->GetZoomRectXY(fx, fy, &r) : (*object)->GetZoomRect(fx, &r);
        if (!ok) {
            FUZZ_CHECK(SameRect(r, kUntouchedRect));
            return;
        }
        const std::int64_t w = static_cast<std::int64_t>(r.right) - r.left;
        const std::int64_t h = static_cast<std::int64_t>(r.bottom) - r.top;
        FUZZ_CHECK(w >= 16 && h >= 16);
        const std::int32_t size = xy ? (*object)->GetBufferSizeXY(fx, fy) : (*object)->GetBufferSize(fx);
        FUZZ_CHECK(size == w * h * bytesPerPixel);
    }

    // The host's sequence: size for (sizeX, sizeY), allocate, then the pixel
    // call with (fx, fy).
    void PixelCall(bool xy, double sizeX, double sizeY, double fx, double fy)
    {
        const std::uint8_t contents = in.Byte();
        const std::int32_t size =
            xy || sizeX != sizeY ? (*object)->GetBufferSizeXY(sizeX, sizeY) : (*object)->GetBufferSize(sizeX);
        FUZZ_CHECK(size == -1 || size >= 256 * bytesPerPixel);
        const std::int64_t sourceBytes = ImageBytes(height, width, bytesPerPixel);
        if (sourceBytes < 0 || size > kMaxBufferBytes) return;
        // A refused size leaves the host nothing to pass; the call must refuse too.
        const bool sameFactors = SameBits(sizeX, fx) && SameBits(sizeY, fy);
        if (size == -1 && !sameFactors) return;

        Source source(static_cast<std::size_t>(sourceBytes), contents);
        Destination destination(size > 0 ? static_cast<std::size_t>(size) : 0);
        const std::int32_t written = xy ? (*object)->ZoomXY(source.data(), destination.data(), fx, fy)
                                        : (*object)->Zoom(source.data(), destination.data(), fx);
        if (size == -1) FUZZ_CHECK(written == 0);
        FUZZ_CHECK(written == 0 || written == size);
        if (written == 0) FUZZ_CHECK(destination.Unchanged());
        FUZZ_CHECK(destination.CanaryIntact());
        CheckErrorText((*object)->GetErrorText(), true);
    }

    InputReader& in;
    int format = 0;
    std::int32_t bytesPerPixel = 1;
    ComObject<Interface>* object = nullptr;
    std::int32_t height = 0;
    std::int32_t width = 0;
};

}  // namespace zyp_fuzz
