/*
 * Ties pixel formats to the shared zoom code: single planes and interleaved pixels go through
 * ZoomWithCorrectedSteps with a matching resampler, while three separate planes are resampled one
 * after another with the raw factors as steps. The return value is the produced byte count, or 0
 * on failure.
 */
#include "operations/zoom/zoom.h"

namespace ZYP_image {

std::int32_t TgbZoom8bit::Zoom(const unsigned char* source, unsigned char* destination, double factor)
{
    // Passing true makes the width's step serve the rows too, which ZoomXY does not ask for.
    // BilinearPlane is protected in the base, so its address has to be taken through TgbZoom8bit.
    return ZoomWithCorrectedSteps(source, destination, factor, factor, true, &TgbZoom8bit::BilinearPlane);
}

std::int32_t TgbZoom8bit::ZoomXY(const unsigned char* source, unsigned char* destination, double factorX,
                                 double factorY)
{
    return ZoomWithCorrectedSteps(source, destination, factorX, factorY, false, &TgbZoom8bit::BilinearPlane);
}

std::int32_t TgbZoom16bit::Zoom(const unsigned char* source, unsigned char* destination, double factor)
{
    return TgbZoom8bit::Zoom(source, destination, factor);
}

std::int32_t TgbZoom16bit::ZoomXY(const unsigned char* source, unsigned char* destination, double factorX,
                                  double factorY)
{
    return TgbZoom8bit::ZoomXY(source, destination, factorX, factorY);
}

std::int32_t TgbZoom24bit::Zoom(const unsigned char* source, unsigned char* destination, double factor)
{
    return ZoomWithCorrectedSteps(source, destination, factor, factor, true, &TgbZoom24bit::BilinearInterleaved);
}

std::int32_t TgbZoom24bit::ZoomXY(const unsigned char* source, unsigned char* destination, double factorX,
                                  double factorY)
{
    return ZoomWithCorrectedSteps(source, destination, factorX, factorY, false,
                                  &TgbZoom24bit::BilinearInterleaved);
}

std::int32_t TgbZoom8bitThreeChannels::Zoom(const unsigned char* source, unsigned char* destination, double factor)
{
    return ZoomXY(source, destination, factor, factor);
}

std::int32_t TgbZoom8bitThreeChannels::ZoomXY(const unsigned char* source, unsigned char* destination,
                                              double factorX, double factorY)
{
    // Prepare counts 3 bytes per pixel for this class, so ProducedBytes covers the three planes
    // together although each is resampled as one-byte pixels.
    if (!Prepare(factorX, factorY) || source == nullptr || destination == nullptr) return 0;
    // Each plane on its own, with the factors themselves as steps; no copy path.
    const std::int64_t sourcePlane = static_cast<std::int64_t>(width) * height;
    const std::int64_t producedPlane = static_cast<std::int64_t>(producedWidth) * producedHeight;
    for (std::int64_t k = 0; k < 3; ++k) {
        // With 200 x 100 produced, the planes start at bytes 0, 20000 and 40000.
        BilinearPlane(source + k * sourcePlane, destination + k * producedPlane, factorX, factorY);
    }
    return ProducedBytes();
}

}  // namespace ZYP_image
