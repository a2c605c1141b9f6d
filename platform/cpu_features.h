// Which instruction-set level the fast paths may use on this processor.
#pragma once

namespace ZYP_image {

enum class SimdLevel : int { Scalar = 0, Sse2 = 1, Avx2 = 2 };

// Highest level this processor and operating system support, detected once.
SimdLevel DetectedSimdLevel();

// The level fast paths dispatch on: the detected one unless a test lowered it.
SimdLevel ActiveSimdLevel();

// Lets tests run every dispatch branch on one machine; never raises above the detected level.
void LimitSimdLevelForTesting(SimdLevel ceiling);

}  // namespace ZYP_image
