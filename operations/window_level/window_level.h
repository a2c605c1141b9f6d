// The window level: maps stored 8-bit or 16-bit samples to one display byte each
// through a window given by centre and width, or taken from the image's own range.
#pragma once

#include <cstdint>

#include "Server/error_text.h"
#include "Server/operation_contracts.h"

namespace ZYP_image {

// Settings, window placement and the methods that do no pixel work.
class TgbWindowCenterWidthBasis : public iWINDOW_CENTER_WIDTH {
public:
    TgbWindowCenterWidthBasis() = default;
    ~TgbWindowCenterWidthBasis() override = default;

    bool Initialize(std::int32_t samplesPerPixel, std::int32_t height, std::int32_t width,
                    std::int32_t pixelRepresentation, std::int32_t highBit, float rescaleSlope,
                    float rescaleIntercept) override;
    // height * width * samplesPerPixel, or 0 when that is not in 1..2^31-1.
    std::int32_t GetOutputSize() override;
    double GetWindowCenter() override;
    double GetWindowWidth() override;
    const char* GetErrorText() override;

    // The bounds of the applied window in stored-sample units (not part of the contract).
    std::int32_t GetWindowLow() const { return windowLow; }
    std::int32_t GetWindowHigh() const { return windowHigh; }

protected:
    TgbWindowCenterWidthBasis(std::int32_t bits, std::int32_t samples)
        : bitsPerSample(bits), samplesPerPixel(samples)
    {
    }

    // Whether real values (stored * slope + intercept) can be negative, from the
    // values last given to Initialize.
    bool SignedRange() const;

    // Stores the requested window and its bounds, slid to overlap the representable range.
    void PlaceWindow(double center, double widthRequested);

    // Stores the window from the image's smallest and largest sample.
    void SetAutoWindow(std::int32_t minimum, std::int32_t maximum);

    // The number of samples, or 0 when height * width * samplesPerPixel is not in
    // 1..2^31-1, and also when the source byte count would not fit the int32 result.
    std::int32_t SampleCount() const;

    TgbErrorText errorText;
    double windowCenter = 128.0;
    double windowWidth = 256.0;
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t pixelRepresentation = 0;
    float rescaleSlope = 1.0f;
    float rescaleIntercept = 0.0f;
    std::int32_t highBit = 7;
    std::int32_t bitsPerSample = 8;
    std::int32_t samplesPerPixel = 1;
    std::int32_t windowLow = 0;
    std::int32_t windowHigh = 255;
};

// One unsigned byte per sample, whatever pixelRepresentation says.
class TgbWindowCenterWidth8bit : public TgbWindowCenterWidthBasis {
public:
    TgbWindowCenterWidth8bit() : TgbWindowCenterWidthBasis(8, 1) {}
    std::int32_t ApplyWindow(const unsigned char* source, std::int32_t destinationSize, unsigned char* destination,
                             double windowCenter, double windowWidth) override;
    std::int32_t ApplyAutoWindow(const unsigned char* source, std::int32_t destinationSize,
                                 unsigned char* destination) override;

protected:
    explicit TgbWindowCenterWidth8bit(std::int32_t samples) : TgbWindowCenterWidthBasis(8, samples) {}

private:
    std::int32_t Map(const unsigned char* source, unsigned char* destination, std::int32_t count) const;
};

// Three planes: every byte is mapped alone with the same window.
class TgbWindowCenterWidthThreeChannels : public TgbWindowCenterWidth8bit {
public:
    TgbWindowCenterWidthThreeChannels() : TgbWindowCenterWidth8bit(3) {}
    std::int32_t ApplyWindow(const unsigned char* source, std::int32_t destinationSize, unsigned char* destination,
                             double windowCenter, double windowWidth) override;
    std::int32_t ApplyAutoWindow(const unsigned char* source, std::int32_t destinationSize,
                                 unsigned char* destination) override;
};

// Three interleaved bytes per pixel, mapped exactly as the three planes.
class TgbWindowCenterWidth24bit : public TgbWindowCenterWidthThreeChannels {
public:
    TgbWindowCenterWidth24bit() = default;
    std::int32_t ApplyWindow(const unsigned char* source, std::int32_t destinationSize, unsigned char* destination,
                             double windowCenter, double windowWidth) override;
    std::int32_t ApplyAutoWindow(const unsigned char* source, std::int32_t destinationSize,
                                 unsigned char* destination) override;
};

// Two little-endian bytes per sample, read signed when the signed-range test holds.
class TgbWindowCenterWidth16bit : public TgbWindowCenterWidthBasis {
public:
    TgbWindowCenterWidth16bit() : TgbWindowCenterWidthBasis(16, 1) {}
    std::int32_t ApplyWindow(const unsigned char* source, std::int32_t destinationSize, unsigned char* destination,
                             double windowCenter, double windowWidth) override;
    std::int32_t ApplyAutoWindow(const unsigned char* source, std::int32_t destinationSize,
                                 unsigned char* destination) override;
    // ApplyWindow of rows that lie sourceRowBytes apart in source (Initialize's
    // height rows of width samples each), with the same bytes and result as on
    // those rows packed first: the magnifier windows its lens straight from the
    // image so. destination does not overlap source. Not part of the contract.
    std::int32_t ApplyWindowToRows(const unsigned char* source, std::int64_t sourceRowBytes,
                                   std::int32_t destinationSize, unsigned char* destination, double windowCenter,
                                   double windowWidth);

private:
    std::int32_t Map(const unsigned char* source, unsigned char* destination, std::int32_t count) const;
};

namespace window_level_detail {
template <int N> struct WindowLevelClass;
template <> struct WindowLevelClass<0> { using type = TgbWindowCenterWidth8bit; };
template <> struct WindowLevelClass<1> { using type = TgbWindowCenterWidth16bit; };
template <> struct WindowLevelClass<2> { using type = TgbWindowCenterWidth24bit; };
template <> struct WindowLevelClass<3> { using type = TgbWindowCenterWidthThreeChannels; };
}  // namespace window_level_detail

// The window-level class of pixel format N.
template <int N>
class TgbWindowLevel : public window_level_detail::WindowLevelClass<N>::type {
};

}  // namespace ZYP_image
