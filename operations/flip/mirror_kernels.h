// Row kernels behind the flips and the half turn. Each exists as a plain scalar
// loop and as fast paths that give the same bytes; the unsuffixed functions pick
// the fastest one the processor allows.
#pragma once

#include <cstddef>

namespace ZYP_image::mirror {

// Exchanges n bytes between two rows that do not overlap.
void SwapBytes(unsigned char* a, unsigned char* b, std::size_t n);
void SwapBytesScalar(unsigned char* a, unsigned char* b, std::size_t n);
void SwapBytesSse2(unsigned char* a, unsigned char* b, std::size_t n);
void SwapBytesAvx2(unsigned char* a, unsigned char* b, std::size_t n);

// Reverses the order of n bytes in place.
void ReverseBytes(unsigned char* row, std::size_t n);
void ReverseBytesScalar(unsigned char* row, std::size_t n);
void ReverseBytesSse2(unsigned char* row, std::size_t n);
void ReverseBytesAvx2(unsigned char* row, std::size_t n);

// Reverses the order of n three-byte pixels in place; each pixel's bytes keep their order.
void ReversePixels3(unsigned char* row, std::size_t n);
void ReversePixels3Scalar(unsigned char* row, std::size_t n);
void ReversePixels3Avx2(unsigned char* row, std::size_t n);

// destination[k] = source[n - 1 - k] for n bytes; the two rows do not overlap.
void ReverseCopyBytes(const unsigned char* source, unsigned char* destination, std::size_t n);
void ReverseCopyBytesScalar(const unsigned char* source, unsigned char* destination, std::size_t n);
void ReverseCopyBytesSse2(const unsigned char* source, unsigned char* destination, std::size_t n);
void ReverseCopyBytesAvx2(const unsigned char* source, unsigned char* destination, std::size_t n);

// The same for n three-byte pixels.
void ReverseCopyPixels3(const unsigned char* source, unsigned char* destination, std::size_t n);
void ReverseCopyPixels3Scalar(const unsigned char* source, unsigned char* destination, std::size_t n);
void ReverseCopyPixels3Avx2(const unsigned char* source, unsigned char* destination, std::size_t n);

}  // namespace ZYP_image::mirror
