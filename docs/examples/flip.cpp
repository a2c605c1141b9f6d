// IFlipVertical and IFlipHorizontal on an 8bitThreeChannels image: mirrored in
// place, each plane by itself.
#include <cstdio>
#include <vector>

#include "example_host.h"

using namespace ZYP_image;

int main(int argc, char** argv)
{
    example::Host host(argc, argv);
    IFlipVertical* vertical = nullptr;
    if (!host.Create(CLSID_ZYP8bitThreeChannels, IID_IFlipVertical, &vertical)) return 1;
    IFlipHorizontal* horizontal = nullptr;
    vertical->QueryInterface(IID_IFlipHorizontal, reinterpret_cast<void**>(&horizontal));

    // Three planes of 17 rows of 20 bytes; plane k, row i, column j holds k*80 + i*5 + j % 5.
    const int height = 17, width = 20;
    std::vector<unsigned char> image(3 * height * width);
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < height; ++i)
            for (int j = 0; j < width; ++j) image[(k * height + i) * width + j] = k * 80 + i * 5 + j % 5;
    const std::vector<unsigned char> original = image;
    auto at = [&](int k, int i, int j) { return int(image[(k * height + i) * width + j]); };

    // Height first. The result is the second argument on success, 0 when refused.
    vertical->Initialize(height, width);
    const int flippedV = vertical->Flip(image.data(), 1);
    std::printf("vertical: %d; plane 2 row 0 now starts with %d, as row 16 did; middle row 8 keeps %d\n", flippedV,
                at(2, 0, 0), at(2, 8, 0));

    horizontal->Initialize(height, width);
    const int flippedH = horizontal->Flip(image.data(), 1);
    std::printf("horizontal: %d; plane 0 row 0 columns 0 and 19: %d %d\n", flippedH, at(0, 0, 0), at(0, 0, 19));

    vertical->Flip(image.data(), 1);
    horizontal->Flip(image.data(), 1);
    std::printf("both again restore the image: %s\n", image == original ? "yes" : "no");

    // Narrower or lower than 16: refused, buffer unchanged, no text.
    horizontal->Initialize(height, 15);
    std::printf("width 15: %d, text \"%s\"\n", horizontal->Flip(image.data(), 1), horizontal->GetErrorText());

    horizontal->Release();
    vertical->Release();
    return 0;
}
