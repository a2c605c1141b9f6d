// Left-to-right mirror of an image in the caller's buffer, for the four formats.
#pragma once

#include <cstdint>

#include "Server/error_text.h"
#include "Server/operation_contracts.h"

namespace ZYP_image {

// Gives four pixel formats one flip interface over a common base that holds the size, the sample
// layout and the error text. The row reversal of the 8bit class also serves the 16bit and
// three-plane classes, while packed 24-bit pixels have their own. TgbFlipHorizontal picks the
// class from a format number at compile time. Initialize must precede Flip, which changes the
// caller's buffer in place and keeps no pointer to it.
class TgbImageFlipHorizontalBasis : public iFLIP_MIRROR_OPERATION {
public:
    ~TgbImageFlipHorizontalBasis() override = default;

    void Initialize(std::int32_t height, std::int32_t width) override;
    const char* GetErrorText() override;

protected:
    TgbImageFlipHorizontalBasis(std::int32_t samples, std::int32_t bits)
        : samplesPerPixel(samples), bitsPerSample(bits)
    {
    }

    TgbErrorText errorText;
    // Zero until Initialize, so a Flip before it is refused by the size rule.
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Fixed by the constructor. The planar reversal multiplies the height by it, the packed one
    // the width.
    std::int32_t samplesPerPixel;
    std::int32_t bitsPerSample;
};

class TgbImageFlipHorizontal8bit : public TgbImageFlipHorizontalBasis {
public:
    TgbImageFlipHorizontal8bit() : TgbImageFlipHorizontalBasis(1, 8) {}
    std::int32_t Flip(unsigned char* buffer, std::int32_t returnValue) override;

protected:
    // Lets the three-plane class pass 3 samples, which makes the inherited Flip cover three times
    // the rows.
    TgbImageFlipHorizontal8bit(std::int32_t samples, std::int32_t bits) : TgbImageFlipHorizontalBasis(samples, bits) {}
};

// Inherits one sample of 8 bits, so it expects one byte per pixel in the buffer.
class TgbImageFlipHorizontal16bit : public TgbImageFlipHorizontal8bit {
public:
    std::int32_t Flip(unsigned char* buffer, std::int32_t returnValue) override;
};

class TgbImageFlipHorizontal24bit : public TgbImageFlipHorizontalBasis {
public:
    TgbImageFlipHorizontal24bit() : TgbImageFlipHorizontalBasis(3, 8) {}
    std::int32_t Flip(unsigned char* buffer, std::int32_t returnValue) override;
};

// Three planes of one byte per pixel: the 8bit reversal over 3 x height rows.
class TgbImageFlipHorizontalThreeChannels : public TgbImageFlipHorizontal8bit {
public:
    TgbImageFlipHorizontalThreeChannels() : TgbImageFlipHorizontal8bit(3, 8) {}
    std::int32_t Flip(unsigned char* buffer, std::int32_t returnValue) override;
};

// Declared without a definition, so a format number with no specialization below fails to compile.
template <int N> struct TgbFlipHorizontalSelect;
template <> struct TgbFlipHorizontalSelect<kFormat8bit> { using type = TgbImageFlipHorizontal8bit; };
template <> struct TgbFlipHorizontalSelect<kFormat16bit> { using type = TgbImageFlipHorizontal16bit; };
template <> struct TgbFlipHorizontalSelect<kFormat24bit> { using type = TgbImageFlipHorizontal24bit; };
template <> struct TgbFlipHorizontalSelect<kFormat8bitThreeChannels> { using type = TgbImageFlipHorizontalThreeChannels; };

template <int N>
class TgbFlipHorizontal : public TgbFlipHorizontalSelect<N>::type {
};

}  // namespace ZYP_image
