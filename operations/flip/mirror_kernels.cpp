/*
 * Exchanges, reverses or reverse-copies rows of bytes and three-byte pixels, through plain loops
 * and through dispatchers that choose a faster form at run time. Each dispatcher asks for the
 * active SIMD level on every call and takes a fast form only when the row holds one whole unit of
 * it. The scalar loops accept any length, zero included, and the fast in-place reversals also hand
 * them the short middle they have left.
 */
#include "operations/flip/mirror_kernels.h"

#include "platform/cpu_features.h"

namespace ZYP_image::mirror {

void SwapBytesScalar(unsigned char* a, unsigned char* b, std::size_t n)
{
    for (std::size_t k = 0; k < n; ++k) {
        const unsigned char t = a[k];
        a[k] = b[k];
        b[k] = t;
    }
}

void ReverseBytesScalar(unsigned char* row, std::size_t n)
{
    // Stopping at n / 2 leaves the middle byte of an odd row alone and keeps n - 1 - k from
    // wrapping when n is 0.
    for (std::size_t k = 0; k < n / 2; ++k) {
        const unsigned char t = row[k];
        row[k] = row[n - 1 - k];
        row[n - 1 - k] = t;
    }
}

void ReversePixels3Scalar(unsigned char* row, std::size_t n)
{
    // With n = 5, pixels 0 and 4 (bytes 0-2 and 12-14) change places, then 1 and 3; pixel 2 stays.
    for (std::size_t k = 0; k < n / 2; ++k) {
        unsigned char* p = row + 3 * k;
        unsigned char* q = row + 3 * (n - 1 - k);
        for (int c = 0; c < 3; ++c) {
            const unsigned char t = p[c];
            p[c] = q[c];
            q[c] = t;
        }
    }
}

void ReverseCopyBytesScalar(const unsigned char* source, unsigned char* destination, std::size_t n)
{
    for (std::size_t k = 0; k < n; ++k) destination[k] = source[n - 1 - k];
}

void ReverseCopyPixels3Scalar(const unsigned char* source, unsigned char* destination, std::size_t n)
{
    for (std::size_t k = 0; k < n; ++k) {
        const unsigned char* p = source + 3 * (n - 1 - k);
        destination[3 * k] = p[0];
        destination[3 * k + 1] = p[1];
        destination[3 * k + 2] = p[2];
    }
}

// The fast paths need at least one whole unit; shorter rows go the scalar way.
void SwapBytes(unsigned char* a, unsigned char* b, std::size_t n)
{
    const SimdLevel level = ActiveSimdLevel();
    // A row of 20 bytes is too short for this form even under AVX2 and takes the SSE2 one below,
    // so Avx2 must rank above Sse2 in the enum.
    if (level == SimdLevel::Avx2 && n >= 32) return SwapBytesAvx2(a, b, n);
    if (level >= SimdLevel::Sse2 && n >= 16) return SwapBytesSse2(a, b, n);
    SwapBytesScalar(a, b, n);
}

void ReverseBytes(unsigned char* row, std::size_t n)
{
    const SimdLevel level = ActiveSimdLevel();
    if (level == SimdLevel::Avx2 && n >= 32) return ReverseBytesAvx2(row, n);
    if (level >= SimdLevel::Sse2 && n >= 16) return ReverseBytesSse2(row, n);
    ReverseBytesScalar(row, n);
}

void ReversePixels3(unsigned char* row, std::size_t n)
{
    // n counts pixels here, so 16 means 48 bytes. There is no SSE2 form, because the byte shuffle
    // it would need came after SSE2.
    if (ActiveSimdLevel() == SimdLevel::Avx2 && n >= 16) return ReversePixels3Avx2(row, n);
    ReversePixels3Scalar(row, n);
}

void ReverseCopyBytes(const unsigned char* source, unsigned char* destination, std::size_t n)
{
    const SimdLevel level = ActiveSimdLevel();
    if (level == SimdLevel::Avx2 && n >= 32) return ReverseCopyBytesAvx2(source, destination, n);
    if (level >= SimdLevel::Sse2 && n >= 16) return ReverseCopyBytesSse2(source, destination, n);
    ReverseCopyBytesScalar(source, destination, n);
}

void ReverseCopyPixels3(const unsigned char* source, unsigned char* destination, std::size_t n)
{
    if (ActiveSimdLevel() == SimdLevel::Avx2 && n >= 16) return ReverseCopyPixels3Avx2(source, destination, n);
    ReverseCopyPixels3Scalar(source, destination, n);
}

}  // namespace ZYP_image::mirror
