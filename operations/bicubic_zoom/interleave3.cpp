#include "operations/bicubic_zoom/interleave3.h"

#include "platform/cpu_features.h"

namespace ZYP_image::interleave3 {

void SplitScalar(const unsigned char* source, unsigned char* planes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t k = 0; k < 3; ++k) planes[k * count + i] = source[3 * i + k];
}

void MergeScalar(const unsigned char* planes, unsigned char* destination, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t k = 0; k < 3; ++k) destination[3 * i + k] = planes[k * count + i];
}

void Split(const unsigned char* source, unsigned char* planes, std::size_t count)
{
    if (ActiveSimdLevel() != SimdLevel::Scalar)
        SplitSse2(source, planes, count);
    else
        SplitScalar(source, planes, count);
}

void Merge(const unsigned char* planes, unsigned char* destination, std::size_t count)
{
    if (ActiveSimdLevel() != SimdLevel::Scalar)
        MergeSse2(planes, destination, count);
    else
        MergeScalar(planes, destination, count);
}

}  // namespace ZYP_image::interleave3
