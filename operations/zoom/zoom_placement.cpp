/*
 * Works out the zoomed size, the part of the zoomed image that a rectangle shows and where that
 * part is placed. Each axis is settled on its own: an image that fits is kept whole and centred,
 * while a larger one is cut to the rectangle, with its offset held at the image's border when the
 * rectangle lies too far out. Placement sums wrap at 32 bits.
 */
#include "operations/zoom/zoom_placement.h"

#include "Server/numeric_conversion.h"

namespace ZYP_image {

namespace {

// 32-bit two's-complement arithmetic without signed overflow.
std::int32_t Wrap(std::int64_t v)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) & 0xFFFFFFFFu));
}
std::int32_t Add(std::int32_t a, std::int32_t b) { return Wrap(static_cast<std::int64_t>(a) + b); }
std::int32_t Sub(std::int32_t a, std::int32_t b) { return Wrap(static_cast<std::int64_t>(a) - b); }
// Negating the smallest int32 gives 2147483648, which wraps back to that same smallest value.
std::int32_t Neg(std::int32_t a) { return Wrap(-static_cast<std::int64_t>(a)); }

}  // namespace

bool ZoomedSize(std::int32_t sourceSize, double factor, std::int32_t* zoomed)
{
    return RoundedSizeInRange(static_cast<double>(sourceSize) * factor, zoomed);
}

TgbZoomPlacement PlaceZoomedImage(std::int32_t left, std::int32_t top, std::int32_t rectWidth,
                                  std::int32_t rectHeight, std::int32_t zoomedWidth, std::int32_t zoomedHeight)
{
    TgbZoomPlacement p{};
    const std::int32_t W = rectWidth;
    const std::int32_t H = rectHeight;
    const std::int32_t ZW = zoomedWidth;
    const std::int32_t ZH = zoomedHeight;
    const std::int32_t CX = Add(left, half(W));
    const std::int32_t CY = Add(top, half(H));

    if (ZW <= W) {
        p.offsetX = 0;
        p.producedWidth = ZW;
        // A 40 wide image in a rectangle with left 10 and width 100 has CX 60 and so starts at 40.
        p.x = Sub(CX, half(ZW));
    } else {
        p.producedWidth = W;
        // For ZW 300 and W 100, CX 0 gives s 100, the middle part. CX 150 gives s -50, so offsetX
        // is held at 0 and x becomes 50 - 50 = 0.
        const std::int32_t s = Sub(half(Sub(ZW, W)), CX);
        const std::int32_t t = Sub(Add(s, W), ZW);
        if (CX > 0 && s < 0) {
            p.offsetX = 0;
            p.x = Sub(Neg(s), half(W));
        } else if (CX < 0 && t > 0) {
            p.offsetX = Sub(ZW, W);
            p.x = Sub(Neg(t), half(W));
        } else {
            p.offsetX = s;
            p.x = Neg(half(W));
        }
    }

    if (ZH <= H) {
        p.offsetY = 0;
        p.producedHeight = ZH;
        p.y = Sub(CY, half(ZH));
    } else {
        p.producedHeight = H;
        // CY is added where CX was subtracted, so the vertical direction runs the other way: ZH
        // 300, H 100 and CY 150 give s 250 and u 50, and offsetY is held at 200, the last full
        // view.
        const std::int32_t s = Add(half(Sub(ZH, H)), CY);
        const std::int32_t u = Sub(Add(s, H), ZH);
        if (CY > 0 && u > 0) {
            p.offsetY = Sub(ZH, H);
            p.y = Sub(u, half(H));
        } else if (CY < 0 && s < 0) {
            p.offsetY = 0;
            p.y = Sub(s, half(H));
        } else {
            p.offsetY = s;
            p.y = Neg(half(H));
        }
    }
    return p;
}

bool ProducedBufferSize(const TgbZoomPlacement& placement, std::int32_t bytesPerPixel, std::int32_t minimumSize,
                        std::int32_t* bytes)
{
    if (placement.producedWidth < minimumSize || placement.producedHeight < minimumSize) return false;
    return ProductFitsInt32(placement.producedWidth, placement.producedHeight, bytesPerPixel, bytes);
}

void PlacementRect(const TgbZoomPlacement& placement, std::int32_t* left, std::int32_t* top, std::int32_t* right,
                   std::int32_t* bottom)
{
    *left = placement.x;
    *top = placement.y;
    *right = Add(placement.x, placement.producedWidth);
    *bottom = Add(placement.y, placement.producedHeight);
}

}  // namespace ZYP_image
