#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "operations/bicubic_zoom/bicubic_zoom.h"
#include "operations/bicubic_zoom/interleave3.h"

namespace ZYP_image {

std::int32_t TgbBicubicZoom8bit::Zoom(const unsigned char* source, unsigned char* destination, double factor)
{
    return TgbBicubicZoom8bit::ZoomXY(source, destination, factor, factor);
}

std::int32_t TgbBicubicZoom8bit::ZoomXY(const unsigned char* source, unsigned char* destination, double factorX,
                                        double factorY)
{
    TgbBicubicGeometry g;
    if (!RunGeometry(factorX, factorY, &g) || source == nullptr || destination == nullptr) return 0;
    if (factorX == 1.0 && factorY == 1.0) {
        CopyVisible(g, source, destination, 1);
        return g.bytes;
    }
    TgbBicubicPlaneWork work;
    if (!PrepareResampling(g, factorX, factorY, &work)) return 0;
    ResamplePlane(work, source, destination);
    return g.bytes;
}

std::int32_t TgbBicubicZoom16bit::Zoom(const unsigned char* source, unsigned char* destination, double factor)
{
    return TgbBicubicZoom8bit::Zoom(source, destination, factor);
}

std::int32_t TgbBicubicZoom16bit::ZoomXY(const unsigned char* source, unsigned char* destination, double factorX,
                                         double factorY)
{
    return TgbBicubicZoom8bit::ZoomXY(source, destination, factorX, factorY);
}

std::int32_t TgbBicubicZoom24bit::Zoom(const unsigned char* source, unsigned char* destination, double factor)
{
    return TgbBicubicZoom24bit::ZoomXY(source, destination, factor, factor);
}

std::int32_t TgbBicubicZoom24bit::ZoomXY(const unsigned char* source, unsigned char* destination, double factorX,
                                         double factorY)
{
    TgbBicubicGeometry g;
    if (!RunGeometry(factorX, factorY, &g) || source == nullptr || destination == nullptr) return 0;
    if (factorX == 1.0 && factorY == 1.0) {
        CopyVisible(g, source, destination, 3);
        return g.bytes;
    }

    // Everything the call needs is had before the destination is touched.
    const std::size_t sourcePixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const std::size_t producedPixels =
        static_cast<std::size_t>(g.placement.producedWidth) * static_cast<std::size_t>(g.placement.producedHeight);
    const std::size_t planePixels = std::max(sourcePixels, producedPixels);
    if (planePixels > (SIZE_MAX - 8) / 3) return 0;
    // Each byte of it is written before it is read, so it needs no zero fill.
    std::unique_ptr<unsigned char[]> planes(new (std::nothrow) unsigned char[3 * planePixels + 8]);
    TgbBicubicPlaneWork work;
    if (!planes || !PrepareResampling(g, factorX, factorY, &work)) return 0;

    interleave3::Split(source, planes.get(), sourcePixels);
    for (std::size_t k = 0; k < 3; ++k)
        ResamplePlane(work, planes.get() + k * sourcePixels, destination + k * producedPixels);
    std::memcpy(planes.get(), destination, 3 * producedPixels);
    interleave3::Merge(planes.get(), destination, producedPixels);
    return g.bytes;
}

std::int32_t TgbBicubicZoom8bitThreeChannels::Zoom(const unsigned char* source, unsigned char* destination,
                                                   double factor)
{
    return TgbBicubicZoom8bitThreeChannels::ZoomXY(source, destination, factor, factor);
}

std::int32_t TgbBicubicZoom8bitThreeChannels::ZoomXY(const unsigned char* source, unsigned char* destination,
                                                     double factorX, double factorY)
{
    TgbBicubicGeometry g;
    if (!RunGeometry(factorX, factorY, &g) || source == nullptr || destination == nullptr) return 0;
    const std::size_t sourcePlane = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const std::size_t producedPlane =
        static_cast<std::size_t>(g.placement.producedWidth) * static_cast<std::size_t>(g.placement.producedHeight);
    if (factorX == 1.0 && factorY == 1.0) {
        for (std::size_t k = 0; k < 3; ++k)
            CopyVisible(g, source + k * sourcePlane, destination + k * producedPlane, 1);
        return g.bytes;
    }
    TgbBicubicPlaneWork work;
    if (!PrepareResampling(g, factorX, factorY, &work)) return 0;
    for (std::size_t k = 0; k < 3; ++k) ResamplePlane(work, source + k * sourcePlane, destination + k * producedPlane);
    return g.bytes;
}

}  // namespace ZYP_image
