// The magnifier: the picture of a lens laid over the image, its region windowed,
// filled beyond the image edge and enlarged by a zoom object of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Server/error_text.h"
#include "Server/operation_contracts.h"
#include "operations/window_level/window_level.h"
#include "operations/zoom/zoom.h"

namespace ZYP_image {

class TgbMagnifierBasis : public iMAGNIFIER {
public:
    TgbMagnifierBasis() = default;
    ~TgbMagnifierBasis() override;
    TgbMagnifierBasis(const TgbMagnifierBasis&) = delete;
    TgbMagnifierBasis& operator=(const TgbMagnifierBasis&) = delete;

    bool Initialize(std::int32_t samplesPerPixel, std::int32_t height, std::int32_t width, std::int32_t highBit,
                    std::int32_t pixelRepresentation, double displayScale, double aspectRatio, double windowCenter,
                    double windowWidth, float rescaleSlope, float rescaleIntercept) override;
    bool PlaceLens(RECT lens, RECT* placed) override;
    std::int32_t GetRegionSize(RECT lens) override;
    void SetFillValue(std::int32_t fillValue) override;
    const char* GetErrorText() override;

    // Copies the pixels of the clip to the start of the work buffer, rows packed.
    virtual void CopyRegion(const unsigned char* source);

protected:
    explicit TgbMagnifierBasis(std::int32_t pixelBytes) : bytesPerPixel(pixelBytes) {}

    // The steps every format shares; the format supplies its sub-objects and its
    // windowing. autoWindow asks for the automatic stretch after the window.
    std::int32_t Magnification(const unsigned char* source, RECT lensRequested, unsigned char* destination,
                               double factor, double center, double widthRequested, bool autoWindow);

    // The clip copied to the work buffer and windowed there: CopyRegion, then
    // WindowRegion, unless the format can window straight from the image.
    virtual void CopyAndWindowRegion(const unsigned char* source, double center, double widthRequested,
                                     bool autoWindow);
    // Window, in place on the work buffer, the clip just copied.
    virtual void WindowRegion(double center, double widthRequested, bool autoWindow) = 0;
    // The windowing of WindowRegion through the given object; stretched by
    // autoStretch when that is not null.
    void WindowWith(iWINDOW_CENTER_WIDTH& windowLevel, double center, double widthRequested,
                    iWINDOW_CENTER_WIDTH* autoStretch);
    // Widens the windowed clip in place to the whole lens.
    virtual void FillRegion();
    virtual iZOOM_OPERATION& ZoomObject() = 0;
    // samplesPerPixel value this format accepts.
    virtual std::int32_t ExpectedSamplesPerPixel() const = 0;

    // Lens placement of step 3 on the stored image size; also used by PlaceLens.
    RECT Placed(RECT lens) const;

    // Widens one plane of clip rows (pixelBytes each pixel) from sourceOffset to the
    // whole lens at targetOffset; target is never before source.
    void WidenPlane(std::size_t sourceOffset, std::size_t targetOffset, std::int32_t pixelBytes);

    // Bytes of one pixel after windowing: three for 24bit, else one (per plane).
    std::int32_t DisplayBytesPerPixel() const { return bytesPerPixel == 3 ? 3 : 1; }

    // Sizes the window-level objects see.
    std::int32_t ClipWidth() const { return clip.right - clip.left; }
    std::int32_t ClipHeight() const { return clip.bottom - clip.top; }

    // Offset in the image of the clip's first pixel in memory order (buffer row 0).
    std::int64_t ClipOffset() const;

    // Image size with a negative value counted as 0.
    std::int32_t ImageWidth() const { return width > 0 ? width : 0; }
    std::int32_t ImageHeight() const { return height > 0 ? height : 0; }

    std::int32_t bufferCapacity = 0;
    std::int32_t fillValue = 0;
    TgbErrorText errorText;
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t pixelRepresentation = 0;
    float rescaleSlope = 1.0f;
    float rescaleIntercept = 0.0f;
    std::int32_t highBit = 0;
    std::int32_t bytesPerPixel = 1;
    std::int32_t samplesPerPixel = 1;
    double displayScale = 1.0;
    double aspectRatio = 1.0;
    double windowCenter = 128.0;
    double windowWidth = 256.0;
    RECT lens{0, 0, 0, 0};
    RECT clip{0, 0, 0, 0};
    unsigned char* buffer = nullptr;
    // Size of the lens picture in the work buffer, set by each magnification.
    std::int32_t lensWidth = 0;
    std::int32_t lensHeight = 0;
};

// The sub-objects and entry points that every format shares: a zoom object and
// a window-level object of the format, windowing and stretching with the same one.
template <class Zoom, class WindowLevel>
class TgbMagnifierWith : public TgbMagnifierBasis {
public:
    std::int32_t Magnify(const unsigned char* source, RECT region, unsigned char* destination, double factor,
                         bool autoWindow) override
    {
        return Magnification(source, region, destination, factor, windowCenter, windowWidth, autoWindow);
    }
    std::int32_t MagnifyWithWindow(const unsigned char* source, RECT region, unsigned char* destination,
                                   double factor, double center, double widthRequested) override
    {
        return Magnification(source, region, destination, factor, center, widthRequested, false);
    }

protected:
    // Three-byte formats carry three samples a pixel from the start, so a
    // magnification before Initialize gives the fill picture as the others do.
    explicit TgbMagnifierWith(std::int32_t pixelBytes)
        : TgbMagnifierBasis(pixelBytes), zoom(std::make_unique<Zoom>()), windowLevel(std::make_unique<WindowLevel>())
    {
        samplesPerPixel = ExpectedSamplesPerPixel();
    }

    void WindowRegion(double center, double widthRequested, bool autoWindow) override
    {
        WindowWith(*windowLevel, center, widthRequested, autoWindow ? windowLevel.get() : nullptr);
    }
    iZOOM_OPERATION& ZoomObject() override { return *zoom; }
    std::int32_t ExpectedSamplesPerPixel() const override { return bytesPerPixel == 3 ? 3 : 1; }

    std::unique_ptr<Zoom> zoom;
    std::unique_ptr<WindowLevel> windowLevel;
};

class TgbMagnifier8bit : public TgbMagnifierWith<TgbZoom8bit, TgbWindowCenterWidth8bit> {
public:
    TgbMagnifier8bit() : TgbMagnifierWith(1) {}
};

class TgbMagnifier16bit : public TgbMagnifierWith<TgbZoom16bit, TgbWindowCenterWidth16bit> {
public:
    TgbMagnifier16bit();

protected:
    // Windows the 16-bit samples; the automatic stretch works on the windowed bytes.
    void WindowRegion(double center, double widthRequested, bool autoWindow) override;
    // Windows the clip's samples straight from the image into the work buffer:
    // the bytes of the copy and the in-place window, without the copy.
    void CopyAndWindowRegion(const unsigned char* source, double center, double widthRequested,
                             bool autoWindow) override;

private:
    // The automatic stretch of the windowed bytes.
    void StretchRegion();

    std::unique_ptr<TgbWindowCenterWidth8bit> autoWindowLevel;
};

class TgbMagnifier24bit : public TgbMagnifierWith<TgbZoom24bit, TgbWindowCenterWidth24bit> {
public:
    TgbMagnifier24bit() : TgbMagnifierWith(3) {}
};

class TgbMagnifierThreeChannels
    : public TgbMagnifierWith<TgbZoom8bitThreeChannels, TgbWindowCenterWidthThreeChannels> {
public:
    TgbMagnifierThreeChannels() : TgbMagnifierWith(3) {}
    // Copies each of the three planes of the clip.
    void CopyRegion(const unsigned char* source) override;

protected:
    void FillRegion() override;
};

namespace magnifier_detail {
template <int N> struct MagnifierClass;
template <> struct MagnifierClass<0> { using type = TgbMagnifier8bit; };
template <> struct MagnifierClass<1> { using type = TgbMagnifier16bit; };
template <> struct MagnifierClass<2> { using type = TgbMagnifier24bit; };
template <> struct MagnifierClass<3> { using type = TgbMagnifierThreeChannels; };
}  // namespace magnifier_detail

// The magnifier class of pixel format N.
template <int N>
class TgbMagnifier : public magnifier_detail::MagnifierClass<N>::type {
};

}  // namespace ZYP_image
