// The display pipeline of a viewer on a generated 16-bit CT-like image:
// window level, bicubic zoom into a display rectangle, a magnifier lens laid
// over the zoomed picture, a quarter turn and a mirror.
#include <cstdio>
#include <vector>

#include "example_host.h"

using namespace ZYP_image;

namespace {

// A picture on the display: its rectangle and its rows, bottom row first.
struct Picture {
    RECT rect{};
    std::vector<unsigned char> bytes;
    int Width() const { return rect.right - rect.left; }
    int Height() const { return rect.bottom - rect.top; }
};

void Report(const char* step, const Picture& p)
{
    std::printf("%-14s rect (%d, %d, %d, %d), %zu bytes, checksum %08X\n", step, int(p.rect.left), int(p.rect.top),
                int(p.rect.right), int(p.rect.bottom), p.bytes.size(),
                example::Checksum(p.bytes.data(), p.bytes.size()));
}

// Copies a picture of width x height whose top-left corner is at display (left, top) into target.
void Overlay(Picture& target, const unsigned char* picture, int width, int height, int left, int top)
{
    for (int y = top; y < top + height; ++y) {
        if (y < target.rect.top || y >= target.rect.bottom) continue;
        for (int x = left; x < left + width; ++x) {
            if (x < target.rect.left || x >= target.rect.right) continue;
            // Display rows count downward, memory rows upward from the bottom row.
            const int targetRow = target.rect.bottom - 1 - y, pictureRow = top + height - 1 - y;
            target.bytes[targetRow * target.Width() + (x - target.rect.left)] = picture[pictureRow * width + (x - left)];
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    example::Host host(argc, argv);
    // One 16bit object carries every operation; everything after the window level works on its bytes.
    IWindowLevel* level = nullptr;
    if (!host.Create(CLSID_ZYP16bit, IID_IWindowLevel, &level)) return 1;
    IBicubicZoom* zoom = nullptr;
    IMagnifier* magnifier = nullptr;
    IRotate* rotate = nullptr;
    IFlipHorizontal* flip = nullptr;
    level->QueryInterface(IID_IBicubicZoom, reinterpret_cast<void**>(&zoom));
    level->QueryInterface(IID_IMagnifier, reinterpret_cast<void**>(&magnifier));
    level->QueryInterface(IID_IRotate, reinterpret_cast<void**>(&rotate));
    level->QueryInterface(IID_IFlipHorizontal, reinterpret_cast<void**>(&flip));

    // 160 rows of 200 samples: air, a soft-tissue disc with a bone ring; stored = real + 1024.
    const int height = 160, width = 200;
    const float slope = 1.0f, intercept = -1024.0f;
    std::vector<unsigned char> image(height * width * 2);
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j) {
            const int dx = j - width / 2, dy = i - height / 2, r2 = dx * dx + dy * dy;
            const int real = r2 < 50 * 50 ? 40 + (i + j) % 32 : (r2 < 60 * 60 ? 700 : -1000);
            const int stored = real - int(intercept);
            image[2 * (i * width + j)] = stored & 0xFF, image[2 * (i * width + j) + 1] = stored >> 8;
        }
    const double center = (40.0 - intercept) / slope, windowWidth = 400.0 / slope;

    // 1. Window level: one display byte per pixel.
    level->Initialize(1, height, width, 0, 11, slope, intercept);
    std::vector<unsigned char> windowed(level->GetOutputSize());
    level->ApplyWindow(image.data(), int(windowed.size()), windowed.data(), center, windowWidth);

    // 2. Bicubic zoom into a 320 x 240 display rectangle centred on the display origin.
    const double factor = 1.5;
    Picture shown;
    zoom->Initialize(-160, -120, 160, 120, height, width);
    if (!zoom->GetZoomRect(factor, &shown.rect)) return std::printf("zoom: %s\n", zoom->GetErrorText()), 1;
    shown.bytes.resize(zoom->GetBufferSize(factor));
    zoom->Zoom(windowed.data(), shown.bytes.data(), factor);
    Report("zoom", shown);

    // 3. A 40 x 40 lens over the image's centre, x2, drawn where the lens lies on the zoomed picture.
    magnifier->Initialize(1, height, width, 11, 0, factor, 1.0, center, windowWidth, slope, intercept);
    RECT lens{-20, -20, 20, 20};
    std::vector<unsigned char> lensPicture(int(40 * factor + 0.5) * int(40 * factor + 0.5));
    const int produced = magnifier->MagnifyWithWindow(image.data(), lens, lensPicture.data(), 2.0, center,
                                                      windowWidth);
    const int lensWidth = produced & 0xFFFF, lensHeight = produced >> 16;
    const int lensX = int((lens.left + lens.right) / 2 * factor), lensY = int((lens.top + lens.bottom) / 2 * factor);
    Overlay(shown, lensPicture.data(), lensWidth, lensHeight, lensX - lensWidth / 2, lensY - lensHeight / 2);
    std::printf("lens picture   %d x %d\n", lensWidth, lensHeight);
    Report("with lens", shown);

    // 4. A quarter turn counter-clockwise about the picture's centre.
    rotate->Initialize(shown.rect.left, shown.rect.top, shown.rect.right, shown.rect.bottom, shown.Height(),
                       shown.Width());
    Picture turned;
    if (!rotate->GetRotateRect(90.0, &turned.rect)) return std::printf("rotate refused\n"), 1;
    turned.bytes.resize(rotate->GetBufferSize(90.0));
    turned.bytes.resize(rotate->Rotate(shown.bytes.data(), turned.bytes.data(), 90.0));
    Report("rotate 90", turned);

    // 5. Mirrored left to right, in place.
    flip->Initialize(turned.Height(), turned.Width());
    flip->Flip(turned.bytes.data(), 1);
    Report("flip", turned);

    flip->Release();
    rotate->Release();
    magnifier->Release();
    zoom->Release();
    level->Release();
    return 0;
}
