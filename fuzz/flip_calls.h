// Calls on IFlipVertical or IFlipHorizontal. The buffer holds exactly the
// image that Initialize describes; every flip is compared with a plain
// reversal, and a refused one must leave the buffer as it was.
#pragma once

#include <vector>

#include "fuzz_support.h"

namespace zyp_fuzz {

// Plain reversals of an image in memory order (rows bottom first).
inline void ReverseRows(unsigned char* image, std::int64_t rows, std::int64_t rowBytes)
{
    std::vector<unsigned char> row(static_cast<std::size_t>(rowBytes));
    // Stopping at rows / 2 leaves the middle row of an odd count in place: with 17 rows, 0 to 7
    // trade with 16 to 9 and row 8 stays. Zero or one row swaps nothing.
    for (std::int64_t i = 0; i < rows / 2; ++i) {
        unsigned char* a = image + i * rowBytes;
        unsigned char* b = image + (rows - 1 - i) * rowBytes;
        std::memcpy(row.data(), a, row.size());
        std::memcpy(a, b, row.size());
        std::memcpy(b, row.data(), row.size());
    }
}

// Exchanges whole pixels within each row, so the bytes inside a pixel keep their order. With 20
// columns, pixel 0 trades with 19 and pixel 9 with 10.
inline void ReversePixels(unsigned char* image, std::int64_t rows, std::int64_t columns, std::int64_t pixelBytes)
{
    for (std::int64_t i = 0; i < rows; ++i) {
        unsigned char* row = image + i * columns * pixelBytes;
        for (std::int64_t j = 0; j < columns / 2; ++j)
            for (std::int64_t k = 0; k < pixelBytes; ++k)
                std::swap(row[j * pixelBytes + k], row[(columns - 1 - j) * pixelBytes + k]);
    }
}

struct VerticalReference {
    static void Flip(unsigned char* image, int format, std::int64_t height, std::int64_t width)
    {
        if (format == 3) {
            // Each plane is reversed separately; reversing all 3 * height rows in one go would
            // also exchange the first and last planes.
            for (int k = 0; k < 3; ++k) ReverseRows(image + k * height * width, height, width);
        } else {
            ReverseRows(image, height, width * (format == 2 ? 3 : 1));
        }
    }
};

struct HorizontalReference {
    static void Flip(unsigned char* image, int format, std::int64_t height, std::int64_t width)
    {
        if (format == 2) {
            ReversePixels(image, height, width, 3);
        } else {
            // Three planes can pass as one image of 3 * height rows here, because this reversal
            // never moves a byte out of its row.
            ReversePixels(image, height * (format == 3 ? 3 : 1), width, 1);
        }
    }
};

template <class Interface, class Reference>
class FlipCalls : public CallSequence<Interface, FlipCalls<Interface, Reference>> {
    using Base = CallSequence<Interface, FlipCalls<Interface, Reference>>;
    using Base::format;
    using Base::in;

public:
    FlipCalls(InputReader& in, const IID& iid) : Base(in, iid, kFlipCallCount) {}

    // A recreated object has not had Initialize called, so the old height and width must no longer
    // size the buffer or predict the result.
    void Forget() { initialized = false; }

    void Call(std::uint8_t call)
    {
        Interface* flip = this->Object();
        switch (call) {
        case kFlipInitialize:
            height = in.Int();
            width = in.Int();
            flip->Initialize(height, width);
            initialized = true;
            break;
        case kFlipFlip: {
            // Read in its own statement so that the int is taken from the input before the pattern
            // byte; argument evaluation order would not guarantee that.
            const std::int32_t returnValue = in.Int();
            Flip(returnValue, in.Byte());
            break;
        }
        case kFlipErrorText:
            CheckErrorText(flip->GetErrorText(), false);
            break;
        default:
            break;
        }
    }

private:
    void Flip(std::int32_t returnValue, std::uint8_t contents)
    {
        Interface* flip = this->Object();
        // Before Initialize the object knows no image, and the host has none to give.
        const std::int64_t bytes = initialized ? ImageBytes(height, width, this->DisplayBytesPerPixel()) : 0;
        // Too large for the buffer limit. The call's input is already consumed, so the next call
        // still starts at its own byte.
        if (bytes < 0) return;
        Destination image(static_cast<std::size_t>(bytes));
        FillImage(image.data(), image.size(), contents);
        std::vector<unsigned char> expected(image.data(), image.data() + image.size());
        // With either side below 16, expected stays an unflipped copy: 17 x 15 must give 0 and the
        // same bytes.
        const bool flips = initialized && height >= 16 && width >= 16;
        if (flips) Reference::Flip(expected.data(), format, height, width);

        const std::int32_t result = flip->Flip(image.data(), returnValue);
        // A returnValue of 0 looks the same flipped or refused; only the byte comparison tells
        // them apart.
        if (initialized) FUZZ_CHECK(result == (flips ? returnValue : 0));
        // Flipped exactly, or refused and left as it was.
        FUZZ_CHECK(bytes == 0 || std::memcmp(image.data(), expected.data(), expected.size()) == 0);
        FUZZ_CHECK(image.CanaryIntact());
        CheckErrorText(flip->GetErrorText(), false);
    }

    // While this is false, height and width say nothing about the current object.
    bool initialized = false;
    std::int32_t height = 0;
    std::int32_t width = 0;
};

}  // namespace zyp_fuzz
