#include "operations/window_level/window_kernels.h"
#include "operations/window_level/window_level.h"

namespace ZYP_image {

using window_kernels::MappingFor;

// 8bit: one unsigned byte per sample.

std::int32_t TgbWindowCenterWidth8bit::ApplyWindow(const unsigned char* source, std::int32_t destinationSize,
                                                   unsigned char* destination, double center, double widthRequested)
{
    PlaceWindow(center, widthRequested);
    const std::int32_t n = SampleCount();
    if (n == 0 || destinationSize < GetOutputSize() || source == nullptr || destination == nullptr) return 0;
    return Map(source, destination, n);
}

std::int32_t TgbWindowCenterWidth8bit::ApplyAutoWindow(const unsigned char* source, std::int32_t destinationSize,
                                                       unsigned char* destination)
{
    const std::int32_t n = SampleCount();
    if (n == 0 || destinationSize < GetOutputSize() || source == nullptr || destination == nullptr) return 0;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    window_kernels::RangeOfBytes(source, static_cast<std::size_t>(n), &minimum, &maximum);
    SetAutoWindow(minimum, maximum);
    return Map(source, destination, n);
}

std::int32_t TgbWindowCenterWidth8bit::Map(const unsigned char* source, unsigned char* destination,
                                           std::int32_t count) const
{
    window_kernels::MapBytes(source, destination, static_cast<std::size_t>(count),
                             MappingFor(windowLow, windowHigh, 8));
    return count;
}

// ThreeChannels and 24bit: every byte is mapped alone, so the 8bit mapping serves.

std::int32_t TgbWindowCenterWidthThreeChannels::ApplyWindow(const unsigned char* source,
                                                            std::int32_t destinationSize, unsigned char* destination,
                                                            double center, double widthRequested)
{
    return TgbWindowCenterWidth8bit::ApplyWindow(source, destinationSize, destination, center, widthRequested);
}

std::int32_t TgbWindowCenterWidthThreeChannels::ApplyAutoWindow(const unsigned char* source,
                                                                std::int32_t destinationSize,
                                                                unsigned char* destination)
{
    return TgbWindowCenterWidth8bit::ApplyAutoWindow(source, destinationSize, destination);
}

std::int32_t TgbWindowCenterWidth24bit::ApplyWindow(const unsigned char* source, std::int32_t destinationSize,
                                                    unsigned char* destination, double center,
                                                    double widthRequested)
{
    return TgbWindowCenterWidthThreeChannels::ApplyWindow(source, destinationSize, destination, center,
                                                          widthRequested);
}

std::int32_t TgbWindowCenterWidth24bit::ApplyAutoWindow(const unsigned char* source, std::int32_t destinationSize,
                                                        unsigned char* destination)
{
    return TgbWindowCenterWidthThreeChannels::ApplyAutoWindow(source, destinationSize, destination);
}

// 16bit: two little-endian bytes per sample.

std::int32_t TgbWindowCenterWidth16bit::ApplyWindow(const unsigned char* source, std::int32_t destinationSize,
                                                    unsigned char* destination, double center,
                                                    double widthRequested)
{
    PlaceWindow(center, widthRequested);
    const std::int32_t n = SampleCount();
    if (n == 0 || destinationSize < GetOutputSize() || source == nullptr || destination == nullptr) return 0;
    return Map(source, destination, n);
}

std::int32_t TgbWindowCenterWidth16bit::ApplyAutoWindow(const unsigned char* source, std::int32_t destinationSize,
                                                        unsigned char* destination)
{
    const std::int32_t n = SampleCount();
    if (n == 0 || destinationSize < GetOutputSize() || source == nullptr || destination == nullptr) return 0;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    window_kernels::RangeOfWords(source, static_cast<std::size_t>(n), SignedRange(), &minimum, &maximum);
    SetAutoWindow(minimum, maximum);
    return Map(source, destination, n);
}

std::int32_t TgbWindowCenterWidth16bit::Map(const unsigned char* source, unsigned char* destination,
                                            std::int32_t count) const
{
    window_kernels::MapWords(source, destination, static_cast<std::size_t>(count), SignedRange(),
                             MappingFor(windowLow, windowHigh, 16));
    return count * 2;
}

}  // namespace ZYP_image
