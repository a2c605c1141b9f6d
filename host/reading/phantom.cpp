/*
 * Paints a synthetic chest slice in Hounsfield units and packs it as a 16-bit grey image. The
 * body, the ribs, the lung vessels and the marker go into one array in that order, each step
 * overwriting what lies beneath. The last pass turns the values into unsigned 12-bit samples and
 * flips the rows, so everything before it works with the top row first.
 */
#include "reading/phantom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "drawing/bitmap_font.h"

namespace zyp_display {
namespace {

constexpr int kSize = 512;

// An axis-aligned ellipse in pixel coordinates, given by its centre and two radii. Points on the
// edge count as inside.
struct Ellipse {
    double cx, cy, rx, ry;
    bool Contains(double x, double y) const
    {
        const double dx = (x - cx) / rx;
        const double dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    }
};

// Deterministic texture so every run gives the same image.
int Noise(int x, int y)
{
    // Unsigned arithmetic wraps by definition, so the hash is the same on every platform. The
    // remainder is 0 to 20, which makes the result -10 to 10.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<int>(h % 21u) - 10;
}

}  // namespace

SourceImage MakePhantom()
{
    // Hounsfield units, top row first.
    std::vector<int> hu(static_cast<std::size_t>(kSize) * kSize, -1000);
    const Ellipse body{256, 262, 215, 165};
    const Ellipse bodyInner{256, 262, 203, 153};
    const Ellipse lungs[] = {{165, 235, 62, 88}, {347, 235, 62, 88}};
    const Ellipse heart{278, 262, 58, 46};
    const Ellipse ventricle{292, 270, 20, 16};
    const Ellipse aorta{232, 335, 14, 14};
    const Ellipse vertebra{256, 372, 26, 24};
    const Ellipse marrow{256, 372, 20, 18};
    const Ellipse liverTip{330, 360, 60, 30};

    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            int value = -1000;
            // The order of these tests is the layering, as a later match replaces an earlier one.
            // Pixel (300, 250) lies in both the second lung and the heart: it becomes 40, then
            // -850, and ends as 45 before noise.
            if (body.Contains(x, y)) {
                value = bodyInner.Contains(x, y) ? 40 : -100;  // muscle inside a fat layer
                if (liverTip.Contains(x, y)) {
                    value = 60;
                }
                for (const Ellipse& lung : lungs) {
                    if (lung.Contains(x, y)) {
                        value = -850;
                    }
                }
                if (heart.Contains(x, y)) {
                    value = ventricle.Contains(x, y) ? 250 : 45;
                }
                if (aorta.Contains(x, y)) {
                    value = 200;
                }
                if (vertebra.Contains(x, y)) {
                    value = marrow.Contains(x, y) ? 300 : 1200;
                }
                if (x >= 250 && x < 262 && y >= 394 && y < 418) {
                    value = 900;  // spinous process
                }
                // Added only inside the body, so the air around it stays at exactly -1000. Ribs
                // and vessels are painted later and stay flat.
                value += Noise(x, y);
            }
            hu[static_cast<std::size_t>(y) * kSize + x] = value;
        }
    }
    // Ribs along the body wall, the same on both sides.
    for (int i = 0; i < 7; ++i) {
        // Seven angles from -25 to 77 degrees in steps of 17. The sine is subtracted below because
        // y grows downwards, so positive angles lie above the centre.
        const double angle = (-25.0 + i * 17.0) * 3.14159265358979 / 180.0;
        for (int side : {-1, 1}) {
            const Ellipse rib{256 + side * 194 * std::cos(angle), 262 - 144 * std::sin(angle), 7, 5};
            // Truncating the centre loses less than one pixel, so a margin of 8 still covers the
            // larger radius of 7.
            for (int y = static_cast<int>(rib.cy) - 8; y <= static_cast<int>(rib.cy) + 8; ++y) {
                for (int x = static_cast<int>(rib.cx) - 8; x <= static_cast<int>(rib.cx) + 8; ++x) {
                    if (x >= 0 && y >= 0 && x < kSize && y < kSize && rib.Contains(x, y)) {
                        hu[static_cast<std::size_t>(y) * kSize + x] = 700;
                    }
                }
            }
        }
    }
    // Small vessels in the lungs.
    const int vessels[][2] = {{140, 200}, {180, 260}, {150, 290}, {370, 190}, {330, 250}, {360, 300}};
    for (const auto& v : vessels) {
        for (int y = v[1] - 4; y <= v[1] + 4; ++y) {
            for (int x = v[0] - 4; x <= v[0] + 4; ++x) {
                // The radius is the root of 12, about 3.5, so the box of 4 around the centre holds
                // the whole disc. All centres lie far enough inside the image to need no bounds
                // check.
                if ((x - v[0]) * (x - v[0]) + (y - v[1]) * (y - v[1]) <= 12) {
                    hu[static_cast<std::size_t>(y) * kSize + x] = 60;
                }
            }
        }
    }
    // Orientation marker outside the body.
    DrawLabel("R", 16, 16, 5, [&](int x, int y) {
        // Without the check on x, a pixel past the right edge would land in the next row.
        if (x >= 0 && y >= 0 && x < kSize && y < kSize) {
            hu[static_cast<std::size_t>(y) * kSize + x] = 1000;
        }
    });

    SourceImage image;
    image.format = PixelFormat::Gray16;
    image.width = kSize;
    image.height = kSize;
    image.pixelRepresentation = 0;
    image.highBit = 11;
    image.rescaleSlope = 1.0f;
    // Undoes the 1024 added to each sample below; the two numbers must change together.
    image.rescaleIntercept = -1024.0f;
    image.windows = {{"soft tissue", 40.0, 400.0}, {"bone", 400.0, 1800.0}};
    image.description = "phantom 512x512 16-bit";
    image.pixels.resize(static_cast<std::size_t>(kSize) * kSize * 2);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Air at -1000 is stored as 24. The highest value painted, 1200 plus noise of 10, is
            // stored as 2234, well below the 12-bit maximum.
            const int stored = std::clamp(hu[static_cast<std::size_t>(y) * kSize + x] + 1024, 0, 4095);
            // Two bytes per sample, low byte first. Row 0 goes to row 511, which starts at byte
            // 511 * 512 * 2 = 523264.
            const std::size_t at = (static_cast<std::size_t>(kSize - 1 - y) * kSize + x) * 2;  // bottom row first
            image.pixels[at] = static_cast<unsigned char>(stored & 0xFF);
            image.pixels[at + 1] = static_cast<unsigned char>(stored >> 8);
        }
    }
    return image;
}

}  // namespace zyp_display
