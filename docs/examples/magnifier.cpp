// IMagnifier on an 8bit image: a lens region windowed, filled beyond the image
// edge and enlarged, in one call.
#include <cstdio>
#include <vector>

#include "example_host.h"

using namespace ZYP_image;

// Bytes the lens picture may need: the display rectangle of the lens,
// (lens width / aspect, rounded) x scale by lens height x scale, each rounded.
static std::size_t LensPictureBytes(RECT lens, double displayScale, double aspectRatio, int bytesPerPixel)
{
    const int shown = int((lens.right - lens.left) / aspectRatio + 0.5);
    const int width = int(shown * displayScale + 0.5), height = int((lens.bottom - lens.top) * displayScale + 0.5);
    return std::size_t(width) * height * bytesPerPixel;
}

int main(int argc, char** argv)
{
    example::Host host(argc, argv);
    IMagnifier* magnifier = nullptr;
    if (!host.Create(CLSID_ZYP8bit, IID_IMagnifier, &magnifier)) return 1;

    const int height = 512, width = 512;
    std::vector<unsigned char> image(height * width);
    for (int i = 0; i < height * width; ++i) image[i] = (i % width + i / width) & 0xFF;

    // Samples per pixel, height, width, high bit, pixel representation, display scale,
    // aspect ratio, window centre and width (128/256 keeps 8-bit values), slope, intercept.
    magnifier->Initialize(1, height, width, 7, 0, 1.0, 1.0, 128.0, 256.0, 1.0f, 0.0f);

    // Lens coordinates: the image's centre is (0, 0), y grows downward.
    RECT lens{-50, -50, 50, 50};
    std::vector<unsigned char> picture(LensPictureBytes(lens, 1.0, 1.0, 1));
    const int produced = magnifier->Magnify(image.data(), lens, picture.data(), 2.0, false);
    const int pictureWidth = produced & 0xFFFF, pictureHeight = produced >> 16;
    std::printf("magnify x2: %d = %d x %d, checksum %08X\n", produced, pictureWidth, pictureHeight,
                example::Checksum(picture.data(), std::size_t(pictureWidth) * pictureHeight));

    // A lens past the edge slides back until its centre is on the image; the rest is filled.
    RECT placed{};
    magnifier->PlaceLens(RECT{300, 0, 400, 100}, &placed);
    std::printf("lens (300, 0, 400, 100) placed at (%d, %d, %d, %d)\n", int(placed.left), int(placed.top),
                int(placed.right), int(placed.bottom));
    magnifier->SetFillValue(255);
    const int edge = magnifier->MagnifyWithWindow(image.data(), placed, picture.data(), 1.0, 128.0, 256.0);
    const int edgeWidth = edge & 0xFFFF, edgeHeight = edge >> 16;
    int filledRows = 0;  // x = 256 .. 305 lies beyond the image: picture columns 50 .. 99
    for (int row = 0; row < edgeHeight; ++row) {
        int fill = 0;
        for (int column = 50; column < edgeWidth; ++column) fill += picture[row * edgeWidth + column] == 255;
        filledRows += fill == edgeWidth - 50;
    }
    std::printf("edge lens x1: %d x %d, columns 50 to 99 filled in %d rows\n", edgeWidth, edgeHeight, filledRows);

    std::printf("region size of (0, 0, 9, 9): %d\n", magnifier->GetRegionSize(RECT{0, 0, 9, 9}));
    std::printf("factor 0: %d, text \"%s\"\n", magnifier->Magnify(image.data(), lens, picture.data(), 0.0, false),
                magnifier->GetErrorText());

    magnifier->Release();
    return 0;
}
