// Top-to-bottom mirror of an image in the caller's buffer, for the four formats.
#pragma once

#include <cstdint>

#include "Server/error_text.h"
#include "Server/operation_contracts.h"

namespace ZYP_image {

class TgbImageFlipVerticalBasis : public iFLIP_MIRROR_OPERATION {
public:
    ~TgbImageFlipVerticalBasis() override = default;

    void Initialize(std::int32_t height, std::int32_t width) override;
    const char* GetErrorText() override;

protected:
    TgbImageFlipVerticalBasis(std::int32_t samples, std::int32_t bits)
        : samplesPerPixel(samples), bitsPerSample(bits)
    {
    }

    // Exchanges row i with row rows-1-i of one block; an odd middle row stays.
    static void ExchangeRows(unsigned char* base, std::int64_t rows, std::int64_t rowBytes);

    // Flip of one block whose rows hold every sample of a pixel (8bit, 24bit).
    std::int32_t FlipInterleaved(unsigned char* buffer, std::int32_t returnValue);

    TgbErrorText errorText;
    // Zero until Initialize, so a Flip before it is refused by the size rule.
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t samplesPerPixel;
    std::int32_t bitsPerSample;
};

class TgbImageFlipVertical8bit : public TgbImageFlipVerticalBasis {
public:
    TgbImageFlipVertical8bit() : TgbImageFlipVerticalBasis(1, 8) {}
    std::int32_t Flip(unsigned char* buffer, std::int32_t returnValue) override;
};

class TgbImageFlipVertical16bit : public TgbImageFlipVertical8bit {
public:
    std::int32_t Flip(unsigned char* buffer, std::int32_t returnValue) override;
};

class TgbImageFlipVertical24bit : public TgbImageFlipVerticalBasis {
public:
    TgbImageFlipVertical24bit() : TgbImageFlipVerticalBasis(3, 8) {}
    std::int32_t Flip(unsigned char* buffer, std::int32_t returnValue) override;
};

class TgbImageFlipVerticalThreeChannels : public TgbImageFlipVerticalBasis {
public:
    TgbImageFlipVerticalThreeChannels() : TgbImageFlipVerticalBasis(3, 8) {}
    std::int32_t Flip(unsigned char* buffer, std::int32_t returnValue) override;
};

template <int N> struct TgbFlipVerticalSelect;
template <> struct TgbFlipVerticalSelect<kFormat8bit> { using type = TgbImageFlipVertical8bit; };
template <> struct TgbFlipVerticalSelect<kFormat16bit> { using type = TgbImageFlipVertical16bit; };
template <> struct TgbFlipVerticalSelect<kFormat24bit> { using type = TgbImageFlipVertical24bit; };
template <> struct TgbFlipVerticalSelect<kFormat8bitThreeChannels> { using type = TgbImageFlipVerticalThreeChannels; };

template <int N>
class TgbFlipVertical : public TgbFlipVerticalSelect<N>::type {
};

}  // namespace ZYP_image
