// Runs a test body once per instruction-set level this machine has, so every
// dispatch branch is compared against the same expectations.
#pragma once

#include <string>
#include <vector>

#include "platform/cpu_features.h"

namespace zyp_test {

inline std::vector<ZYP_image::SimdLevel> AvailableSimdLevels()
{
    std::vector<ZYP_image::SimdLevel> levels;
    for (int l = 0; l <= static_cast<int>(ZYP_image::DetectedSimdLevel()); ++l)
        levels.push_back(static_cast<ZYP_image::SimdLevel>(l));
    return levels;
}

inline std::string SimdLevelName(ZYP_image::SimdLevel level)
{
    switch (level) {
    case ZYP_image::SimdLevel::Scalar: return "Scalar";
    case ZYP_image::SimdLevel::Sse2: return "Sse2";
    case ZYP_image::SimdLevel::Avx2: return "Avx2";
    }
    return "Unknown";
}

// Lowers the level for one scope and lifts the limit again afterwards.
class ScopedSimdLevel {
public:
    explicit ScopedSimdLevel(ZYP_image::SimdLevel level) { ZYP_image::LimitSimdLevelForTesting(level); }
    ~ScopedSimdLevel() { ZYP_image::LimitSimdLevelForTesting(ZYP_image::SimdLevel::Avx2); }
    ScopedSimdLevel(const ScopedSimdLevel&) = delete;
    ScopedSimdLevel& operator=(const ScopedSimdLevel&) = delete;
};

}  // namespace zyp_test
