// Test access to a zoom object's geometry and tables, plus small helpers.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "operations/zoom/zoom.h"

namespace zoom_test {

template <class Zoom>
class Probe : public Zoom {
public:
    using Zoom::columnFraction;
    using Zoom::columnIndex;
    using Zoom::offsetX;
    using Zoom::offsetY;
    using Zoom::producedHeight;
    using Zoom::producedWidth;
    using Zoom::tableCapacity;
    using Zoom::x;
    using Zoom::y;
};

// A zoom object of pixel format 0 to 3.
inline std::unique_ptr<ZYP_image::iZOOM_OPERATION> MakeZoom(int format)
{
    switch (format) {
    case 0: return std::make_unique<ZYP_image::TgbZoom<0>>();
    case 1: return std::make_unique<ZYP_image::TgbZoom<1>>();
    case 2: return std::make_unique<ZYP_image::TgbZoom<2>>();
    default: return std::make_unique<ZYP_image::TgbZoom<3>>();
    }
}

inline std::vector<unsigned char> RandomBytes(std::size_t n, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<unsigned char> v(n);
    for (auto& b : v) b = static_cast<unsigned char>(rng());
    return v;
}

}  // namespace zoom_test
