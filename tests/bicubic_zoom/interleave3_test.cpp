/*
 * Checks the conversion between interleaved three-byte pixels and three separate planes, in its
 * scalar and its SSE2 form. The scalar split is compared byte by byte with the definition; it then
 * serves as the reference for the SSE2 split and builds the input for the merges.
 */
#include <vector>

#include <gtest/gtest.h>

#include "operations/bicubic_zoom/interleave3.h"
#include "support/guarded_buffer.h"

namespace {

using namespace ZYP_image;
using zyp_test::GuardedBuffer;
using zyp_test::RandomBytes;

// Pixel counts around every remainder of the wide groups, and larger ones.
std::vector<std::size_t> Counts()
{
    std::vector<std::size_t> counts;
    // Starting at 0 makes empty input part of the test. The larger counts 289, 1000 and 4097 leave
    // remainders 1, 8 and 1 modulo 16.
    for (std::size_t n = 0; n <= 50; ++n) counts.push_back(n);
    for (std::size_t n : {289u, 1000u, 4097u}) counts.push_back(n);
    return counts;
}

TEST(Interleave3, SplitPutsByteKOfEachPixelIntoPlaneK)
{
    for (std::size_t n : Counts()) {
        SCOPED_TRACE(n);
        const std::vector<unsigned char> pixels = RandomBytes(3 * n, static_cast<unsigned>(n));
        GuardedBuffer plain(3 * n), fast(3 * n);
        interleave3::SplitScalar(pixels.data(), plain.data(), n);
        interleave3::SplitSse2(pixels.data(), fast.data(), n);
        // With n = 2, the pixels abc def become the planes ad be cf.
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t k = 0; k < 3; ++k) ASSERT_EQ(plain.data()[k * n + i], pixels[3 * i + k]);
        EXPECT_EQ(fast.Contents(), plain.Contents());
        EXPECT_TRUE(plain.GuardsIntact());
        EXPECT_TRUE(fast.GuardsIntact());
    }
}

TEST(Interleave3, MergeUndoesSplitAndWritesOnlyItsPixels)
{
    for (std::size_t n : Counts()) {
        SCOPED_TRACE(n);
        const std::vector<unsigned char> pixels = RandomBytes(3 * n, static_cast<unsigned>(n) + 1000);
        std::vector<unsigned char> planes(3 * n);
        interleave3::SplitScalar(pixels.data(), planes.data(), n);
        GuardedBuffer plain(3 * n), fast(3 * n);
        interleave3::MergeScalar(planes.data(), plain.data(), n);
        interleave3::MergeSse2(planes.data(), fast.data(), n);
        // Both merges are compared with the source pixels and not with each other, so an error
        // they share would still show.
        EXPECT_EQ(plain.Contents(), pixels);
        EXPECT_EQ(fast.Contents(), pixels);
        EXPECT_TRUE(plain.GuardsIntact());
        EXPECT_TRUE(fast.GuardsIntact());
    }
}

}  // namespace
