// Which instruction-set level the fast paths may use on this processor.
#pragma once

namespace ZYP_image {

enum class SimdLevel : int { Scalar = 0, Sse2 = 1, Avx2 = 2 };

// Highest level this processor and operating system support, detected once.
SimdLevel DetectedSimdLevel();

// ZYP_SIMD's value as a level ("scalar", "sse2" or "avx2", in any letter case);
// false for anything else.
bool ParseSimdSetting(const char* text, SimdLevel* level);

// The level fast paths dispatch on: the detected one, lowered by ZYP_SIMD (read
// once) and by a test's limit; never above the detected one.
SimdLevel ActiveSimdLevel();

// Lets tests run every dispatch branch on one machine; never raises above the detected level.
void LimitSimdLevelForTesting(SimdLevel ceiling);
// Makes the next ActiveSimdLevel read ZYP_SIMD again.
void RereadSimdSettingForTesting();

}  // namespace ZYP_image
