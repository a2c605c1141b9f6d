// Every fast row kernel against the plain loop and a naive reversal, on every
// length from the kernel's minimum through several unit multiples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "operations/flip/mirror_kernels.h"
#include "platform/cpu_features.h"
#include "support/guarded_buffer.h"

namespace {

using namespace ZYP_image::mirror;
using zyp_test::GuardedBuffer;
using zyp_test::RandomBytes;

// Kernels marked needsAvx2 are skipped at run time when this is false, because executing AVX2
// instructions on a processor without them would end the whole test program rather than fail one
// case.
bool HaveAvx2()
{
    return ZYP_image::DetectedSimdLevel() == ZYP_image::SimdLevel::Avx2;
}

// Lengths are in pixels for the reversals and bytes for the swaps. The unbroken run from 1 to 200
// meets every remainder of a 16- or 32-unit block several times; the longer values sit just below,
// on and just above 256 and 2048.
std::vector<std::size_t> Lengths()
{
    std::vector<std::size_t> n;
    for (std::size_t k = 1; k <= 200; ++k) n.push_back(k);
    for (std::size_t k : {255, 256, 257, 1000, 2047, 2048, 2049}) n.push_back(k);
    return n;
}

// Naive expectations.
std::vector<unsigned char> ReversedPixels(std::vector<unsigned char> v, std::size_t pixelBytes)
{
    // The size must be a multiple of pixelBytes, or the bytes left over would stay zero in the
    // result.
    const std::size_t n = v.size() / pixelBytes;
    std::vector<unsigned char> out(v.size());
    // Pixels change places but the bytes inside each keep their order: with pixelBytes 3,
    // {1,2,3,4,5,6} becomes {4,5,6,1,2,3}.
    for (std::size_t k = 0; k < n; ++k)
        std::memcpy(&out[k * pixelBytes], &v[(n - 1 - k) * pixelBytes], pixelBytes);
    return out;
}

// One table row per kernel, so a single loop can drive them all. The count given to run is in
// pixels, not bytes.
struct InPlaceKernel {
    const char* name;
    void (*run)(unsigned char*, std::size_t);
    std::size_t pixelBytes;
    std::size_t minimum;  // pixels
    bool needsAvx2;
};

TEST(MirrorKernels, InPlaceReversalsMatchNaiveReversal)
{
    const InPlaceKernel kernels[] = {
        {"ReverseBytesScalar", ReverseBytesScalar, 1, 0, false},
        {"ReverseBytesSse2", ReverseBytesSse2, 1, 16, false},
        {"ReverseBytesAvx2", ReverseBytesAvx2, 1, 32, true},
        {"ReversePixels3Scalar", ReversePixels3Scalar, 3, 0, false},
        {"ReversePixels3Avx2", ReversePixels3Avx2, 3, 16, true},
    };
    for (const auto& kernel : kernels) {
        if (kernel.needsAvx2 && !HaveAvx2()) continue;
        for (std::size_t n : Lengths()) {
            // The minimum is a precondition of the vector kernels, so shorter rows are never
            // handed to them.
            if (n < kernel.minimum) continue;
            // Kept unchanged beside the row, since the kernel overwrites its input and the
            // expectation needs the original bytes.
            const auto original = RandomBytes(n * kernel.pixelBytes, static_cast<unsigned>(n));
            GuardedBuffer row(original);
            kernel.run(row.data(), n);
            ASSERT_EQ(row.Contents(), ReversedPixels(original, kernel.pixelBytes)) << kernel.name << " n=" << n;
            // Comparing contents covers only the row itself; a write past either end shows up
            // here.
            ASSERT_TRUE(row.GuardsIntact()) << kernel.name << " n=" << n;
        }
    }
}

// The const pointer is the source and comes first, the destination second.
struct CopyKernel {
    const char* name;
    void (*run)(const unsigned char*, unsigned char*, std::size_t);
    std::size_t pixelBytes;
    std::size_t minimum;
    bool needsAvx2;
};

TEST(MirrorKernels, ReverseCopiesMatchNaiveReversal)
{
    const CopyKernel kernels[] = {
        {"ReverseCopyBytesScalar", ReverseCopyBytesScalar, 1, 0, false},
        {"ReverseCopyBytesSse2", ReverseCopyBytesSse2, 1, 16, false},
        {"ReverseCopyBytesAvx2", ReverseCopyBytesAvx2, 1, 32, true},
        {"ReverseCopyPixels3Scalar", ReverseCopyPixels3Scalar, 3, 0, false},
        {"ReverseCopyPixels3Avx2", ReverseCopyPixels3Avx2, 3, 16, true},
    };
    for (const auto& kernel : kernels) {
        if (kernel.needsAvx2 && !HaveAvx2()) continue;
        for (std::size_t n : Lengths()) {
            if (n < kernel.minimum) continue;
            const auto source = RandomBytes(n * kernel.pixelBytes, static_cast<unsigned>(n) + 7);
            GuardedBuffer from(source);
            GuardedBuffer to(source.size());
            kernel.run(from.data(), to.data(), n);
            ASSERT_EQ(to.Contents(), ReversedPixels(source, kernel.pixelBytes)) << kernel.name << " n=" << n;
            // A kernel that reversed its source and then copied it would still fill the
            // destination correctly, but fails here.
            ASSERT_EQ(from.Contents(), source) << kernel.name << " n=" << n;
            ASSERT_TRUE(to.GuardsIntact() && from.GuardsIntact()) << kernel.name << " n=" << n;
        }
    }
}

TEST(MirrorKernels, SwapsExchangeWholeRows)
{
    const struct {
        const char* name;
        void (*run)(unsigned char*, unsigned char*, std::size_t);
        // Swaps treat a row as plain bytes, so this minimum is in bytes and no pixel size is
        // needed.
        std::size_t minimum;
        bool needsAvx2;
    } kernels[] = {
        {"SwapBytesScalar", SwapBytesScalar, 0, false},
        {"SwapBytesSse2", SwapBytesSse2, 16, false},
        {"SwapBytesAvx2", SwapBytesAvx2, 32, true},
    };
    for (const auto& kernel : kernels) {
        if (kernel.needsAvx2 && !HaveAvx2()) continue;
        for (std::size_t n : Lengths()) {
            if (n < kernel.minimum) continue;
            const auto a0 = RandomBytes(n, static_cast<unsigned>(n));
            // The offset gives the second row a different argument from the first: with two equal
            // rows, a kernel that did nothing would pass.
            const auto b0 = RandomBytes(n, static_cast<unsigned>(n) + 1000);
            GuardedBuffer a(a0), b(b0);
            kernel.run(a.data(), b.data(), n);
            ASSERT_EQ(a.Contents(), b0) << kernel.name << " n=" << n;
            ASSERT_EQ(b.Contents(), a0) << kernel.name << " n=" << n;
            ASSERT_TRUE(a.GuardsIntact() && b.GuardsIntact()) << kernel.name << " n=" << n;
        }
    }
}

}  // namespace
