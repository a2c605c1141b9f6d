#include "platform/cpu_features.h"

#include <atomic>
#include <cstddef>

#include "platform/thread_primitives.h"

namespace ZYP_image {

namespace {
std::atomic<int> simdCeiling{static_cast<int>(SimdLevel::Avx2)};
// -1 until detected, and until ZYP_SIMD is read; racing first uses store the
// same value. Constant-initialised, not guarded local statics: in the Windows
// DLL the guard would pull the compiler's thread library in, whose TLS slot and
// per-thread memory outlive every unload of the DLL.
std::atomic<int> detectedLevel{-1};
std::atomic<int> settingCeiling{-1};

int Detect()
{
#if defined(__x86_64__) || defined(_M_X64) || (defined(__i386__) && defined(__SSE2__))
    // SSE2 is the baseline: part of x86-64, and a build requirement on 32-bit x86.
    // libgcc's check includes the operating system's support for the wide registers.
    return static_cast<int>(__builtin_cpu_supports("avx2") ? SimdLevel::Avx2 : SimdLevel::Sse2);
#else
    return static_cast<int>(SimdLevel::Scalar);
#endif
}

int SettingCeiling()
{
    int ceiling = settingCeiling.load(std::memory_order_relaxed);
    if (ceiling < 0) {
        char text[16];
        SimdLevel level = SimdLevel::Avx2;
        if (!threads::ReadEnvironment("ZYP_SIMD", text, sizeof(text)) || !ParseSimdSetting(text, &level))
            level = SimdLevel::Avx2;
        ceiling = static_cast<int>(level);
        settingCeiling.store(ceiling, std::memory_order_relaxed);
    }
    return ceiling;
}

}  // namespace

SimdLevel DetectedSimdLevel()
{
    int level = detectedLevel.load(std::memory_order_relaxed);
    if (level < 0) {
        level = Detect();
        detectedLevel.store(level, std::memory_order_relaxed);
    }
    return static_cast<SimdLevel>(level);
}

bool ParseSimdSetting(const char* text, SimdLevel* level)
{
    if (text == nullptr) return false;
    auto equals = [text](const char* name) {
        std::size_t k = 0;
        for (; text[k] != '\0' && name[k] != '\0'; ++k) {
            const char c = text[k] >= 'A' && text[k] <= 'Z' ? static_cast<char>(text[k] - 'A' + 'a') : text[k];
            if (c != name[k]) return false;
        }
        return text[k] == '\0' && name[k] == '\0';
    };
    if (equals("scalar")) {
        *level = SimdLevel::Scalar;
    } else if (equals("sse2")) {
        *level = SimdLevel::Sse2;
    } else if (equals("avx2")) {
        *level = SimdLevel::Avx2;
    } else {
        return false;
    }
    return true;
}

SimdLevel ActiveSimdLevel()
{
    int level = static_cast<int>(DetectedSimdLevel());
    const int setting = SettingCeiling();
    const int ceiling = simdCeiling.load(std::memory_order_relaxed);
    if (setting < level) level = setting;
    if (ceiling < level) level = ceiling;
    return static_cast<SimdLevel>(level);
}

void LimitSimdLevelForTesting(SimdLevel ceiling)
{
    simdCeiling.store(static_cast<int>(ceiling), std::memory_order_relaxed);
}

void RereadSimdSettingForTesting()
{
    settingCeiling.store(-1, std::memory_order_relaxed);
}

}  // namespace ZYP_image
