#include "platform/cpu_features.h"

#include <atomic>

namespace ZYP_image {

namespace {
std::atomic<int> simdCeiling{static_cast<int>(SimdLevel::Avx2)};
// -1 until detected. Constant-initialised, not a guarded local static: in the
// Windows DLL the guard would pull the compiler's thread library in, whose TLS
// slot and per-thread memory outlive every unload of the DLL.
std::atomic<int> detectedLevel{-1};
}  // namespace

SimdLevel DetectedSimdLevel()
{
#if defined(__x86_64__) || defined(_M_X64) || (defined(__i386__) && defined(__SSE2__))
    // SSE2 is the baseline: part of x86-64, and a build requirement on 32-bit x86.
    int level = detectedLevel.load(std::memory_order_relaxed);
    if (level < 0) {
        // libgcc's check includes the operating system's support for the wide
        // registers. Threads that race here all store the same value.
        level = static_cast<int>(__builtin_cpu_supports("avx2") ? SimdLevel::Avx2 : SimdLevel::Sse2);
        detectedLevel.store(level, std::memory_order_relaxed);
    }
    return static_cast<SimdLevel>(level);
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
