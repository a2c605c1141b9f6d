// Splitting three-byte pixels into three planes and merging them back. Plane k
// holds byte k of every pixel; the order of the bytes within a pixel is kept.
#pragma once

#include <cstddef>

namespace ZYP_image::interleave3 {

// planes + k * count receives byte k of each of the count pixels at source.
void Split(const unsigned char* source, unsigned char* planes, std::size_t count);
void SplitScalar(const unsigned char* source, unsigned char* planes, std::size_t count);
void SplitSse2(const unsigned char* source, unsigned char* planes, std::size_t count);

// The inverse: byte k of destination pixel i is planes[k * count + i]. Writes
// exactly 3 * count bytes.
void Merge(const unsigned char* planes, unsigned char* destination, std::size_t count);
void MergeScalar(const unsigned char* planes, unsigned char* destination, std::size_t count);
void MergeSse2(const unsigned char* planes, unsigned char* destination, std::size_t count);

}  // namespace ZYP_image::interleave3
