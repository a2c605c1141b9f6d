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
    for (std::int64_t i = 0; i < rows / 2; ++i) {
        unsigned char* a = image + i * rowBytes;
        unsigned char* b = image + (rows - 1 - i) * rowBytes;
        std::memcpy(row.data(), a, row.size());
        std::memcpy(a, b, row.size());
        std::memcpy(b, row.data(), row.size());
    }
}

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
            ReversePixels(image, height * (format == 3 ? 3 : 1), width, 1);
        }
    }
};

template <class Interface, class Reference>
class FlipCalls {
public:
    FlipCalls(InputReader& in, const IID& iid) : in(in)
    {
        const std::uint8_t first = in.Byte();
        format = first % 4;
        object = new ComObject<Interface>(format, (first & kCreateForInterface) != 0, iid);
    }
    ~FlipCalls() { delete object; }

    void Run()
    {
        for (int n = 0; n < kMaxCalls && !in.Done(); ++n) Call(in.Byte() % kFlipCallCount);
    }

private:
    void Call(std::uint8_t call)
    {
        switch (call) {
        case kCallRecreate:
            object->Recreate();
            initialized = false;
            break;
        case kFlipInitialize:
            height = in.Int();
            width = in.Int();
            (*object)->Initialize(height, width);
            initialized = true;
            break;
        case kFlipFlip: {
            const std::int32_t returnValue = in.Int();
            Flip(returnValue, in.Byte());
            break;
        }
        case kFlipErrorText:
            CheckErrorText((*object)->GetErrorText(), false);
            break;
        default:
            break;
        }
    }

    void Flip(std::int32_t returnValue, std::uint8_t contents)
    {
        // Before Initialize the object knows no image, and the host has none to give.
        const std::int64_t bytes = initialized ? ImageBytes(height, width, format == 0 || format == 1 ? 1 : 3) : 0;
        if (bytes < 0) return;
        Destination image(static_cast<std::size_t>(bytes));
        FillImage(image.data(), image.size(), contents);
        std::vector<unsigned char> expected(image.data(), image.data() + image.size());
        const bool flips = initialized && height >= 16 && width >= 16;
        if (flips) Reference::Flip(expected.data(), format, height, width);

        const std::int32_t result = (*object)->Flip(image.data(), returnValue);
        if (initialized) FUZZ_CHECK(result == (flips ? returnValue : 0));
        // Flipped exactly, or refused and left as it was.
        FUZZ_CHECK(bytes == 0 || std::memcmp(image.data(), expected.data(), expected.size()) == 0);
        FUZZ_CHECK(image.CanaryIntact());
        CheckErrorText((*object)->GetErrorText(), false);
    }

    InputReader& in;
    int format = 0;
    ComObject<Interface>* object = nullptr;
    bool initialized = false;
    std::int32_t height = 0;
    std::int32_t width = 0;
};

}  // namespace zyp_fuzz
