// Calls on IZoom or IBicubicZoom, which share their methods. The zoom keeps
// the geometry of its first successful preparation after Initialize, so a
// destination sized for one factor serves every later factor; the bicubic
// zoom recomputes per call, so its destination is always sized for the call's
// own factors.
#pragma once

#include "fuzz_support.h"

namespace zyp_fuzz {

template <class Interface, bool kGeometrySticks>
class ZoomCalls : public CallSequence<Interface, ZoomCalls<Interface, kGeometrySticks>> {
    using Base = CallSequence<Interface, ZoomCalls<Interface, kGeometrySticks>>;
    using Base::in;

public:
    ZoomCalls(InputReader& in, const IID& iid)
        : Base(in, iid, kZoomCallCount), bytesPerPixel(this->DisplayBytesPerPixel())
    {
    }

    void Forget()
    {
        height = width = 0;
        geometryFixed = false;
    }

    void Call(std::uint8_t call)
    {
        Interface* zoom = this->Object();
        switch (call) {
        case kZoomInitialize: {
            const RECT r = in.Rect();
            height = in.Int();
            width = in.Int();
            FUZZ_CHECK(zoom->Initialize(r.left, r.top, r.right, r.bottom, height, width));
            geometryFixed = false;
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
            const std::int32_t size = zoom->GetBufferSize(in.Real(width));
            FUZZ_CHECK(size == -1 || size >= 256 * bytesPerPixel);
            geometryFixed |= size != -1;
            break;
        }
        case kZoomGetBufferSizeXY: {
            const double fx = in.Real(width);
            const std::int32_t size = zoom->GetBufferSizeXY(fx, in.Real(height));
            FUZZ_CHECK(size == -1 || size >= 256 * bytesPerPixel);
            geometryFixed |= size != -1;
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
            CheckErrorText(zoom->GetErrorText(), true);
            break;
        default:
            break;
        }
    }

private:
    // A rectangle is written on success only, is at least 16 x 16, and agrees
    // with the buffer size for the same factors. Its right and bottom are the
    // placement plus the produced size in int32 arithmetic, which wraps for a
    // display rectangle at the ends of the int32 range, so its sides are the
    // differences in that same arithmetic.
    void CheckRect(bool xy, double fx, double fy)
    {
        Interface* zoom = this->Object();
        RECT r = kUntouchedRect;
        const bool ok = xy ? zoom->GetZoomRectXY(fx, fy, &r) : zoom->GetZoomRect(fx, &r);
        if (!ok) {
            FUZZ_CHECK(SameRect(r, kUntouchedRect));
            return;
        }
        const auto side = [](std::int32_t from, std::int32_t to) {
            return static_cast<std::int64_t>(static_cast<std::int32_t>(static_cast<std::uint32_t>(to) -
                                                                        static_cast<std::uint32_t>(from)));
        };
        const std::int64_t w = side(r.left, r.right);
        const std::int64_t h = side(r.top, r.bottom);
        FUZZ_CHECK(w >= 16 && h >= 16);
        geometryFixed = true;
        const std::int32_t size = xy ? zoom->GetBufferSizeXY(fx, fy) : zoom->GetBufferSize(fx);
        FUZZ_CHECK(size == w * h * bytesPerPixel);
    }

    // The host's sequence: size for (sizeX, sizeY), allocate, then the pixel
    // call with (fx, fy).
    void PixelCall(bool xy, double sizeX, double sizeY, double fx, double fy)
    {
        Interface* zoom = this->Object();
        const std::uint8_t contents = in.Byte();
        // The zoom's geometry is the one this size call prepares, unless an earlier call fixed it.
        const bool sizedForOwnFactors = !kGeometrySticks || !geometryFixed;
        const std::int32_t size =
            xy || sizeX != sizeY ? zoom->GetBufferSizeXY(sizeX, sizeY) : zoom->GetBufferSize(sizeX);
        FUZZ_CHECK(size == -1 || size >= 256 * bytesPerPixel);
        geometryFixed |= size != -1;
        const std::int64_t sourceBytes = ImageBytes(height, width, bytesPerPixel);
        if (sourceBytes < 0 || size > kMaxBufferBytes) return;
        // A refused size leaves the host nothing to pass; the call must refuse too.
        const bool sameFactors = SameBits(sizeX, fx) && SameBits(sizeY, fy);
        if (size == -1 && !sameFactors) return;

        Source source(static_cast<std::size_t>(sourceBytes), contents);
        Destination destination(size > 0 ? static_cast<std::size_t>(size) : 0);
        auto call = [&](unsigned char* out) {
            return xy ? zoom->ZoomXY(source.data(), out, fx, fy) : zoom->Zoom(source.data(), out, fx);
        };
        const std::int32_t written = call(destination.data());
        if (size == -1) FUZZ_CHECK(written == 0);
        FUZZ_CHECK(written == 0 || written == size);
        if (written == 0) FUZZ_CHECK(destination.Unchanged());
        FUZZ_CHECK(destination.CanaryIntact());
        CheckErrorText(zoom->GetErrorText(), true);
        // Factor 1 with the whole image produced is a copy of the source.
        if (written != 0 && sizedForOwnFactors && sizeX == 1.0 && sizeY == 1.0 && fx == 1.0 && fy == 1.0 &&
            written == sourceBytes)
            FUZZ_CHECK(std::memcmp(destination.data(), source.data(), static_cast<std::size_t>(written)) == 0);
        ExpectPlainTwin(written, destination, call);
    }

    const std::int32_t bytesPerPixel;
    std::int32_t height = 0;
    std::int32_t width = 0;
    // The zoom keeps its first successful geometry after Initialize.
    bool geometryFixed = false;
};

}  // namespace zyp_fuzz
