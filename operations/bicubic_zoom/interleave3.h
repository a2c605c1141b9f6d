// Splitting three-byte pixels into three planes and merging them back. Plane k
// holds byte k of every pixel; the order of the bytes within a pixel is kept.
#pragma once

#include <cstddef>

namespace ZYP_image::interleave3 {

// planes + k * stride receives byte k of each of the count pixels at source;
// stride (the plane size) is count unless a part of the pixels is split.
void Split(const unsigned char* source, unsigned char* planes, std::size_t count);
void Split(const unsigned char* source, unsigned char* planes, std::size_t count, std::size_t stride);
void SplitScalar(const unsigned char* source, unsigned char* planes, std::size_t count);
void SplitSse2(const unsigned char* source, unsigned char* planes, std::size_t count);
void SplitSse2(const unsigned char* source, unsigned char* planes, std::size_t count, std::size_t stride);

// The inverse: byte k of destination pixel i is planes[k * stride + i]. Writes
// exactly 3 * count bytes.
void Merge(const unsigned char* planes, unsigned char* destination, std::size_t count);
void Merge(const unsigned char* planes, unsigned char* destination, std::size_t count, std::size_t stride);
void MergeScalar(const unsigned char* planes, unsigned char* destination, std::size_t count);
void MergeSse2(const unsigned char* planes, unsigned char* destination, std::size_t count);
void MergeSse2(const unsigned char* planes, unsigned char* destination, std::size_t count, std::size_t stride);

}  // namespace ZYP_image::interleave3
