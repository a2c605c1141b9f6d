// IZoom and IBicubicZoom on an 8bit image: where the zoomed image lands in a
// display rectangle, how large its buffer is, and the pixels.
#include <cstdio>
#include <vector>

#include "example_host.h"

using namespace ZYP_image;

int main(int argc, char** argv)
{
    example::Host host(argc, argv);
    IZoom* zoom = nullptr;
    if (!host.Create(CLSID_ZYP8bit, IID_IZoom, &zoom)) return 1;

    // 100 rows of 100 pixels, the bottom row first in memory.
    const int height = 100, width = 100;
    std::vector<unsigned char> image(height * width);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) image[row * width + column] = (column * 2 + row) & 0xFF;

    // Display rectangle (0, 0)-(200, 200), then the source's height and width.
    zoom->Initialize(0, 0, 200, 200, height, width);
    RECT where{};
    if (zoom->GetZoomRect(1.5, &where)) {
        std::vector<unsigned char> shown(zoom->GetBufferSize(1.5));
        const int written = zoom->Zoom(image.data(), shown.data(), 1.5);
        std::printf("zoom 1.5: rect (%d, %d, %d, %d), %d bytes, checksum %08X\n", int(where.left), int(where.top),
                    int(where.right), int(where.bottom), written, example::Checksum(shown.data(), shown.size()));
    }
    // The first geometry stays until the next Initialize, whatever the factor.
    std::printf("buffer size for 2.0 before Initialize: %d\n", zoom->GetBufferSize(2.0));
    zoom->Initialize(0, 0, 200, 200, height, width);
    std::printf("buffer size for 2.0 after Initialize: %d\n", zoom->GetBufferSize(2.0));

    // Below 16 x 16 produced pixels the zoom refuses, without a text.
    zoom->Initialize(0, 0, 200, 200, height, width);
    std::printf("zoom 0.15: %d, text \"%s\"\n", zoom->GetBufferSize(0.15), zoom->GetErrorText());

    // The same object's bicubic zoom, with a geometry of its own on every call.
    IBicubicZoom* bicubic = nullptr;
    zoom->QueryInterface(IID_IBicubicZoom, reinterpret_cast<void**>(&bicubic));
    std::printf("bicubic before Initialize: %d, text \"%s\"\n", bicubic->GetBufferSize(2.0), bicubic->GetErrorText());
    // A 128 x 128 rectangle centred on the display origin shows the middle of the 200 x 200 zoomed image.
    bicubic->Initialize(-64, -64, 64, 64, height, width);
    if (bicubic->GetZoomRect(2.0, &where)) {
        std::vector<unsigned char> shown(bicubic->GetBufferSize(2.0));
        const int written = bicubic->Zoom(image.data(), shown.data(), 2.0);
        std::printf("bicubic 2.0: rect (%d, %d, %d, %d), %d bytes, checksum %08X\n", int(where.left),
                    int(where.top), int(where.right), int(where.bottom), written,
                    example::Checksum(shown.data(), shown.size()));
    }
    std::printf("bicubic 0.15: %d, text \"%s\"\n", bicubic->GetBufferSize(0.15), bicubic->GetErrorText());

    bicubic->Release();
    zoom->Release();
    return 0;
}
