#include <algorithm>
#include <cstring>
#include <new>

#include "operations/zoom/zoom.h"
#include "operations/zoom/zoom_placement.h"
#include "platform/worker_pool.h"

namespace ZYP_image {

TgbZoomBasis::TgbZoomBasis() = default;

TgbZoomBasis::TgbZoomBasis(std::int32_t pixelBytes) : bytesPerPixel(pixelBytes) {}

TgbZoomBasis::~TgbZoomBasis()
{
    ReleaseTables();
}

void TgbZoomBasis::ReleaseTables()
{
    // The key goes with the arrays: newly allocated ones hold no values yet, and a key left valid
    // would skip filling them.
    filledFor.valid = false;
    delete[] columnFraction;
    delete[] columnIndex;
    columnFraction = nullptr;
    columnIndex = nullptr;
}

bool TgbZoomBasis::Initialize(std::int32_t rectLeft, std::int32_t rectTop, std::int32_t right, std::int32_t bottom,
                              std::int32_t sourceHeight, std::int32_t sourceWidth)
{
    // Widths of inverted or huge rectangles wrap as int32 would; they then fail
    // the size test instead of overflowing.
    auto wrapDiff = [](std::int32_t a, std::int32_t b) {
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
    // Makes the next Prepare compute anew. The tables stay, as their own key and tableCapacity
    // tell whether they still serve.
    prepared = false;
    return true;
}

bool TgbZoomBasis::Prepare(double fx, double fy)
{
    if (prepared) return true;
    errorText.Clear();
    if (!initialized) {
        errorText.Set(kTextInitializationError);
        return false;
    }

    // Without a source pixel there is nothing to read; and a zoomed size outside
    // int32 would wrap into a size unrelated to the factor. Both fail like a
    // size below 16.
    std::int32_t zoomedWidth = 0;
    std::int32_t zoomedHeight = 0;
    if (width < 1 || height < 1 || !ZoomedSize(width, fx, &zoomedWidth) || !ZoomedSize(height, fy, &zoomedHeight)) {
        return false;
    }

    if (zoomedWidth > tableCapacity) {
        ReleaseTables();
        tableCapacity = 0;
        const std::size_t entries = static_cast<std::size_t>(zoomedWidth) + 4;
        // Every resampling fills the entries it reads first, so no zero fill.
        columnFraction = new (std::nothrow) std::uint16_t[entries];
        columnIndex = new (std::nothrow) std::int32_t[entries];
        if (columnFraction == nullptr || columnIndex == nullptr) {
            ReleaseTables();
            errorText.Set(kTextMemoryAllocationError);
            return false;
        }
        tableCapacity = zoomedWidth;
    }

    const TgbZoomPlacement placement =
        PlaceZoomedImage(left, top, rectWidth, rectHeight, zoomedWidth, zoomedHeight);
    x = placement.x;
    y = placement.y;
    offsetX = placement.offsetX;
    offsetY = placement.offsetY;
    producedWidth = placement.producedWidth;
    producedHeight = placement.producedHeight;
    reachesLastColumn = static_cast<std::int64_t>(offsetX) + producedWidth >= zoomedWidth;
    reachesLastRow = static_cast<std::int64_t>(offsetY) + producedHeight >= zoomedHeight;

    std::int32_t bytes = 0;
    if (!ProducedBufferSize(placement, bytesPerPixel, 16, &bytes)) return false;
    prepared = true;
    return true;
}

std::int32_t TgbZoomBasis::ProducedBytes() const
{
    // Prepare checked that this product fits.
    return producedWidth * producedHeight * bytesPerPixel;
}

bool TgbZoomBasis::GetZoomRect(double factor, RECT* rect)
{
    return TgbZoomBasis::GetZoomRectXY(factor, factor, rect);
}

std::int32_t TgbZoomBasis::GetBufferSize(double factor)
{
    return TgbZoomBasis::GetBufferSizeXY(factor, factor);
}

bool TgbZoomBasis::GetZoomRectXY(double factorX, double factorY, RECT* rect)
{
    // Prepare runs before the null test, so a call without a rect still fixes the geometry.
    if (!Prepare(factorX, factorY) || rect == nullptr) return false;
    std::int32_t l = 0, t = 0, r = 0, b = 0;
    const TgbZoomPlacement placement{x, y, offsetX, offsetY, producedWidth, producedHeight};
    PlacementRect(placement, &l, &t, &r, &b);
    rect->left = l;
    rect->top = t;
    rect->right = r;
    rect->bottom = b;
    return true;
}

std::int32_t TgbZoomBasis::GetBufferSizeXY(double factorX, double factorY)
{
    if (!Prepare(factorX, factorY)) return -1;
    return ProducedBytes();
}

const char* TgbZoomBasis::GetErrorText()
{
    return errorText.Get();
}

std::int32_t TgbZoomBasis::ZoomWithCorrectedSteps(const unsigned char* source, unsigned char* destination,
                                                  double fx, double fy, bool widthStepForRows, Resampler resample)
{
    if (!Prepare(fx, fy) || source == nullptr || destination == nullptr) return 0;
    // The choice goes by the factors passed now, not by those the geometry was built from; both
    // must be exactly 1.0.
    if (fx == 1.0 && fy == 1.0) {
        CopyVisible(source, destination);
    } else {
        const double sx = CorrectedStep(producedWidth, fx);
        // For 200 x 100 produced at factor 2, rows take the width's 199 / 99 when the flag is set,
        // else their own 99 / 49.
        const double sy = widthStepForRows ? sx : CorrectedStep(producedHeight, fy);
        (this->*resample)(source, destination, sx, sy);
    }
    return ProducedBytes();
}

double TgbZoomBasis::CorrectedStep(std::int32_t produced, double factor)
{
    // q is the produced size measured in source pixels: 200 at factor 2 gives 100, hence the step
    // 199 / 99, and position 199 divided by that step lands on 99.
    const double q = static_cast<double>(produced) / factor;
    return (static_cast<double>(produced) - 1.0) / (q - 1.0);
}

void TgbZoomBasis::CopyVisible(const unsigned char* source, unsigned char* destination) const
{
    // The stored geometry may come from another factor, so the visible part can
    // reach past the image; such pixels repeat the nearest edge pixel.
    const std::int64_t pb = bytesPerPixel;
    const std::int64_t pw = producedWidth;
    const std::int64_t lead = std::clamp<std::int64_t>(-static_cast<std::int64_t>(offsetX), 0, pw);
    // Splits the row into a repeated first pixel, copied pixels and a repeated last pixel. With
    // offsetX -3, width 10 and 20 produced columns, lead is 3 and inside is 13: columns 3 to 12
    // take source pixels 0 to 9. The lower bound lead keeps the parts in order when offsetX lies
    // past the image.
    const std::int64_t inside = std::clamp<std::int64_t>(static_cast<std::int64_t>(width) - offsetX, lead, pw);
    for (std::int64_t r = 0; r < producedHeight; ++r) {
        const std::int64_t sr = std::clamp<std::int64_t>(r + offsetY, 0, height - 1);
        const unsigned char* row = source + sr * width * pb;
        unsigned char* out = destination + r * pw * pb;
        for (std::int64_t c = 0; c < lead; ++c) std::copy(row, row + pb, out + c * pb);
        if (inside > lead) std::copy(row + (lead + offsetX) * pb, row + (inside + offsetX) * pb, out + lead * pb);
        const unsigned char* lastPixel = row + (static_cast<std::int64_t>(width) - 1) * pb;
        for (std::int64_t c = inside; c < pw; ++c) std::copy(lastPixel, lastPixel + pb, out + c * pb);
    }
}

void TgbZoomBasis::BilinearPlane(const unsigned char* source, unsigned char* destination, double sx, double sy)
{
    ResampleBilinear(source, destination, sx, sy, 1, 4);
}

void TgbZoomBasis::BilinearInterleaved(const unsigned char* source, unsigned char* destination, double sx,
                                       double sy)
{
    ResampleBilinear(source, destination, sx, sy, 3, 1);
}

void TgbZoomBasis::ResampleBilinear(const unsigned char* source, unsigned char* destination, double sx, double sy,
                                    std::int32_t pixelBytes, std::int32_t spareEntries)
{
    std::uint64_t stepBits = 0;
    std::memcpy(&stepBits, &sx, sizeof(stepBits));
    const bool unchanged = filledFor.valid && filledFor.producedWidth == producedWidth &&
                           filledFor.offsetX == offsetX && filledFor.width == width &&
                           filledFor.pixelBytes == pixelBytes && filledFor.stepBits == stepBits;
    if (!unchanged) {
        FillColumnTables(producedWidth, offsetX, sx, width, spareEntries, columnIndex, columnFraction);
        const std::int32_t n = ColumnsWithRightNeighbour(columnIndex, producedWidth, width);
        // One-byte pixels go through the block path in groups of four.
        filledFor = {true, producedWidth, offsetX, width, pixelBytes, stepBits, pixelBytes == 1 ? (n & ~3) : n};
    }

    TgbBilinearJob job;
    job.source = source;
    job.destination = destination;
    job.width = width;
    job.height = height;
    job.pixelBytes = pixelBytes;
    job.producedWidth = producedWidth;
    job.producedHeight = producedHeight;
    job.offsetY = offsetY;
    job.sy = sy;
    job.columnIndex = columnIndex;
    job.columnFraction = columnFraction;
    job.blockColumns = filledFor.blockColumns;
    job.columnsUnchanged = unchanged;
    job.lastRowFromLastSourceRow = reachesLastRow;
    job.lastColumnFromLastSourceColumn = reachesLastColumn;

    job.edgeRowsFrom = FirstEdgeRow(job);

    // Bands of produced rows; each reads the shared tables and plan and writes
    // only its own rows.
    // The work counts the source rows read too: a shrink reads more than it writes.
    const std::int64_t rowsRead = std::min<std::int64_t>(height, 2 * static_cast<std::int64_t>(producedHeight));
    const std::int64_t workBytes = (static_cast<std::int64_t>(producedWidth) * producedHeight +
                                    rowsRead * static_cast<std::int64_t>(width)) * pixelBytes;
    const std::int32_t bands = BandsFor(workBytes, producedHeight);
    const SimdLevel level = ActiveSimdLevel();
    if (level != SimdLevel::Scalar && PrepareBilinearFast(job, work, level, bands)) {
        auto band = [&](std::int32_t b) {
            const TgbBandSpan rows = BandSpan(producedHeight, b, bands);
            BilinearFastRows(job, work, level, b, static_cast<std::int32_t>(rows.begin),
                             static_cast<std::int32_t>(rows.end));
        };
        ForEachBand(bands, band);
        return;
    }
    // The fast path's plan was built from the tables as they were; after this
    // call they may hold other columns, so it must be rebuilt.
    work.planValid = false;
    auto band = [&](std::int32_t b) {
        const TgbBandSpan rows = BandSpan(producedHeight, b, bands);
        BilinearScalarRows(job, static_cast<std::int32_t>(rows.begin), static_cast<std::int32_t>(rows.end));
    };
    ForEachBand(bands, band);
}

}  // namespace ZYP_image
