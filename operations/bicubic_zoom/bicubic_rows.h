// Row kernels of the fast bicubic path. A horizontal sum H of one source row
// and one produced column lies within [-4590, 36720] (at most two negative taps
// of -9 or more, positive taps summing to at most 144, samples up to 255), so
// it is kept as the int16 H - kSumBias; the vertical step adds
// kSumBias * (r0 + r1 + r2 + r3) back, which keeps every total exact.
#pragma once

#include <cstdint>

namespace ZYP_image::bicubic {

constexpr std::int32_t kSumBias = 16384;

// Biased horizontal sums of source row `row` for produced columns [begin, end),
// every one of whose four taps lies inside the row.
void HorizontalInteriorScalar(const unsigned char* row, const std::int32_t* columnIndex,
                              const std::int16_t* columnWeights, std::int32_t begin, std::int32_t end,
                              std::int16_t* sums);
void HorizontalInteriorSse2(const unsigned char* row, const std::int32_t* columnIndex,
                            const std::int16_t* columnWeights, std::int32_t begin, std::int32_t end,
                            std::int16_t* sums);
void HorizontalInteriorAvx2(const unsigned char* row, const std::int32_t* columnIndex,
                            const std::int16_t* columnWeights, std::int32_t begin, std::int32_t end,
                            std::int16_t* sums);

// Output bytes of one produced row from the biased sums of its four source
// rows and its row weights; count >= 16, as every produced row is.
void VerticalRowSse2(const std::int16_t* const sums[4], const std::int16_t rowWeights[4], std::int32_t count,
                     unsigned char* out);
void VerticalRowAvx2(const std::int16_t* const sums[4], const std::int16_t rowWeights[4], std::int32_t count,
                     unsigned char* out);

// The byte of a total: 0 for T <= 0, else T >> 14 limited to 255.
static inline unsigned char TotalToByte(std::int32_t total)
{
    if (total <= 0) return 0;
    const std::int32_t v = total >> 14;
    return static_cast<unsigned char>(v > 255 ? 255 : v);
}

// kSumBias * (r0 + r1 + r2 + r3): what the biased sums leave out of a total.
static inline std::int32_t BiasTotal(const std::int16_t rowWeights[4])
{
    return kSumBias * (rowWeights[0] + rowWeights[1] + rowWeights[2] + rowWeights[3]);
}

}  // namespace ZYP_image::bicubic
