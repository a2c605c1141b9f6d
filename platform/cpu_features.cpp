#include "platform/cpu_features.h"

#include <atomic>

namespace ZYP_image {

namespace {
std::atomic<int> simdCeiling{static_cast<int>(SimdLevel::Avx2)};
}

SimdLevel DetectedSimdLevel()
{
#if defined(__x86_64__) || defined(_M_X64) || (defined(__i386__) && defined(__SSE2__))
    // SSE2 is the baseline: part of x86-64, and a build requirement on 32-bit x86.
    // libgcc's check includes the operating system's support for the wide registers.
    static const SimdLevel level = __builtin_cpu_supports("avx2") ? SimdLevel::Avx2 : SimdLevel::Sse2;
    return level;
#else
    return SimdLevel::Scalar;
#endif
}

SimdLevel ActiveSimdLevel()
{
    const int detected = static_cast<int>(DetectedSimdLevel());
    const int ceiling = simdCeiling.load(std::memory_order_relaxed);
    return static_cast<SimdLevel>(detected < ceiling ? detected : ceiling);
}

void LimitSimdLevelForTesting(SimdLevel ceiling)
{
    simdCeiling.store(static_cast<int>(ceiling), std::memory_order_relaxed);
}

}  // namespace ZYP_image
