// The fast transposes against the plain ones on planes whose rows start at every
// alignment the tiles care about, with strides of either sign and of sizes
// around the block and tile edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "operations/rotate/transpose_kernels.h"
#include "platform/cpu_features.h"
#include "support/guarded_buffer.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ZYP_POISON(address, size) __asan_poison_memory_region(address, size)
#define ZYP_UNPOISON(address, size) __asan_unpoison_memory_region(address, size)
#else
#define ZYP_POISON(address, size) ((void)(address), (void)(size))
#define ZYP_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace {

using namespace ZYP_image;
using namespace ZYP_image::transpose;
using zyp_test::RandomBytes;

using Kernel = void (*)(const Plane&);

struct Candidate {
    const char* name;
    Kernel fast;
    Kernel plain;
    int pixelBytes;
    std::int32_t minRows, minCols;
};

std::vector<Candidate> Candidates()
{
    std::vector<Candidate> c = {{"Sse2 bytes", TransposeBytesSse2, TransposeBytesScalar, 1, 16, 16}};
    if (DetectedSimdLevel() == SimdLevel::Avx2) {
        c.push_back({"Avx2 bytes", TransposeBytesAvx2, TransposeBytesScalar, 1, 16, 32});
        c.push_back({"Avx2 pixels", TransposePixels3Avx2, TransposePixels3Scalar, 3, 8, 8});
    }
    return c;
}

// A plane of rows x cols pixels starting `offset` bytes after a 64-byte boundary;
// a reversed plane starts at its last row and steps back. The bytes around it
// stay zero unless a kernel writes where it must not.
struct PlaneBuffer {
    PlaneBuffer(std::int32_t rows, std::int32_t rowBytes, std::size_t offset)
        : buffer(64 + offset + static_cast<std::size_t>(rows) * rowBytes + 64), rows(rows), rowBytes(rowBytes)
    {
        start = (64 - reinterpret_cast<std::uintptr_t>(buffer.data()) % 64) % 64 + offset;
    }
    std::vector<unsigned char> Contents() const
    {
        const auto begin = buffer.begin() + static_cast<std::ptrdiff_t>(start);
        return std::vector<unsigned char>(begin, begin + static_cast<std::ptrdiff_t>(rows) * rowBytes);
    }
    bool SurroundingsZero() const
    {
        const std::size_t end = start + static_cast<std::size_t>(rows) * rowBytes;
        for (std::size_t k = 0; k < buffer.size(); ++k)
            if ((k < start || k >= end) && buffer[k] != 0) return false;
        return true;
    }
    unsigned char* First(bool reversed) { return buffer.data() + start + (reversed ? (rows - 1) * rowBytes : 0); }
    std::ptrdiff_t Stride(bool reversed) const { return reversed ? -rowBytes : rowBytes; }
    std::vector<unsigned char> buffer;
    std::size_t start;
    std::int32_t rows, rowBytes;
};

// Runs one fast form and its plain twin on the same random plane and compares
// the destinations and what lies around them.
void ExpectFastEqualsPlain(const Candidate& k, std::int32_t rows, std::int32_t cols, std::size_t sourceOffset,
                           std::size_t destinationOffset, bool reversedSource, unsigned seed)
{
    SCOPED_TRACE(::testing::Message() << k.name << " " << rows << "x" << cols << " offsets " << sourceOffset << "/"
                                      << destinationOffset
                                      << (reversedSource ? " reversed source" : " reversed destination"));
    PlaneBuffer source(rows, cols * k.pixelBytes, sourceOffset);
    const auto random = RandomBytes(source.buffer.size(), seed);
    std::copy(random.begin(), random.end(), source.buffer.begin());
    PlaneBuffer expected(cols, rows * k.pixelBytes, destinationOffset);
    PlaneBuffer produced(cols, rows * k.pixelBytes, destinationOffset);
    const auto plane = [&](PlaneBuffer& to) {
        return transpose::Plane{source.First(reversedSource), source.Stride(reversedSource), to.First(!reversedSource),
                                to.Stride(!reversedSource), rows, cols};
    };
    k.plain(plane(expected));
    k.fast(plane(produced));
    EXPECT_EQ(produced.Contents(), expected.Contents());
    EXPECT_TRUE(produced.SurroundingsZero());
}

TEST(TransposeKernels, FastFormsEqualThePlainOnesAtEveryAlignment)
{
    const std::int32_t sizes[] = {16, 33, 64, 65, 100, 128, 130, 256, 257};
    const std::size_t sourceOffsets[] = {0, 16, 63};
    const std::size_t destinationOffsets[] = {0, 1, 48};
    unsigned seed = 1;
    for (const Candidate& k : Candidates())
        for (std::int32_t rows : sizes)
            for (std::int32_t cols : sizes) {
                if (rows < k.minRows || cols < k.minCols) continue;
                for (std::size_t sourceOffset : sourceOffsets)
                    for (std::size_t destinationOffset : destinationOffsets)
                        for (bool reversedSource : {false, true})
                            ExpectFastEqualsPlain(k, rows, cols, sourceOffset, destinationOffset, reversedSource,
                                                  seed++);
            }
}

TEST(TransposeKernels, FastFormsEqualThePlainOnesOnLargePlanes)
{
    // Planes of many tiles each way, the last one whole or moved back, with the
    // first tiles unaligned or aligned, and groups of tiles taken together cut
    // short at the last rows or columns, so that every way of walking the tiles
    // is seen.
    struct Shape {
        std::int32_t rows, cols;
        std::size_t sourceOffset, destinationOffset;
    };
    const Shape shapes[] = {{1024, 64, 0, 0},  {1100, 70, 0, 1},    {577, 130, 16, 48}, {640, 200, 63, 0},
                            {520, 390, 0, 0},  {300, 1100, 16, 48}, {330, 200, 48, 16}, {64, 700, 63, 0},
                            {192, 192, 0, 0}};
    unsigned seed = 1000;
    for (const Candidate& k : Candidates())
        for (const Shape& s : shapes)
            for (bool reversedSource : {false, true})
                ExpectFastEqualsPlain(k, s.rows, s.cols, s.sourceOffset, s.destinationOffset, reversedSource, seed++);
}

TEST(TransposeKernels, ThreeBytePixelsAtTheEdgesOfRowsAndTiles)
{
    // The three-byte form reads 4 bytes on each side of a block inside a row and
    // only the block's own bytes at a row's edges: columns from one block to a
    // few, around where the inside form starts and stops (2 pixels each side),
    // and rows and columns around the 32 x 32 tiles and the exact writes at the
    // end of the destination rows.
    struct Shape {
        std::int32_t rows, cols;
    };
    const Shape shapes[] = {{8, 8},   {8, 9},   {8, 10},  {8, 11},  {8, 12},  {9, 17},  {10, 18}, {11, 19},
                            {16, 20}, {31, 23}, {32, 24}, {33, 25}, {39, 26}, {40, 31}, {41, 32}, {63, 33},
                            {64, 47}, {65, 48}, {66, 49}, {100, 8}, {8, 100}, {95, 63}, {97, 65}, {200, 97}};
    const std::size_t sourceOffsets[] = {0, 1, 61};
    const std::size_t destinationOffsets[] = {0, 5, 40};
    unsigned seed = 5000;
    for (const Candidate& k : Candidates()) {
        if (k.pixelBytes != 3) continue;
        for (const Shape& s : shapes)
            for (std::size_t sourceOffset : sourceOffsets)
                for (std::size_t destinationOffset : destinationOffsets)
                    for (bool reversedSource : {false, true})
                        ExpectFastEqualsPlain(k, s.rows, s.cols, sourceOffset, destinationOffset, reversedSource,
                                              seed++);
    }
}

TEST(TransposeKernels, FastFormsReadOnlyTheirPlane)
{
    // Source rows apart by more than their bytes, with the gaps and the bytes
    // around the plane poisoned under AddressSanitizer, so a load past a row's
    // first or last pixel fails; without it the results are still compared.
    struct Shape {
        std::int32_t rows, cols;
    };
    const Shape shapes[] = {{8, 8}, {8, 11}, {16, 12}, {17, 33}, {33, 16}, {49, 25}, {64, 64}, {97, 70}};
    unsigned seed = 7000;
    for (const Candidate& k : Candidates())
        for (const Shape& s : shapes) {
            if (s.rows < k.minRows || s.cols < k.minCols) continue;
            const std::size_t rowBytes = static_cast<std::size_t>(s.cols) * k.pixelBytes;
            const std::size_t stride = (rowBytes + 7) / 8 * 8 + 40;
            std::vector<unsigned char> source = RandomBytes(64 + stride * s.rows + 64, seed++);
            unsigned char* first = source.data() + 64;
            const std::ptrdiff_t destinationStride = std::ptrdiff_t{s.rows} * k.pixelBytes;
            std::vector<unsigned char> expected(static_cast<std::size_t>(destinationStride) * s.cols);
            std::vector<unsigned char> produced(expected.size());
            for (bool reversed : {false, true}) {
                SCOPED_TRACE(::testing::Message() << k.name << " " << s.rows << "x" << s.cols << (reversed ? " reversed" : ""));
                const transpose::Plane plane{reversed ? first + (s.rows - 1) * stride : first,
                                             reversed ? -std::ptrdiff_t(stride) : std::ptrdiff_t(stride),
                                             expected.data(), destinationStride, s.rows, s.cols};
                k.plain(plane);
                ZYP_POISON(source.data(), 64);
                for (std::int32_t r = 0; r < s.rows; ++r) ZYP_POISON(first + r * stride + rowBytes, stride - rowBytes);
                ZYP_POISON(first + s.rows * stride, 64);
                transpose::Plane fast = plane;
                fast.destination = produced.data();
                k.fast(fast);
                ZYP_UNPOISON(source.data(), source.size());
                EXPECT_EQ(produced, expected);
            }
        }
}

TEST(TransposeKernels, BandsOfDestinationRowsGiveTheWhole)
{
    // Bands thinner and thicker than the tiles, each its own plane.
    const std::int32_t rows = 200, cols = 300;
    const std::int32_t ends[] = {5, 40, 41, 105, 233, cols};
    for (int pixelBytes : {1, 3}) {
        const auto source = RandomBytes(static_cast<std::size_t>(rows) * cols * pixelBytes, 9);
        const std::ptrdiff_t destinationStride = std::ptrdiff_t{rows} * pixelBytes;
        std::vector<unsigned char> whole(source.size()), banded(source.size());
        const auto turn = pixelBytes == 3 ? TransposePixels3 : TransposeBytes;
        turn(transpose::Plane{source.data(), std::ptrdiff_t{cols} * pixelBytes, whole.data(), destinationStride, rows, cols});
        std::int32_t r0 = 0;
        for (std::int32_t r1 : ends) {
            turn(transpose::Plane{source.data() + std::ptrdiff_t{r0} * pixelBytes, std::ptrdiff_t{cols} * pixelBytes,
                                  banded.data() + r0 * destinationStride, destinationStride, rows, r1 - r0});
            r0 = r1;
        }
        EXPECT_EQ(banded, whole) << pixelBytes << " bytes per pixel";
    }
}

}  // namespace
