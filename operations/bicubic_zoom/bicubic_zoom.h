// The bicubic zoom: the zoom's contract and placement, with cubic convolution
// over a 4 x 4 neighbourhood. Unlike the bilinear zoom, every call runs the
// geometry afresh with its own factors and nothing but the error text is kept.
#pragma once

#include <cstdint>

#include "Server/error_text.h"
#include "Server/operation_contracts.h"
#include "operations/bicubic_zoom/bicubic_plane.h"
#include "operations/zoom/zoom_placement.h"

namespace ZYP_image {

// Result of one call's geometry: the shared placement and the bytes it needs.
struct TgbBicubicGeometry {
    TgbZoomPlacement placement{};
    std::int32_t bytes = 0;  // producedWidth * producedHeight * bytesPerPixel
};

class TgbBicubicZoomBasis : public iZOOM_OPERATION {
public:
    TgbBicubicZoomBasis() = default;

    bool Initialize(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                    std::int32_t height, std::int32_t width) override;
    bool GetZoomRect(double factor, RECT* rect) override;
    std::int32_t GetBufferSize(double factor) override;
    bool GetZoomRectXY(double factorX, double factorY, RECT* rect) override;
    std::int32_t GetBufferSizeXY(double factorX, double factorY) override;
    const char* GetErrorText() override;

protected:
    explicit TgbBicubicZoomBasis(std::int32_t pixelBytes) : bytesPerPixel(pixelBytes) {}

    // Empties the error text, then places and clips the zoomed image; false
    // (with the text stored) when the call must fail.
    bool RunGeometry(double factorX, double factorY, TgbBicubicGeometry* geometry);

    // Column tables and rows for ResamplePlanes under this geometry, split into
    // bands for `planes` planes, each band with sumSets sets of sums; false
    // when the memory cannot be had.
    bool PrepareResampling(const TgbBicubicGeometry& geometry, double factorX, double factorY, std::int32_t planes,
                           std::int32_t sumSets, TgbBicubicPlaneWork* work) const;

    // Planes of width x height samples, one after another at source, into the
    // produced planes one after another at destination; each band makes the
    // same rows of every plane.
    static void ResamplePlanes(const TgbBicubicPlaneWork& work, const unsigned char* source,
                               unsigned char* destination, std::int32_t planes);

    // The visible part at factor 1, rows of producedWidth pixels of pixelBytes bytes.
    void CopyVisible(const TgbBicubicGeometry& geometry, const unsigned char* source, unsigned char* destination,
                     std::int32_t pixelBytes) const;

    bool initialized = false;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t rectWidth = 0;
    std::int32_t rectHeight = 0;
    TgbErrorText errorText;
    std::int32_t bytesPerPixel = 1;
    std::int32_t height = 0;
    std::int32_t width = 0;
};

class TgbBicubicZoom8bit : public TgbBicubicZoomBasis {
public:
    TgbBicubicZoom8bit() = default;
    std::int32_t Zoom(const unsigned char* source, unsigned char* destination, double factor) override;
    std::int32_t ZoomXY(const unsigned char* source, unsigned char* destination, double factorX,
                        double factorY) override;

protected:
    explicit TgbBicubicZoom8bit(std::int32_t pixelBytes) : TgbBicubicZoomBasis(pixelBytes) {}
};

// Works on the one-byte display values of a 16-bit image, exactly as 8bit.
class TgbBicubicZoom16bit : public TgbBicubicZoom8bit {
public:
    TgbBicubicZoom16bit() = default;
    std::int32_t Zoom(const unsigned char* source, unsigned char* destination, double factor) override;
    std::int32_t ZoomXY(const unsigned char* source, unsigned char* destination, double factorX,
                        double factorY) override;
};

class TgbBicubicZoom24bit : public TgbBicubicZoom8bit {
public:
    TgbBicubicZoom24bit() : TgbBicubicZoom8bit(3) {}
    std::int32_t Zoom(const unsigned char* source, unsigned char* destination, double factor) override;
    std::int32_t ZoomXY(const unsigned char* source, unsigned char* destination, double factorX,
                        double factorY) override;
};

class TgbBicubicZoom8bitThreeChannels : public TgbBicubicZoom8bit {
public:
    TgbBicubicZoom8bitThreeChannels() : TgbBicubicZoom8bit(3) {}
    std::int32_t Zoom(const unsigned char* source, unsigned char* destination, double factor) override;
    std::int32_t ZoomXY(const unsigned char* source, unsigned char* destination, double factorX,
                        double factorY) override;
};

namespace bicubic_detail {
template <int N> struct BicubicZoomClass;
template <> struct BicubicZoomClass<0> { using type = TgbBicubicZoom8bit; };
template <> struct BicubicZoomClass<1> { using type = TgbBicubicZoom16bit; };
template <> struct BicubicZoomClass<2> { using type = TgbBicubicZoom24bit; };
template <> struct BicubicZoomClass<3> { using type = TgbBicubicZoom8bitThreeChannels; };
}  // namespace bicubic_detail

// The bicubic zoom class of pixel format N.
template <int N>
class TgbBicubicZoom : public bicubic_detail::BicubicZoomClass<N>::type {
};

}  // namespace ZYP_image
