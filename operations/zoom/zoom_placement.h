// Where a zoomed image lands in a display rectangle and which part of it is
// produced. The bilinear and the bicubic zoom share this one implementation so
// that both place and clip identically.
#pragma once

#include <cstdint>

namespace ZYP_image {

struct TgbZoomPlacement {
    std::int32_t x;               // display column of the produced image's left edge
    std::int32_t y;               // display row of the produced image's top edge
    std::int32_t offsetX;         // zoomed-image column of the first produced column
    std::int32_t offsetY;         // zoomed-image row of the first produced row
    std::int32_t producedWidth;   // zoomed width limited to the rectangle
    std::int32_t producedHeight;  // zoomed height limited to the rectangle
};

// Zoomed size of one axis: sourceSize * factor + 0.5 truncated toward zero.
// Returns false (and leaves *zoomed alone) when the result lies outside
// 0..2^31-1, so a wrapped size never becomes a buffer size.
bool ZoomedSize(std::int32_t sourceSize, double factor, std::int32_t* zoomed);

// Centres a zoomedWidth x zoomedHeight image on the rectangle's centre and clips
// it to rectWidth x rectHeight. Rows count from the bottom of the displayed
// image, so the vertical rules mirror the horizontal ones. Any int32 input is
// accepted; intermediate values wrap as 32-bit two's-complement arithmetic does.
TgbZoomPlacement PlaceZoomedImage(std::int32_t left, std::int32_t top, std::int32_t rectWidth,
                                  std::int32_t rectHeight, std::int32_t zoomedWidth, std::int32_t zoomedHeight);

// producedWidth * producedHeight * bytesPerPixel when both sizes are at least
// minimumSize and the product fits in int32; otherwise false.
bool ProducedBufferSize(const TgbZoomPlacement& placement, std::int32_t bytesPerPixel, std::int32_t minimumSize,
                        std::int32_t* bytes);

// The rectangle (x, y, x + producedWidth, y + producedHeight), wrapped to int32.
void PlacementRect(const TgbZoomPlacement& placement, std::int32_t* left, std::int32_t* top, std::int32_t* right,
                   std::int32_t* bottom);

}  // namespace ZYP_image
