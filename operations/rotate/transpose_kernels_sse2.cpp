// SSE2 transpose of one-byte pixels in 16 x 16 blocks held in registers.
#include <emmintrin.h>

#include "operations/rotate/transpose_kernels.h"

namespace ZYP_image::transpose {

namespace {

// Interleaving register i with register i + 8 four times moves every byte from
// (row, column) to (column, row): each pass rotates the 8-bit address by one.
void Transpose16x16(const unsigned char* source, std::ptrdiff_t sourceStride, unsigned char* destination,
                    std::ptrdiff_t destinationStride)
{
    __m128i a[16];
    __m128i b[16];
    for (int r = 0; r < 16; ++r) a[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + r * sourceStride));
    for (int pass = 0; pass < 4; ++pass) {
        for (int i = 0; i < 8; ++i) {
            b[2 * i] = _mm_unpacklo_epi8(a[i], a[i + 8]);
            b[2 * i + 1] = _mm_unpackhi_epi8(a[i], a[i + 8]);
        }
        for (int r = 0; r < 16; ++r) a[r] = b[r];
    }
    for (int r = 0; r < 16; ++r) _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + r * destinationStride), a[r]);
}

}  // namespace

void TransposeBytesSse2(const Plane& p)
{
    ForEachBlock<16, 16>(p.rows, p.cols, [&](std::int32_t i, std::int32_t j) {
        Transpose16x16(p.source + i * p.sourceStride + j, p.sourceStride, p.destination + j * p.destinationStride + i,
                       p.destinationStride);
    });
}

}  // namespace ZYP_image::transpose
