/*
 * Zooms four pixel layouts with one resampler that works on planes of single bytes. One-byte
 * images are one plane and planar colour is taken plane by plane, while packed three-byte pixels
 * are split into planes, resampled in short runs of rows and merged again. A call checks its
 * geometry and pointers and gets its memory before it writes to the destination. It returns the
 * produced byte count, or 0 when it is refused. Factors of exactly 1 skip the resampler and copy
 * the visible part.
 */
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "operations/bicubic_zoom/bicubic_zoom.h"
#include "operations/bicubic_zoom/interleave3.h"
#include "platform/worker_pool.h"

namespace ZYP_image {

namespace {

// Pixel ranges of the split start at whole groups of the packed form.
constexpr std::int64_t kPixelGroup = 16;
// Produced rows of the three planes a band makes before it merges them.
constexpr std::int64_t kChunkRows = 16;

void SplitInBands(const unsigned char* source, unsigned char* planes, std::size_t count)
{
    const std::int64_t n = static_cast<std::int64_t>(count);
    // The second argument counts whole groups of pixels, the unit in which the work is divided:
    // 1000 pixels give 62.
    const std::int32_t bands = BandsFor(3 * n / kMemoryMoveShare, n / kPixelGroup);
    auto band = [&](std::int32_t b) {
        const TgbBandSpan part = BandSpan(n, b, bands, kPixelGroup);
        // The stride stays at the full count, so each band fills its own stretch of all three
        // planes. With count 1000 and part.begin 496 it reads from source byte 1488 and writes
        // from 496, 1496 and 2496.
        interleave3::Split(source + 3 * part.begin, planes + part.begin, static_cast<std::size_t>(part.end - part.begin),
                           count);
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
    // RunGeometry stands first so that the error text belongs to this call even when a pointer is
    // null.
    if (!RunGeometry(factorX, factorY, &g) || source == nullptr || destination == nullptr) return 0;
    if (factorX == 1.0 && factorY == 1.0) {
        CopyVisible(g, source, destination, 1);
        return g.bytes;
    }
    TgbBicubicPlaneWork work;
    // A 0 from here means that memory could not be had. The geometry has already succeeded, so no
    // error text goes with it.
    if (!PrepareResampling(g, factorX, factorY, 1, 1, &work)) return 0;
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
    // This override is needed because the inherited Zoom calls the 8bit ZoomXY by its qualified
    // name, which would treat the packed pixels as a single plane.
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
    const std::size_t producedWidth = static_cast<std::size_t>(g.placement.producedWidth);
    // RunGeometry has refused a width or height below 1, so the casts to size_t cannot turn a
    // negative into a huge count. This limit keeps 3 * sourcePixels + 8 from wrapping into a small
    // allocation.
    if (sourcePixels > (SIZE_MAX - 8) / 3) return 0;
    // Each byte of it is written before it is read, so it needs no zero fill.
    std::unique_ptr<unsigned char[]> planes(new (std::nothrow) unsigned char[3 * sourcePixels + 8]);
    TgbBicubicPlaneWork work;
    // Three sets of sums per band, because a band leaves each plane after a few rows and comes
    // back to it; with one set the planes would overwrite each other's sums.
    if (!planes || !PrepareResampling(g, factorX, factorY, 3, 3, &work)) return 0;
    // Per band, a few produced rows of the three planes at a time, merged into
    // the destination while they are still in the cache: the same bytes as
    // resampling whole planes and merging them, without a whole-image buffer.
    const std::int32_t bands = work.Bands();
    const std::size_t chunkPlane = kChunkRows * producedWidth;
    // Each band has its own room for three planes of kChunkRows rows, so bands never share a
    // chunk. Four bands at producedWidth 1000 take 4 * 3 * 16000 = 192000 bytes.
    std::unique_ptr<unsigned char[]> chunks(new (std::nothrow) unsigned char[bands * 3 * chunkPlane]);
    if (!chunks) return 0;

    // The split has to be complete before resampling starts, since a band may read source rows
    // that a different split band wrote.
    SplitInBands(source, planes.get(), sourcePixels);
    const SimdLevel level = ActiveSimdLevel();
    auto band = [&](std::int32_t b) {
        const TgbBandSpan rows = BandSpan(g.placement.producedHeight, b, bands);
        unsigned char* chunk = chunks.get() + static_cast<std::size_t>(b) * 3 * chunkPlane;
        // Declared outside the loop over chunks, so what is held for a plane carries over from one
        // chunk to the next. It goes with set 3 * b + k: band 2, plane 1 uses set 7.
        std::int64_t rowsHeld[3][4] = {{-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}};
        for (std::int64_t r = rows.begin; r < rows.end; r += kChunkRows) {
            // The last chunk may be short: rows 40 to 75 are made as 40-56, 56-72 and 72-75.
            const std::int64_t end = std::min<std::int64_t>(r + kChunkRows, rows.end);
            for (std::int32_t k = 0; k < 3; ++k)
                ResamplePlaneFastRows(work, planes.get() + k * sourcePixels, chunk + k * chunkPlane, level, 3 * b + k,
                                      rowsHeld[k], static_cast<std::int32_t>(r), static_cast<std::int32_t>(end));
            // Only the rows made are merged, but the stride remains chunkPlane, because the planes
            // in the chunk lie that far apart even when it is short.
            interleave3::Merge(chunk, destination + 3 * static_cast<std::size_t>(r) * producedWidth,
                               static_cast<std::size_t>(end - r) * producedWidth, chunkPlane);
        }
    };
    ForEachBand(bands, band);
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
        // Each plane is clipped by the same placement and packed directly after the one before it,
        // so the three copies together fill g.bytes.
        for (std::size_t k = 0; k < 3; ++k)
            CopyVisible(g, source + k * sourcePlane, destination + k * producedPlane, 1);
        return g.bytes;
    }
    TgbBicubicPlaneWork work;
    // One set of sums per band is enough here, because ResamplePlanes finishes a band's rows in
    // one plane before it starts the next.
    if (!PrepareResampling(g, factorX, factorY, 3, 1, &work)) return 0;
    ResamplePlanes(work, source, destination, 3);
    return g.bytes;
}

}  // namespace ZYP_image
