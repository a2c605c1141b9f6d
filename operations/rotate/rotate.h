// Quarter turns (and the copy and half turn) of an image about its centre on the
// display, for the four pixel formats.
#pragma once

#include <cstdint>

#include "Server/error_text.h"
#include "Server/operation_contracts.h"

namespace ZYP_image {

class TgbRotateBasis : public iROTATE_OPERATION {
public:
    TgbRotateBasis() = default;
    ~TgbRotateBasis() override = default;

    bool Initialize(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                    std::int32_t height, std::int32_t width) override;
    bool GetRotateRect(double angle, RECT* rect) override;
    std::int32_t GetBufferSize(double angle) override;
    const char* GetErrorText() override;

protected:
    explicit TgbRotateBasis(std::int32_t pixelBytes) : bytesPerPixel(pixelBytes) {}

    // Output position and size for one of the four accepted angles. False (with the
    // stored geometry untouched) for any other angle, for an output below 16 pixels
    // either way, and when the result's rectangle or buffer size would not fit int32.
    bool Geometry(double angle);

    // The turn an accepted angle names.
    enum class Turn { Copy, QuarterA, Half, QuarterB };
    static Turn TurnFor(double angle);

    // Turns one plane of rectWidth x rectHeight pixels of pixelBytes (1 or 3) bytes;
    // the geometry for the angle must have succeeded.
    void TurnPlane(const unsigned char* source, unsigned char* destination, Turn turn, int pixelBytes) const;

    std::int32_t x = 0;
    std::int32_t y = 0;
    // Zero until Initialize, so any call before it fails the size test.
    std::int32_t left = 0;
    std::int32_t top = 0;
    TgbErrorText errorText;
    std::int32_t bytesPerPixel = 1;
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t rectWidth = 0;
    std::int32_t rectHeight = 0;
    std::int32_t outputWidth = 0;
    std::int32_t outputHeight = 0;
};

class TgbRotate8bit : public TgbRotateBasis {
public:
    TgbRotate8bit() = default;
    std::int32_t Rotate(const unsigned char* source, unsigned char* destination, double angle) override;

protected:
    explicit TgbRotate8bit(std::int32_t pixelBytes) : TgbRotateBasis(pixelBytes) {}
};

class TgbRotate16bit : public TgbRotate8bit {
public:
    TgbRotate16bit() = default;
    std::int32_t Rotate(const unsigned char* source, unsigned char* destination, double angle) override;
};

class TgbRotate24bit : public TgbRotateBasis {
public:
    TgbRotate24bit() : TgbRotateBasis(3) {}
    std::int32_t Rotate(const unsigned char* source, unsigned char* destination, double angle) override;
};

class TgbRotate8bitThreeChannels : public TgbRotate8bit {
public:
    TgbRotate8bitThreeChannels() : TgbRotate8bit(3) {}
    std::int32_t Rotate(const unsigned char* source, unsigned char* destination, double angle) override;
};

template <int N> struct TgbRotateSelect;
template <> struct TgbRotateSelect<kFormat8bit> { using type = TgbRotate8bit; };
template <> struct TgbRotateSelect<kFormat16bit> { using type = TgbRotate16bit; };
template <> struct TgbRotateSelect<kFormat24bit> { using type = TgbRotate24bit; };
template <> struct TgbRotateSelect<kFormat8bitThreeChannels> { using type = TgbRotate8bitThreeChannels; };

template <int N>
class TgbRotate : public TgbRotateSelect<N>::type {
};

}  // namespace ZYP_image
