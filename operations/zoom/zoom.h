// The bilinear zoom: enlarges or shrinks an image per axis and produces the part
// of the zoomed image that a display rectangle shows.
#pragma once

#include <cstdint>

#include "Server/error_text.h"
#include "Server/operation_contracts.h"
#include "operations/zoom/bilinear_work.h"

namespace ZYP_image {

// Geometry, tables and the methods that do no pixel work. The geometry of the
// first successful preparation after Initialize stays in force until the next
// Initialize, whatever factors later calls pass.
class TgbZoomBasis : public iZOOM_OPERATION {
public:
    TgbZoomBasis();
    ~TgbZoomBasis() override;
    TgbZoomBasis(const TgbZoomBasis&) = delete;
    TgbZoomBasis& operator=(const TgbZoomBasis&) = delete;

    bool Initialize(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                    std::int32_t height, std::int32_t width) override;
    bool GetZoomRect(double factor, RECT* rect) override;
    std::int32_t GetBufferSize(double factor) override;
    bool GetZoomRectXY(double factorX, double factorY, RECT* rect) override;
    std::int32_t GetBufferSizeXY(double factorX, double factorY) override;
    const char* GetErrorText() override;

protected:
    explicit TgbZoomBasis(std::int32_t pixelBytes);

    // Runs the preparation with factors fx (width) and fy (height); true when the
    // geometry is usable.
    bool Prepare(double fx, double fy);

    // Byte count of the produced image; valid after a successful Prepare.
    std::int32_t ProducedBytes() const;

    // Pixel work on the prepared geometry, with the steps the caller chose.
    void CopyVisible(const unsigned char* source, unsigned char* destination) const;
    void BilinearPlane(const unsigned char* source, unsigned char* destination, double sx, double sy);
    void BilinearInterleaved(const unsigned char* source, unsigned char* destination, double sx, double sy);

    using Resampler = void (TgbZoomBasis::*)(const unsigned char*, unsigned char*, double, double);

    // Preparation, then the copy at exactly 1.0 or the resampler with corrected
    // steps; widthStepForRows makes the width's step serve both axes.
    std::int32_t ZoomWithCorrectedSteps(const unsigned char* source, unsigned char* destination, double fx,
                                        double fy, bool widthStepForRows, Resampler resample);

    // (produced - 1) / (produced / factor - 1): maps the first and last produced
    // positions onto the first and last source positions.
    static double CorrectedStep(std::int32_t produced, double factor);

    bool initialized = false;
    bool prepared = false;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t rectWidth = 0;
    std::int32_t rectHeight = 0;
    std::int32_t tableCapacity = 0;
    TgbErrorText errorText;
    std::int32_t bytesPerPixel = 1;
    std::uint16_t* columnFraction = nullptr;
    std::int32_t* columnIndex = nullptr;
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t offsetY = 0;
    std::int32_t offsetX = 0;
    std::int32_t producedWidth = 0;
    std::int32_t producedHeight = 0;
    // Whether the produced part reaches the zoomed image's last column (row):
    // only there does it show the source's last column (row). A part that the
    // rectangle cuts before it ends on its own mapped positions.
    bool reachesLastColumn = true;
    bool reachesLastRow = true;

private:
    void ResampleBilinear(const unsigned char* source, unsigned char* destination, double sx, double sy,
                          std::int32_t pixelBytes, std::int32_t spareEntries);
    void ReleaseTables();

    // Grow-only work buffers of the fast path; when they cannot be had the
    // plain path produces the same bytes without them.
    TgbBilinearWork work;

    // What the column tables were last filled for: repeated zooms of one
    // geometry (and the three planes of one zoom) fill them once.
    struct ColumnTablesKey {
        bool valid = false;
        std::int32_t producedWidth = 0;
        std::int32_t offsetX = 0;
        std::int32_t width = 0;
        std::int32_t pixelBytes = 0;
        std::uint64_t stepBits = 0;
        std::int32_t blockColumns = 0;
    } filledFor;
};

class TgbZoom8bit : public TgbZoomBasis {
public:
    TgbZoom8bit() = default;
    std::int32_t Zoom(const unsigned char* source, unsigned char* destination, double factor) override;
    std::int32_t ZoomXY(const unsigned char* source, unsigned char* destination, double factorX,
                        double factorY) override;

protected:
    explicit TgbZoom8bit(std::int32_t pixelBytes) : TgbZoomBasis(pixelBytes) {}
};

// Works on the one-byte display values of a 16-bit image, exactly as 8bit.
class TgbZoom16bit : public TgbZoom8bit {
public:
    TgbZoom16bit() = default;
    std::int32_t Zoom(const unsigned char* source, unsigned char* destination, double factor) override;
    std::int32_t ZoomXY(const unsigned char* source, unsigned char* destination, double factorX,
                        double factorY) override;
};

class TgbZoom24bit : public TgbZoomBasis {
public:
    TgbZoom24bit() : TgbZoomBasis(3) {}
    std::int32_t Zoom(const unsigned char* source, unsigned char* destination, double factor) override;
    std::int32_t ZoomXY(const unsigned char* source, unsigned char* destination, double factorX,
                        double factorY) override;
};

class TgbZoom8bitThreeChannels : public TgbZoom8bit {
public:
    TgbZoom8bitThreeChannels() : TgbZoom8bit(3) {}
    std::int32_t Zoom(const unsigned char* source, unsigned char* destination, double factor) override;
    std::int32_t ZoomXY(const unsigned char* source, unsigned char* destination, double factorX,
                        double factorY) override;
};

namespace zoom_detail {
template <int N> struct ZoomClass;
template <> struct ZoomClass<0> { using type = TgbZoom8bit; };
template <> struct ZoomClass<1> { using type = TgbZoom16bit; };
template <> struct ZoomClass<2> { using type = TgbZoom24bit; };
template <> struct ZoomClass<3> { using type = TgbZoom8bitThreeChannels; };
}  // namespace zoom_detail

// The zoom class of pixel format N.
template <int N>
class TgbZoom : public zoom_detail::ZoomClass<N>::type {
};

}  // namespace ZYP_image
