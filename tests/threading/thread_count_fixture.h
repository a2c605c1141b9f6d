// Runs one call at several thread counts, with every call split as finely as
// the threads allow, and compares each result with the one thread's.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/worker_pool.h"
#include "support/simd_levels.h"

namespace zyp_test {

// Counts whose bands end at different rows of the same image.
inline constexpr std::int32_t kThreadCounts[] = {1, 2, 3, 5, 8};

class ThreadCountTest : public ::testing::Test {
protected:
    void SetUp() override { ZYP_image::SetSplitThresholdForTesting(1); }
    void TearDown() override
    {
        ZYP_image::SetSplitThresholdForTesting(0);
        ZYP_image::LimitThreadsForTesting(0);
    }

    // call() returns the bytes it produced (and its result folded in); every
    // thread count must give the one thread's bytes, at every instruction level.
    template <typename Call>
    void ExpectSameAtEveryThreadCount(const std::string& what, Call call)
    {
        for (ZYP_image::SimdLevel level : AvailableSimdLevels()) {
            ScopedSimdLevel scoped(level);
            std::vector<unsigned char> reference;
            for (std::int32_t threads : kThreadCounts) {
                ZYP_image::LimitThreadsForTesting(threads);
                const std::vector<unsigned char> out = call();
                if (threads == 1) {
                    reference = out;
                    continue;
                }
                ASSERT_EQ(out.size(), reference.size()) << what;
                std::size_t k = 0;
                while (k < out.size() && out[k] == reference[k]) ++k;
                ASSERT_EQ(k, out.size()) << what << " at " << SimdLevelName(level) << ": " << threads
                                         << " threads differ from one at byte " << k;
            }
        }
    }

    std::int32_t Uniform(std::int32_t lo, std::int32_t hi)
    {
        return std::uniform_int_distribution<std::int32_t>(lo, hi)(engine);
    }
    double UniformReal(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine); }
    std::vector<unsigned char> RandomBytes(std::size_t n)
    {
        std::vector<unsigned char> v(n);
        for (auto& b : v) b = static_cast<unsigned char>(engine());
        return v;
    }

    std::mt19937 engine{20261225};
};

}  // namespace zyp_test
