#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "operations/bicubic_zoom/bicubic_zoom.h"
#include "operations/bicubic_zoom/interleave3.h"
#include "platform/worker_pool.h"

namespace ZYP_image {

namespace {

// Pixel ranges of the split and merge start at whole groups of the packed form.
constexpr std::int64_t kPixelGroup = 16;

void SplitInBands(const unsigned char* source, unsigned char* planes, std::size_t count)
{
    const std::int64_t n = static_cast<std::int64_t>(count);
    const std::int32_t bands = BandsFor(3 * n / kMemoryMoveShare, n / kPixelGroup);
    auto band = [&](std::int32_t b) {
        const TgbBandSpan part = BandSpan(n, b, bands, kPixelGroup);
        interleave3::Split(source + 3 * part.begin, planes + part.begin, static_cast<std::size_t>(part.end - part.begin),
                           count);
    };
    ForEachBand(bands, band);
}

void MergeInBands(const unsigned char* planes, unsigned char* destination, std::size_t count)
{
    const std::int64_t n = static_cast<std::int64_t>(count);
    const std::int32_t bands = BandsFor(3 * n / kMemoryMoveShare, n / kPixelGroup);
    auto band = [&](std::int32_t b) {
        const TgbBandSpan part = BandSpan(n, b, bands, kPixelGroup);
        interleave3::Merge(planes + part.begin, destination + 3 * part.begin,
                           static_cast<std::size_t>(part.end - part.begin), count);
    };
    ForEachBand(bands, band);
}

void CopyInBands(const unsigned char* from, unsigned char* to, std::size_t bytes)
{
    const std::int64_t n = static_cast<std::int64_t>(bytes);
    const std::int32_t bands = BandsFor(n / kMemoryMoveShare, n / 64);
    auto band = [&](std::int32_t b) {
        const TgbBandSpan part = BandSpan(n, b, bands, 64);
        std::memcpy(to + part.begin, from + part.begin, static_cast<std::size_t>(part.end - part.begin));
    };
    ForEachBand(bands, band);
}

}  // namespace

std::int32_t TgbBicubicZoom8bit::Zoom(const unsigned char* source, unsigned char* destination, double factor)
{
    return TgbBicubicZoom8bit::ZoomXY(source, destination, factor, factor);
}

std::int32_t TgbBicubicZoom8bit::ZoomXY(const unsigned char* source, unsigned char* destination, double factorX,
                                        double factorY)
{
    TgbBicubicGeometry g;
    if (!RunGeometry(factorX, factorY, &g)) return 0;
    if (factorX == 1.0 && factorY == 1.0) {
        CopyVisible(g, source, destination, 1);
        return g.bytes;
    }
    TgbBicubicPlaneWork work;
    if (!PrepareResampling(g, factorX, factorY, 1, &work)) return 0;
    ResamplePlanes(work, source, destination, 1);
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
    if (!RunGeometry(factorX, factorY, &g)) return 0;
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
    if (!planes || !PrepareResampling(g, factorX, factorY, 3, &work)) return 0;

    // Each step ends before the next begins: the merge reads what every band copied.
    SplitInBands(source, planes.get(), sourcePixels);
    ResamplePlanes(work, planes.get(), destination, 3);
    CopyInBands(destination, planes.get(), 3 * producedPixels);
    MergeInBands(planes.get(), destination, producedPixels);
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
    if (!RunGeometry(factorX, factorY, &g)) return 0;
    const std::size_t sourcePlane = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const std::size_t producedPlane =
        static_cast<std::size_t>(g.placement.producedWidth) * static_cast<std::size_t>(g.placement.producedHeight);
    if (factorX == 1.0 && factorY == 1.0) {
        for (std::size_t k = 0; k < 3; ++k)
            CopyVisible(g, source + k * sourcePlane, destination + k * producedPlane, 1);
        return g.bytes;
    }
    TgbBicubicPlaneWork work;
    if (!PrepareResampling(g, factorX, factorY, 3, &work)) return 0;
    ResamplePlanes(work, source, destination, 3);
    return g.bytes;
}

}  // namespace ZYP_image
