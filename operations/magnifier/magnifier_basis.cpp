/*
 * Takes the part of an image under a lens into a work buffer, windows it to display bytes, widens
 * it to the full lens with a fill value and lets a zoom object write the enlarged result.
 * Magnification runs these steps in that order, and each relies on what earlier ones left in the
 * shared lens, clip, lens size and buffer members. Coordinates have their origin at the image
 * centre with y pointing up, while rows in memory run from the highest y down. The work buffer is
 * kept between calls for reuse.
 */
#include <cstring>
#include <new>

#include "Server/numeric_conversion.h"
#include "operations/magnifier/magnifier.h"
#include "platform/worker_pool.h"

namespace ZYP_image {

namespace {

// Keeps the low 32 bits and reads them as signed, so 4294967295 becomes -1.
std::int32_t Wrapped(std::int64_t value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) & 0xFFFFFFFFu));
}

bool FitsInt32(std::int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

// Division rounds toward zero, so 5 gives 2 and -5 gives -2; a right shift would give -3 and move
// the centred rectangles.
std::int64_t Half(std::int64_t v) { return v / 2; }

}  // namespace

// The object is the sole owner of the buffer, since copying is deleted; deleting a null buffer is
// harmless.
TgbMagnifierBasis::~TgbMagnifierBasis()
{
    delete[] buffer;
}

// Stores the values unchecked and always succeeds; Magnification tests the scales and the sample
// count when it uses them. The work buffer, its capacity and the fill value survive a new call.
bool TgbMagnifierBasis::Initialize(std::int32_t samples, std::int32_t rows, std::int32_t columns,
                                   std::int32_t topBit, std::int32_t representation, double scale, double aspect,
                                   double center, double widthRequested, float slope, float intercept)
{
    samplesPerPixel = samples;
    height = rows;
    width = columns;
    highBit = topBit;
    pixelRepresentation = representation;
    displayScale = scale;
    aspectRatio = aspect;
    windowCenter = center;
    windowWidth = widthRequested;
    rescaleSlope = slope;
    rescaleIntercept = intercept;
    return true;
}

RECT TgbMagnifierBasis::Placed(RECT requested) const
{
    // 64-bit throughout, so no lens can overflow; results wrap to int32 only for
    // lenses too large for any work buffer, which magnification then refuses.
    std::int64_t left = requested.left;
    std::int64_t top = requested.top;
    std::int64_t right = requested.right;
    std::int64_t bottom = requested.bottom;
    const std::int64_t rw = right - left;
    const std::int64_t rh = bottom - top;
    const std::int64_t w = ImageWidth();
    const std::int64_t h = ImageHeight();
    const std::int64_t w2 = Half(w);
    const std::int64_t h2 = Half(h);
    // The limits let half the lens hang over an edge. An image 5 wide covers x from -2 to 3, so a
    // lens 4 wide may run from -4 up to 5; one asked for at -10 to -6 is moved to -4 to 0.
    const std::int64_t minLeft = -(Half(rw) + w2);
    const std::int64_t maxRight = (w - w2) + Half(rw);
    const std::int64_t minTop = -(Half(rh) + h2);
    const std::int64_t maxBottom = (h - h2) + Half(rh);
    if (left < minLeft) {
        left = minLeft;
        right = left + rw;
    }
    if (top < minTop) {
        top = minTop;
        bottom = top + rh;
    }
    if (right > maxRight) {
        right = maxRight;
        left = right - rw;
        // Pushing the lens back from the right can take it past the left limit, which then wins at
        // the cost of width. A lens 5 wide on an empty image has limits -2 and 2 and ends up 4
        // wide.
        if (left < minLeft) left = minLeft;
    }
    if (bottom > maxBottom) {
        bottom = maxBottom;
        top = bottom - rh;
        if (top < minTop) top = minTop;
    }
    return RECT{Wrapped(left), Wrapped(top), Wrapped(right), Wrapped(bottom)};
}

bool TgbMagnifierBasis::PlaceLens(RECT requested, RECT* placed)
{
    // The placement is stored even when the caller passes no place for the result. Magnification
    // places its own lens afresh, so it does not depend on this call.
    lens = Placed(requested);
    if (placed == nullptr) return false;
    *placed = lens;
    return true;
}

std::int32_t TgbMagnifierBasis::GetRegionSize(RECT region)
{
    // Right and bottom count as part of the region here: 0 to 9 by 0 to 4 is 10 columns and 5
    // rows, or 150 bytes at three bytes a pixel.
    const std::int64_t columns = static_cast<std::int64_t>(region.right) - region.left + 1;
    const std::int64_t rows = static_cast<std::int64_t>(region.bottom) - region.top + 1;
    const std::int64_t rowBytes = columns * bytesPerPixel;
    if (rowBytes == 0 || rows == 0) return 0;
    // A size that does not fit the result is reported as a failure, never wrapped.
    if (!FitsInt32(rowBytes)) return -1;
    // With the row size already known to fit int32, this product cannot overflow 64 bits.
    const std::int64_t size = rowBytes * rows;
    return FitsInt32(size) ? static_cast<std::int32_t>(size) : -1;
}

void TgbMagnifierBasis::SetFillValue(std::int32_t value) { fillValue = value; }

const char* TgbMagnifierBasis::GetErrorText() { return errorText.Get(); }

void TgbMagnifierBasis::CopyRegion(const unsigned char* source)
{
    const std::int64_t columns = ClipWidth();
    const std::int64_t rows = ClipHeight();
    if (buffer == nullptr || source == nullptr || columns <= 0 || rows <= 0) return;
    const std::int64_t w = ImageWidth();
    const std::size_t rowBytes = static_cast<std::size_t>(columns * bytesPerPixel);
    const std::int64_t first = ClipOffset();
    // The number of bands follows the bytes to move. Each band writes its own buffer rows, so the
    // bands need no order among themselves.
    const std::int32_t bands = BandsFor(rows * static_cast<std::int64_t>(rowBytes) / kMemoryMoveShare, rows);
    auto band = [&](std::int32_t b) {
        const TgbBandSpan span = BandSpan(rows, b, bands);
        for (std::int64_t k = span.begin; k < span.end; ++k) {
            // Image rows are w pixels apart without padding, while the buffer rows are only as
            // long as the clip.
            const std::int64_t offset = (first + k * w) * bytesPerPixel;
            std::memcpy(buffer + static_cast<std::size_t>(k) * rowBytes, source + offset, rowBytes);
        }
    };
    ForEachBand(bands, band);
}

std::int64_t TgbMagnifierBasis::ClipOffset() const
{
    // Buffer row k holds y = clip.bottom - 1 - k, which is memory row firstRow + k.
    const std::int64_t w = ImageWidth();
    const std::int64_t h = ImageHeight();
    // For a 6 by 5 image, y runs from 2 in memory row 0 to -2 in row 4. A clip with bottom 1 and
    // left -1 starts at y = 0, which is row 2, and column 2, giving offset 2 * 6 + 2 = 14 pixels.
    const std::int64_t firstRow = h - Half(h) - clip.bottom;
    const std::int64_t firstColumn = static_cast<std::int64_t>(clip.left) + Half(w);
    return firstRow * w + firstColumn;
}

void TgbMagnifierBasis::CopyAndWindowRegion(const unsigned char* source, double center, double widthRequested,
                                            bool autoWindow)
{
    CopyRegion(source);
    WindowRegion(center, widthRequested, autoWindow);
}

void TgbMagnifierBasis::WindowWith(iWINDOW_CENTER_WIDTH& windowLevel, double center, double widthRequested,
                                   iWINDOW_CENTER_WIDTH* autoStretch)
{
    const std::int32_t columns = ClipWidth();
    const std::int32_t rows = ClipHeight();
    // The clip lies inside the lens, whose work-buffer size fits int32.
    const std::int32_t bytes = columns * rows * bytesPerPixel;
    // The clip can change size with each magnification, so the object is set up again every time.
    // autoStretch is not set up here: it must be this same object or one the caller has already
    // initialized.
    windowLevel.Initialize(samplesPerPixel, rows, columns, pixelRepresentation, highBit, rescaleSlope,
                           rescaleIntercept);
    windowLevel.ApplyWindow(buffer, bytes, buffer, center, widthRequested);
    if (autoStretch != nullptr) autoStretch->ApplyAutoWindow(buffer, bytes, buffer);
}

void TgbMagnifierBasis::WidenPlane(std::size_t sourceOffset, std::size_t targetOffset, std::int32_t pixelBytes)
{
    const std::int64_t rw = lensWidth;
    const std::int64_t rh = lensHeight;
    const std::int64_t columns = ClipWidth();
    const std::int64_t rows = ClipHeight();
    // Only the low byte counts, so -1 fills with 255 and 256 with 0. In three-byte pixels all
    // three bytes get this same value.
    const unsigned char fill = static_cast<unsigned char>(fillValue & 0xFF);
    const std::size_t lensRow = static_cast<std::size_t>(rw * pixelBytes);
    unsigned char* target = buffer + targetOffset;
    // An empty clip has nothing to move, and its offsets within the lens need not be usable, so
    // the whole plane becomes fill.
    if (columns <= 0 || rows <= 0) {
        std::memset(target, fill, lensRow * static_cast<std::size_t>(rh));
        return;
    }
    const std::size_t clipRow = static_cast<std::size_t>(columns * pixelBytes);
    // Rows start at the highest y, so the gap between the two bottom values is the number of fill
    // rows ahead of the clip.
    const std::int64_t firstLensRow = static_cast<std::int64_t>(lens.bottom) - clip.bottom;
    const std::size_t before = static_cast<std::size_t>((static_cast<std::int64_t>(clip.left) - lens.left) * pixelBytes);
    const std::size_t after = lensRow - before - clipRow;
    // Last row first: every row's target lies at or beyond its source and beyond
    // every row still to be moved, so no byte is overwritten before it is moved.
    // A clip as wide as the lens at its place stays where it is.
    for (std::int64_t k = rows - 1; k >= 0; --k) {
        unsigned char* row = target + static_cast<std::size_t>(firstLensRow + k) * lensRow;
        const unsigned char* from = buffer + sourceOffset + static_cast<std::size_t>(k) * clipRow;
        // Source and target of one row can overlap, for instance when a row of 4 bytes moves by 1,
        // hence memmove.
        if (row + before != from) std::memmove(row + before, from, clipRow);
    }
    // Filling waits until every row has moved; earlier it could overwrite clip bytes still in
    // their packed place.
    for (std::int64_t j = 0; j < rh; ++j) {
        unsigned char* row = target + static_cast<std::size_t>(j) * lensRow;
        if (j >= firstLensRow && j < firstLensRow + rows) {
            if (before > 0) std::memset(row, fill, before);
            if (after > 0) std::memset(row + before + clipRow, fill, after);
        } else {
            std::memset(row, fill, lensRow);
        }
    }
}

void TgbMagnifierBasis::FillRegion()
{
    // The pixel size is the one after windowing: 16-bit samples are single bytes by now.
    WidenPlane(0, 0, DisplayBytesPerPixel());
}

std::int32_t TgbMagnifierBasis::Magnification(const unsigned char* source, RECT requested,
                                              unsigned char* destination, double factor, double center,
                                              double widthRequested, bool autoWindow)
{
    // Clearing first keeps an old message from outliving its call. Of the refusals below, only a
    // failed allocation sets a text; the others just return 0.
    errorText.Clear();
    // Written as negated comparisons so that a NaN is refused along with zero and negative values.
    if (!(displayScale > 0.0) || !(factor > 0.0) || !(aspectRatio > 0.0)) return 0;
    const std::int64_t rw = static_cast<std::int64_t>(requested.right) - requested.left;
    const std::int64_t rh = static_cast<std::int64_t>(requested.bottom) - requested.top;
    // A lens without area, or samples the format cannot hold, has no picture.
    if (rw <= 0 || rh <= 0 || samplesPerPixel != ExpectedSamplesPerPixel()) return 0;
    if (source == nullptr || destination == nullptr) return 0;

    lens = Placed(requested);

    // Three bytes per lens pixel plus eight, grown only; a size beyond int32 is
    // as unobtainable as memory that cannot be had.
    const bool representable = rw <= INT32_MAX && rh <= INT32_MAX && rw * rh <= (INT32_MAX - 8) / 3;
    const std::int64_t area = representable ? rw * rh : 0;
    // The capacity counts lens pixels, not bytes. Three bytes each cover every format, including
    // two-byte samples before windowing.
    if (!representable || area > bufferCapacity) {
        delete[] buffer;
        // The old contents are not needed, so the buffer is freed before the new one is requested.
        // Null and zero capacity make the next call allocate again if this one fails.
        buffer = nullptr;
        bufferCapacity = 0;
        if (representable) buffer = new (std::nothrow) unsigned char[static_cast<std::size_t>(area * 3 + 8)]();
        if (buffer == nullptr) {
            errorText.Set(kTextMemoryAllocationError);
            return 0;
        }
        bufferCapacity = static_cast<std::int32_t>(area);
    }
    // The picture keeps the requested size even where the placement had to
    // give up a column or row (an odd lens on an empty image).
    lensWidth = static_cast<std::int32_t>(rw);
    lensHeight = static_cast<std::int32_t>(rh);

    const std::int32_t w = ImageWidth();
    const std::int32_t h = ImageHeight();
    const std::int32_t w2 = half(w);
    const std::int32_t h2 = half(h);
    // The clip is the overlap of lens and image: a lens from -4 to 0 on an image from -2 to 3
    // leaves -2 to 0.
    clip.left = lens.left > -w2 ? lens.left : -w2;
    clip.top = lens.top > -h2 ? lens.top : -h2;
    clip.right = lens.right < w - w2 ? lens.right : w - w2;
    clip.bottom = lens.bottom < h - h2 ? lens.bottom : h - h2;
    // A lens beside the image (only possible for an empty image) keeps an empty clip.
    if (clip.right < clip.left) clip.right = clip.left;
    if (clip.bottom < clip.top) clip.bottom = clip.top;

    CopyAndWindowRegion(source, center, widthRequested, autoWindow);
    // Filling comes after windowing, so the fill value reaches the zoom as a display value and
    // does not influence an automatic stretch.
    FillRegion();

    // The display rectangle of the lens picture, centred on the origin.
    const std::int64_t a = TruncateToInt64(static_cast<double>(rw) / aspectRatio + 0.5);
    const std::int64_t l0 = Half(-a);
    const std::int64_t t0 = Half(-rh);
    const std::int64_t left = TruncateToInt64(static_cast<double>(l0) * displayScale);
    const std::int64_t top = TruncateToInt64(static_cast<double>(t0) * displayScale);
    // Right and bottom are built from the rounded size rather than scaled on their own, so the
    // truncation of left and top cannot alter the size.
    const std::int64_t right = left + TruncateToInt64(static_cast<double>(a) * displayScale + 0.5);
    const std::int64_t bottom = top + TruncateToInt64(static_cast<double>(rh) * displayScale + 0.5);
    // A rectangle beyond int32 could not be sized by the caller; refuse it.
    if (!FitsInt32(a) || !FitsInt32(left) || !FitsInt32(top) || !FitsInt32(right) || !FitsInt32(bottom)) return 0;
    // From here lens holds the display rectangle instead of the placement, so this must stay after
    // FillRegion, which reads the placement.
    lens = RECT{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(right),
                static_cast<std::int32_t>(bottom)};

    iZOOM_OPERATION& zoom = ZoomObject();
    zoom.Initialize(lens.left, lens.top, lens.right, lens.bottom, static_cast<std::int32_t>(rh),
                    static_cast<std::int32_t>(rw));
    // The horizontal factor is divided by the aspect ratio to match the width of the display
    // rectangle.
    const double fx = displayScale * factor / aspectRatio;
    const double fy = displayScale * factor;
    RECT produced{0, 0, 0, 0};
    if (!zoom.GetZoomRectXY(fx, fy, &produced)) return 0;
    if (zoom.ZoomXY(buffer, destination, fx, fy) == 0) return 0;
    const std::int64_t producedWidth = static_cast<std::int64_t>(produced.right) - produced.left;
    const std::int64_t producedHeight = static_cast<std::int64_t>(produced.bottom) - produced.top;
    // Width goes in the low 16 bits and height above them: 300 by 200 returns 300 + 200 * 65536 =
    // 13107500. The two can be told apart only while the width stays below 65536, and a height
    // from 32768 makes the result negative.
    return Wrapped(producedWidth + producedHeight * 65536);
}

}  // namespace ZYP_image
