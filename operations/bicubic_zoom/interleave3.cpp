/*
 * Moves three-byte pixels into three planes and back, choosing the SSE2 or the scalar loop at each
 * call from the active SIMD level. The forms without a stride pass count for it, which means whole
 * planes lying directly one after another. The strided forms let a caller work on a part of larger
 * planes.
 */
#include "operations/bicubic_zoom/interleave3.h"

#include "platform/cpu_features.h"

namespace ZYP_image::interleave3 {

namespace {

// With stride 100, pixel 2 takes source bytes 6, 7 and 8 to planes[2], planes[102] and
// planes[202].
void SplitScalarStrided(const unsigned char* source, unsigned char* planes, std::size_t count, std::size_t stride)
{
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t k = 0; k < 3; ++k) planes[k * stride + i] = source[3 * i + k];
}

void MergeScalarStrided(const unsigned char* planes, unsigned char* destination, std::size_t count,
                        std::size_t stride)
{
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t k = 0; k < 3; ++k) destination[3 * i + k] = planes[k * stride + i];
}

}  // namespace

// Uses the scalar loop whatever the active level is.
void SplitScalar(const unsigned char* source, unsigned char* planes, std::size_t count)
{
    SplitScalarStrided(source, planes, count, count);
}

void MergeScalar(const unsigned char* planes, unsigned char* destination, std::size_t count)
{
    MergeScalarStrided(planes, destination, count, count);
}

void Split(const unsigned char* source, unsigned char* planes, std::size_t count)
{
    Split(source, planes, count, count);
}

void Split(const unsigned char* source, unsigned char* planes, std::size_t count, std::size_t stride)
{
    // Any level other than Scalar takes the SSE2 path, so higher levels need no case of their own.
    if (ActiveSimdLevel() != SimdLevel::Scalar)
        SplitSse2(source, planes, count, stride);
    else
        SplitScalarStrided(source, planes, count, stride);
}

void Merge(const unsigned char* planes, unsigned char* destination, std::size_t count)
{
    Merge(planes, destination, count, count);
}

void Merge(const unsigned char* planes, unsigned char* destination, std::size_t count, std::size_t stride)
{
    if (ActiveSimdLevel() != SimdLevel::Scalar)
        MergeSse2(planes, destination, count, stride);
    else
        MergeScalarStrided(planes, destination, count, stride);
}

}  // namespace ZYP_image::interleave3
