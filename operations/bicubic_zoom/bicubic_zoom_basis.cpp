/*
 * Turns a rectangle, a source size and two factors into a checked placement, then produces pixels
 * from it by resampling planes or by a plain copy. Initialize has to come first, since it stores
 * the rectangle and the size that later calls read. The size queries go through RunGeometry, which
 * either refuses the call or yields a placement. PrepareResampling turns that placement into
 * tables and bands, and ResamplePlanes runs the bands over the planes.
 */
#include <cstring>

#include "operations/bicubic_zoom/bicubic_zoom.h"
#include "platform/worker_pool.h"
#include "operations/zoom/zoom_placement.h"

namespace ZYP_image {

// Accepts any values and returns true; unusable sizes are refused later, by RunGeometry. A further
// call replaces the rectangle and the source size.
bool TgbBicubicZoomBasis::Initialize(std::int32_t rectLeft, std::int32_t rectTop, std::int32_t right,
                                     std::int32_t bottom, std::int32_t sourceHeight, std::int32_t sourceWidth)
{
    // Differences wrap as int32 would; nonsense rectangles then fail the size test.
    auto wrapDiff = [](std::int32_t a, std::int32_t b) {
        // Subtracting in 64 bits avoids signed overflow, which is undefined in int32. For example
        // a = 2147483647 and b = -1 differ by 2147483648, which the casts turn into -2147483648.
        return static_cast<std::int32_t>(
            static_cast<std::uint32_t>(static_cast<std::int64_t>(a) - static_cast<std::int64_t>(b)));
    };
    left = rectLeft;
    top = rectTop;
    rectWidth = wrapDiff(right, rectLeft);
    rectHeight = wrapDiff(bottom, rectTop);
    height = sourceHeight;
    width = sourceWidth;
    initialized = true;
    return true;
}

// The result is written through geometry only on success, so a caller that gets false must not use
// it.
bool TgbBicubicZoomBasis::RunGeometry(double factorX, double factorY, TgbBicubicGeometry* geometry)
{
    errorText.Clear();
    if (!initialized) {
        errorText.Set(kTextInitializationError);
        return false;
    }

    // Without a source pixel there is nothing to read, and a zoomed size outside
    // int32 would wrap into one unrelated to the factor: both fail like a size
    // below 16.
    std::int32_t zoomedWidth = 0;
    std::int32_t zoomedHeight = 0;
    bool usable = width >= 1 && height >= 1 && ZoomedSize(width, factorX, &zoomedWidth) &&
                  ZoomedSize(height, factorY, &zoomedHeight);
    TgbZoomPlacement placement{};
    std::int32_t bytes = 0;
    if (usable) {
        placement = PlaceZoomedImage(left, top, rectWidth, rectHeight, zoomedWidth, zoomedHeight);
        usable = ProducedBufferSize(placement, bytesPerPixel, 16, &bytes);
    }
    // The resampler and the copy read the source only at positions inside the
    // zoomed image; the placement keeps the produced part there, and this check
    // keeps it so even for rectangles whose arithmetic wraps at the int32 limits.
    if (usable) {
        // The sums are taken in 64 bits so that they cannot wrap and pass by accident. With
        // zoomedWidth 200 and offsetX 150, a producedWidth of 50 just fits (200 <= 200) and 51 is
        // refused.
        usable = placement.offsetX >= 0 && placement.offsetY >= 0 &&
                 static_cast<std::int64_t>(placement.offsetX) + placement.producedWidth <= zoomedWidth &&
                 static_cast<std::int64_t>(placement.offsetY) + placement.producedHeight <= zoomedHeight;
    }
    if (!usable) {
        // One text serves every refusal after the initialization test, so it does not tell an
        // empty source from a zoomed size that is out of range or too small.
        errorText.Set(kTextDestinationTooSmall);
        return false;
    }

    geometry->placement = placement;
    geometry->bytes = bytes;
    return true;
}

bool TgbBicubicZoomBasis::GetZoomRect(double factor, RECT* rect)
{
    // The class-qualified call is not dispatched virtually, so an override of GetZoomRectXY in a
    // derived class would not change this method.
    return TgbBicubicZoomBasis::GetZoomRectXY(factor, factor, rect);
}

std::int32_t TgbBicubicZoomBasis::GetBufferSize(double factor)
{
    return TgbBicubicZoomBasis::GetBufferSizeXY(factor, factor);
}

bool TgbBicubicZoomBasis::GetZoomRectXY(double factorX, double factorY, RECT* rect)
{
    TgbBicubicGeometry g;
    // The geometry runs before the null test, so the error text is renewed even when rect is null.
    // On failure rect is left as it was.
    if (!RunGeometry(factorX, factorY, &g) || rect == nullptr) return false;
    std::int32_t l = 0, t = 0, r = 0, b = 0;
    PlacementRect(g.placement, &l, &t, &r, &b);
    rect->left = l;
    rect->top = t;
    rect->right = r;
    rect->bottom = b;
    return true;
}

std::int32_t TgbBicubicZoomBasis::GetBufferSizeXY(double factorX, double factorY)
{
    TgbBicubicGeometry g;
    // Failure is -1 here, whereas the Zoom methods report it as 0.
    if (!RunGeometry(factorX, factorY, &g)) return -1;
    return g.bytes;
}

const char* TgbBicubicZoomBasis::GetErrorText()
{
    return errorText.Get();
}

bool TgbBicubicZoomBasis::PrepareResampling(const TgbBicubicGeometry& geometry, double factorX, double factorY,
                                            std::int32_t planes, std::int32_t sumSets,
                                            TgbBicubicPlaneWork* work) const
{
    const TgbZoomPlacement& g = geometry.placement;
    TgbBicubicPlaneGeometry plane;
    plane.width = width;
    plane.height = height;
    plane.factorX = factorX;
    plane.factorY = factorY;
    plane.offsetX = g.offsetX;
    plane.offsetY = g.offsetY;
    plane.producedWidth = g.producedWidth;
    plane.producedHeight = g.producedHeight;
    // The work counts the samples of all planes, because a band makes its rows in each of them:
    // 1000 x 800 with three planes counts as 2400000. The first cast keeps the product in 64 bits.
    const std::int64_t outputBytes = static_cast<std::int64_t>(g.producedWidth) * g.producedHeight * planes;
    return work->Prepare(plane, BandsFor(outputBytes, g.producedHeight), sumSets);
}

void TgbBicubicZoomBasis::ResamplePlanes(const TgbBicubicPlaneWork& work, const unsigned char* source,
                                         unsigned char* destination, std::int32_t planes)
{
    const TgbBicubicPlaneGeometry& g = work.Geometry();
    const std::int64_t sourcePlane = static_cast<std::int64_t>(g.width) * g.height;
    const std::int64_t producedPlane = static_cast<std::int64_t>(g.producedWidth) * g.producedHeight;
    const SimdLevel level = ActiveSimdLevel();
    const std::int32_t bands = work.Bands();
    auto band = [&](std::int32_t b) {
        const TgbBandSpan rows = BandSpan(g.producedHeight, b, bands);
        for (std::int32_t k = 0; k < planes; ++k) {
            // Reset to -1 for each plane, because the planes of a band share one set of sums, b *
            // SumSets(). Rows noted for one plane must not count as held for the next.
            std::int64_t rowsHeld[4] = {-1, -1, -1, -1};
            // The destination passed is the band's first row within plane k, not the start of the
            // plane. With 100 x 80 produced samples, k = 1 and rows.begin = 20 it lies at 8000 +
            // 2000 = 10000.
            ResamplePlaneFastRows(work, source + k * sourcePlane,
                                  destination + k * producedPlane + rows.begin * g.producedWidth, level,
                                  b * work.SumSets(), rowsHeld, static_cast<std::int32_t>(rows.begin),
                                  static_cast<std::int32_t>(rows.end));
        }
    };
    ForEachBand(bands, band);
}

void TgbBicubicZoomBasis::CopyVisible(const TgbBicubicGeometry& geometry, const unsigned char* source,
                                      unsigned char* destination, std::int32_t pixelBytes) const
{
    const TgbZoomPlacement& g = geometry.placement;
    // At factor 1 the zoomed image is the source, and the geometry keeps the
    // produced part inside it.
    const std::int64_t rowBytes = static_cast<std::int64_t>(g.producedWidth) * pixelBytes;
    for (std::int64_t r = 0; r < g.producedHeight; ++r) {
        // The source step is the full width, while the destination rows are packed at
        // producedWidth. With width 100, offsets 10 and 5, three-byte pixels and r = 2, the copy
        // starts at byte (7 * 100 + 10) * 3 = 2130.
        const unsigned char* from =
            source + ((g.offsetY + r) * static_cast<std::int64_t>(width) + g.offsetX) * pixelBytes;
        std::memcpy(destination + r * rowBytes, from, static_cast<std::size_t>(rowBytes));
    }
}

}  // namespace ZYP_image
