// Row kernels of the separable fast path. A horizontal pass turns one source row
// into the block-form blend of each produced byte's two neighbours (16-bit
// values); a vertical pass blends two such rows into produced bytes.
#pragma once

#include <cstdint>

#include "operations/zoom/bilinear_work.h"

namespace ZYP_image {

// Produced bytes per block of the shuffle plan, and the most 16-byte loads a
// block may need before it falls back to single gathers.
constexpr std::int32_t kBlockBytes = 16;
constexpr std::int32_t kMaxBlockLoads = 3;
constexpr std::int32_t kMaskBytesPerBlock = kMaxBlockLoads * 2 * kBlockBytes;
// Block kind for neighbours that are consecutive byte pairs (a shrink to about
// half): one 32-byte load holds them all.
constexpr unsigned char kBlockPairs = 4;

// blocks x 16 horizontal results from one source row.
void HorizontalRowGather(const unsigned char* row, const TgbBilinearWork& work, std::int32_t blocks,
                         std::uint16_t* out);
void HorizontalRowAvx2(const unsigned char* row, const TgbBilinearWork& work, std::int32_t blocks,
                       std::uint16_t* out);

// count produced bytes straight from two source rows, for rows whose horizontal
// results no other produced row needs. nextTop (or null) is the first of the two
// rows the next produced row reads, fetched ahead into the cache.
void BlendTwoRowsAvx2(const unsigned char* top, const unsigned char* bottom, const unsigned char* nextTop,
                      std::int64_t rowStride, const TgbBilinearWork& work, std::int32_t fy, std::int32_t count,
                      unsigned char* out);

// count produced bytes of a row from the last source row alone (single form).
void EdgeRowAvx2(const unsigned char* row, const TgbBilinearWork& work, std::int32_t count, unsigned char* out);

// count produced bytes from two horizontal rows with row weight fy.
void VerticalRowSse2(const std::uint16_t* top, const std::uint16_t* bottom, std::int32_t fy, std::int32_t count,
                     unsigned char* out);
void VerticalRowAvx2(const std::uint16_t* top, const std::uint16_t* bottom, std::int32_t fy, std::int32_t count,
                     unsigned char* out);

}  // namespace ZYP_image
