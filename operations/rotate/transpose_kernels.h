// Transposes behind the quarter turns: destination(j, i) = source(i, j) for
// 0 <= i < rows, 0 <= j < cols. Strides are in bytes and may be negative, which
// turns a transpose into either quarter turn. Each exists as a plain scalar loop
// and as fast paths giving the same bytes; the unsuffixed functions pick one.
// Every form writes only the destination rows of its plane, so a band of
// destination rows r0..r1-1 is a plane of its own: source + r0 pixels,
// destination + r0 rows, cols = r1 - r0, and the bands together give the bytes
// of the whole.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ZYP_image::transpose {

struct Plane {
    const unsigned char* source;
    std::ptrdiff_t sourceStride;
    unsigned char* destination;
    std::ptrdiff_t destinationStride;
    std::int32_t rows;  // source rows = destination columns
    std::int32_t cols;  // source columns = destination rows
};

void TransposeBytes(const Plane& plane);
void TransposeBytesScalar(const Plane& plane);
void TransposeBytesSse2(const Plane& plane);  // rows, cols >= 16
void TransposeBytesAvx2(const Plane& plane);  // rows >= 16, cols >= 32

// Three-byte pixels moved whole.
void TransposePixels3(const Plane& plane);
void TransposePixels3Scalar(const Plane& plane);
void TransposePixels3Avx2(const Plane& plane);  // rows, cols >= 8

// Visits the blocks that cover a rows x cols plane in tiles of 32 x 32, so that the
// destination lines a tile writes are whole before the next tile. The last block in
// each direction is moved back to end at the edge and overlaps its neighbour, which
// only rewrites the same values. Needs rows >= BlockRows and cols >= BlockCols.
template <int BlockRows, int BlockCols, typename Kernel>
inline void ForEachBlock(std::int32_t rows, std::int32_t cols, Kernel kernel)
{
    constexpr std::int32_t kTile = 32;
    static_assert(kTile % BlockRows == 0 && kTile % BlockCols == 0, "a tile holds whole blocks");
    for (std::int32_t i0 = 0; i0 < rows; i0 += kTile) {
        const std::int32_t iEnd = rows - i0 < kTile ? rows : i0 + kTile;
        for (std::int32_t j0 = 0; j0 < cols; j0 += kTile) {
            const std::int32_t jEnd = cols - j0 < kTile ? cols : j0 + kTile;
            for (std::int32_t i = i0; i < iEnd; i += BlockRows) {
                const std::int32_t bi = rows - i < BlockRows ? rows - BlockRows : i;
                for (std::int32_t j = j0; j < jEnd; j += BlockCols) {
                    const std::int32_t bj = cols - j < BlockCols ? cols - BlockCols : j;
                    kernel(bi, bj);
                }
            }
        }
    }
}

}  // namespace ZYP_image::transpose
