// Cubic convolution of one plane of 8-bit samples into the visible part of the
// zoomed plane. Every output byte is the exact 32-bit total of its 4 x 4
// neighbourhood, T = sum_k r_k * sum_n c_n * S, with samples outside the image
// counting as 0; the byte is 0 for T <= 0, else min(T >> 14, 255).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/cpu_features.h"

namespace ZYP_image {

struct TgbBicubicPlaneGeometry {
    std::int32_t width = 0;   // source samples per row
    std::int32_t height = 0;  // source rows
    double factorX = 1.0;
    double factorY = 1.0;
    std::int32_t offsetX = 0;  // zoomed-image column of the first produced column
    std::int32_t offsetY = 0;  // zoomed-image row of the first produced row
    std::int32_t producedWidth = 0;
    std::int32_t producedHeight = 0;
};

// The working data of one call: column tables plus the fast path's rows of
// horizontal sums. Allocated before any output is written, so a call that
// cannot get its memory fails without touching the destination.
class TgbBicubicPlaneWork {
public:
    // False when the memory cannot be had. The geometry must have
    // producedWidth and producedHeight of at least 16 and positive factors.
    // Each of `bands` bands gets rows of sums of its own, `sumSets` sets of
    // them (one per plane it keeps going at once).
    bool Prepare(const TgbBicubicPlaneGeometry& geometry, std::int32_t bands = 1, std::int32_t sumSets = 1);
    // Bands the work was made for.
    std::int32_t Bands() const { return bands; }

    const TgbBicubicPlaneGeometry& Geometry() const { return geometry; }
    const std::int32_t* ColumnIndex() const { return columnIndex.get(); }
    // Four weights per produced column, one group after another.
    const std::int16_t* ColumnWeights() const { return columnWeights.get(); }

    // Fast-path data, valid after Prepare: four rows of sums per set, set s of
    // band b at index b * sumSets + s.
    std::int16_t* SumRow(std::int32_t set, int slot) const
    {
        return sumRows.get() + (4 * static_cast<std::size_t>(set) + static_cast<std::size_t>(slot)) * rowStride;
    }
    std::int32_t SumSets() const { return sumSets; }
    // Sums of a row outside the image: all zero, in the biased form.
    const std::int16_t* OutsideRow() const { return sumRows.get() + 4 * SetCount() * rowStride; }
    // The leading run [0, interiorBegin) and trailing run [interiorEnd, producedWidth)
    // have a tap outside the image; the columns in between read only inside it.
    std::int32_t InteriorBegin() const { return interiorBegin; }
    std::int32_t InteriorEnd() const { return interiorEnd; }
    // Whether every column's horizontal sum fits the fast path's biased 16-bit form.
    bool SumsFitBiased() const { return sumsFitBiased; }

private:
    TgbBicubicPlaneGeometry geometry;
    std::unique_ptr<std::int32_t[]> columnIndex;
    std::unique_ptr<std::int16_t[]> columnWeights;
    std::unique_ptr<std::int16_t[]> sumRows;
    std::size_t rowStride = 0;
    std::size_t SetCount() const { return static_cast<std::size_t>(bands) * static_cast<std::size_t>(sumSets); }

    std::int32_t bands = 1;
    std::int32_t sumSets = 1;
    std::int32_t interiorBegin = 0;
    std::int32_t interiorEnd = 0;
    bool sumsFitBiased = false;
};

// Each output byte from its own 4 x 4 neighbourhood, as plainly as possible: the
// reference every fast path is measured against.
void ResamplePlanePlain(const TgbBicubicPlaneWork& work, const unsigned char* source, unsigned char* destination);

// The same bytes from horizontal sums computed once per source row and shared
// by the produced rows that need them. level picks the row kernels; Scalar
// falls back to the plain form.
void ResamplePlaneFast(const TgbBicubicPlaneWork& work, const unsigned char* source, unsigned char* destination,
                       SimdLevel level);

// Produced rows [rowBegin, rowEnd) only, row rowBegin at destination. The fast
// form keeps source rows' sums in sum set `set` and remembers in rowsHeld
// (four entries, -1 at first) which rows they are, so that a band can go on
// where its previous call stopped.
void ResamplePlanePlainRows(const TgbBicubicPlaneWork& work, const unsigned char* source, unsigned char* destination,
                            std::int32_t rowBegin, std::int32_t rowEnd);
void ResamplePlaneFastRows(const TgbBicubicPlaneWork& work, const unsigned char* source, unsigned char* destination,
                           SimdLevel level, std::int32_t set, std::int64_t rowsHeld[4], std::int32_t rowBegin,
                           std::int32_t rowEnd);

}  // namespace ZYP_image
