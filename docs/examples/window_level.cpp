// IWindowLevel on a 16bit image: stored samples to one display byte each,
// through a given window and through the image's own range.
#include <cstdio>
#include <vector>

#include "example_host.h"

using namespace ZYP_image;

int main(int argc, char** argv)
{
    example::Host host(argc, argv);
    IWindowLevel* level = nullptr;
    if (!host.Create(CLSID_ZYP16bit, IID_IWindowLevel, &level)) return 1;

    // 64 x 64 stored samples 0..4095, two bytes each, little-endian; real value = stored - 1024.
    const int height = 64, width = 64;
    const float slope = 1.0f, intercept = -1024.0f;
    std::vector<unsigned char> image(height * width * 2);
    for (int i = 0; i < height * width; ++i) image[2 * i] = i & 0xFF, image[2 * i + 1] = i >> 8;

    // One sample per pixel, unsigned stored values, 12 bits stored (high bit 11).
    const bool sized = level->Initialize(1, height, width, 0, 11, slope, intercept);
    std::vector<unsigned char> display(level->GetOutputSize());
    std::printf("initialize %d, output size %zu\n", int(sized), display.size());

    // A soft-tissue window, centre 40 and width 400 in real units; the library works in stored units.
    const double center = (40.0 - intercept) / slope, widthStored = 400.0 / slope;
    const int read = level->ApplyWindow(image.data(), int(display.size()), display.data(), center, widthStored);
    std::printf("window %.1f/%.1f: %d source bytes read; stored 863 -> %d, 1064 -> %d, 1264 -> %d\n",
                level->GetWindowCenter(), level->GetWindowWidth(), read, display[863], display[1064], display[1264]);

    // The automatic window spans the smallest to the largest sample.
    level->ApplyAutoWindow(image.data(), int(display.size()), display.data());
    std::printf("auto window %.1f/%.1f, checksum %08X\n", level->GetWindowCenter(), level->GetWindowWidth(),
                example::Checksum(display.data(), display.size()));

    // A destination one byte short is refused and left untouched.
    std::printf("one byte short: %d\n",
                level->ApplyWindow(image.data(), int(display.size()) - 1, display.data(), center, widthStored));

    // Fewer than 2 rows or columns: Initialize reports false but keeps the values.
    std::printf("initialize 1 x 64: %d\n", int(level->Initialize(1, 1, 64, 0, 11, slope, intercept)));

    level->Release();
    return 0;
}
