// IRotate on a 24bit image: a quarter turn about the image's centre on the
// display, the turned rectangle, and a buffer size rounded up for the turn.
#include <cstdio>
#include <vector>

#include "example_host.h"

using namespace ZYP_image;

int main(int argc, char** argv)
{
    example::Host host(argc, argv);
    IRotate* rotate = nullptr;
    if (!host.Create(CLSID_ZYP24bit, IID_IRotate, &rotate)) return 1;

    // The image lies at (0, 0)-(100, 60) on the display: 60 rows of 100 pixels,
    // three bytes each. The rectangle alone gives the size.
    const int width = 100, height = 60;
    std::vector<unsigned char> image(height * width * 3);
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j) {
            unsigned char* pixel = &image[(i * width + j) * 3];
            pixel[0] = i, pixel[1] = j, pixel[2] = (i * 7 + j) & 0xFF;
        }
    rotate->Initialize(0, 0, width, height, height, width);

    RECT turned{};
    if (rotate->GetRotateRect(90.0, &turned)) {
        std::vector<unsigned char> result(rotate->GetBufferSize(90.0));
        const int written = rotate->Rotate(image.data(), result.data(), 90.0);
        const int turnedWidth = turned.right - turned.left;
        // 90 turns counter-clockwise on the display: result row r, column c is source row H-1-c, column r.
        int wrong = 0;
        for (int r = 0; r < width; ++r)
            for (int c = 0; c < turnedWidth; ++c)
                for (int k = 0; k < 3; ++k)
                    wrong += result[(r * turnedWidth + c) * 3 + k] != image[((height - 1 - c) * width + r) * 3 + k];
        std::printf("rotate 90: rect (%d, %d, %d, %d), buffer %zu, %d bytes written, %d wrong\n", int(turned.left),
                    int(turned.top), int(turned.right), int(turned.bottom), result.size(), written, wrong);
    }

    // 16 rows of 17: the buffer size rounds the turned height, 17, up to a multiple of 4.
    rotate->Initialize(0, 0, 17, 16, 16, 17);
    std::vector<unsigned char> small(16 * 17 * 3), smallTurned(rotate->GetBufferSize(270.0));
    const int written = rotate->Rotate(small.data(), smallTurned.data(), 270.0);
    std::printf("rotate 270 of 17 x 16: buffer %zu, %d bytes written\n", smallTurned.size(), written);

    // Only 0, 90, 180 and 270 exactly; anything else is refused and writes nothing.
    std::printf("rotate 45: rect %d, buffer %d, result %d, text \"%s\"\n", int(rotate->GetRotateRect(45.0, &turned)),
                rotate->GetBufferSize(45.0), rotate->Rotate(small.data(), smallTurned.data(), 45.0),
                rotate->GetErrorText());

    rotate->Release();
    return 0;
}
