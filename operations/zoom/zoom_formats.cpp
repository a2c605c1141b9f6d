#include "operations/zoom/zoom.h"

namespace ZYP_image {

std::int32_t TgbZoom8bit::Zoom(const unsigned char* source, unsigned char* destination, double factor)
{
    if (!Prepare(factor, factor) || source == nullptr || destination == nullptr) return 0;
    if (factor == 1.0) {
        CopyVisible(source, destination);
    } else {
        // The width's step serves both axes.
        const double step = CorrectedStep(producedWidth, factor);
        BilinearPlane(source, destination, step, step);
    }
    return ProducedBytes();
}

std::int32_t TgbZoom8bit::ZoomXY(const unsigned char* source, unsigned char* destination, double factorX,
                                 double factorY)
{
    if (!Prepare(factorX, factorY) || source == nullptr || destination == nullptr) return 0;
    if (factorX == 1.0 && factorY == 1.0) {
        CopyVisible(source, destination);
    } else {
        BilinearPlane(source, destination, CorrectedStep(producedWidth, factorX),
                      CorrectedStep(producedHeight, factorY));
    }
    return ProducedBytes();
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
    if (!Prepare(factor, factor) || source == nullptr || destination == nullptr) return 0;
    if (factor == 1.0) {
        CopyVisible(source, destination);
    } else {
        const double step = CorrectedStep(producedWidth, factor);
        BilinearInterleaved(source, destination, step, step);
    }
    return ProducedBytes();
}

std::int32_t TgbZoom24bit::ZoomXY(const unsigned char* source, unsigned char* destination, double factorX,
                                  double factorY)
{
    if (!Prepare(factorX, factorY) || source == nullptr || destination == nullptr) return 0;
    if (factorX == 1.0 && factorY == 1.0) {
        CopyVisible(source, destination);
    } else {
        BilinearInterleaved(source, destination, CorrectedStep(producedWidth, factorX),
                            CorrectedStep(producedHeight, factorY));
    }
    return ProducedBytes();
}

namespace {

// Each plane goes through the one-byte resampling on its own, with the factors
// themselves as steps.
template <typename Resample>
void ForEachPlane(const unsigned char* source, unsigned char* destination, std::int64_t sourcePlane,
                  std::int64_t producedPlane, Resample resample)
{
    for (std::int64_t k = 0; k < 3; ++k) resample(source + k * sourcePlane, destination + k * producedPlane);
}

}  // namespace

std::int32_t TgbZoom8bitThreeChannels::Zoom(const unsigned char* source, unsigned char* destination, double factor)
{
    return ZoomXY(source, destination, factor, factor);
}

std::int32_t TgbZoom8bitThreeChannels::ZoomXY(const unsigned char* source, unsigned char* destination,
                                              double factorX, double factorY)
{
    if (!Prepare(factorX, factorY) || source == nullptr || destination == nullptr) return 0;
    ForEachPlane(source, destination, static_cast<std::int64_t>(width) * height,
                 static_cast<std::int64_t>(producedWidth) * producedHeight,
                 [&](const unsigned char* plane, unsigned char* out) { BilinearPlane(plane, out, factorX, factorY); });
    return ProducedBytes();
}

}  // namespace ZYP_image
