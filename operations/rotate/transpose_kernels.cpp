/*
 * Holds the scalar transposes and the dispatchers that choose between them and the vector forms by
 * processor level and plane size. The scalar loops take any size, so they serve planes too small
 * for a vector block.
 */
#include "operations/rotate/transpose_kernels.h"

#include "platform/cpu_features.h"

namespace ZYP_image::transpose {

void TransposeBytesScalar(const Plane& p)
{
    for (std::int32_t i = 0; i < p.rows; ++i) {
        const unsigned char* row = p.source + i * p.sourceStride;
        for (std::int32_t j = 0; j < p.cols; ++j) p.destination[j * p.destinationStride + i] = row[j];
    }
}

void TransposePixels3Scalar(const Plane& p)
{
    for (std::int32_t i = 0; i < p.rows; ++i) {
        const unsigned char* row = p.source + i * p.sourceStride;
        for (std::int32_t j = 0; j < p.cols; ++j) {
            unsigned char* out = p.destination + j * p.destinationStride + std::ptrdiff_t{3} * i;
            out[0] = row[3 * j];
            out[1] = row[3 * j + 1];
            out[2] = row[3 * j + 2];
        }
    }
}

void TransposeBytes(const Plane& p)
{
    const SimdLevel level = ActiveSimdLevel();
    const bool blocks = p.rows >= 16 && p.cols >= 16;
    // A 16 x 20 plane is too narrow for this path and drops to the SSE2 one, while 8 x 100 goes to
    // the scalar loop.
    if (level == SimdLevel::Avx2 && blocks && p.cols >= 32) return TransposeBytesAvx2(p);
    if (level >= SimdLevel::Sse2 && blocks) return TransposeBytesSse2(p);
    TransposeBytesScalar(p);
}

void TransposePixels3(const Plane& p)
{
    // With fewer than 8 rows or columns, a block moved back to the edge would start before the
    // plane, at 5 - 8 = -3 for 5 rows.
    if (ActiveSimdLevel() == SimdLevel::Avx2 && p.rows >= 8 && p.cols >= 8) return TransposePixels3Avx2(p);
    TransposePixels3Scalar(p);
}

}  // namespace ZYP_image::transpose
