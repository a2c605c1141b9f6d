/*
 * Resamples one 8-bit plane with four-tap cubic weights in each direction, either sample by sample
 * or through cached rows of horizontal sums. Prepare must succeed first: it fills the column
 * tables that both forms read and allocates the sum rows that the fast form uses. The fast form
 * turns source rows into biased 16-bit sums, border columns here and interior columns in a SIMD
 * kernel, and a vertical kernel then combines four such rows into one output row. The rowsHeld
 * array and its sum set carry those sums from one call to the next.
 */
#include "operations/bicubic_zoom/bicubic_plane.h"

#include <new>

#include "operations/bicubic_zoom/bicubic_rows.h"
#include "operations/bicubic_zoom/cubic_kernel.h"

namespace ZYP_image {

namespace {

// Biased 16-bit sums hold when a column's positive and negative taps cannot
// push 255-valued samples past the int16 range.
bool FitsBiased(const std::int16_t w[4])
{
    std::int32_t positive = 0;
    std::int32_t negative = 0;
    for (int n = 0; n < 4; ++n) (w[n] > 0 ? positive : negative) += w[n];
    // With a bias of 16384 the positive weights may sum to at most 192 (255 * 192 - 16384 = 32576)
    // and the negative ones to no less than -64 (-16320 - 16384 = -32704).
    return 255 * positive - bicubic::kSumBias <= 32767 && 255 * negative - bicubic::kSumBias >= -32768;
}

}  // namespace

bool TgbBicubicPlaneWork::Prepare(const TgbBicubicPlaneGeometry& g, std::int32_t bandCount, std::int32_t setCount)
{
    geometry = g;
    // Counts below 1 become 1. Both counts must be set before SetCount sizes the sum rows: 2 bands
    // of 3 sets give 4 * 6 + 1 = 25 rows.
    bands = bandCount < 1 ? 1 : bandCount;
    sumSets = setCount < 1 ? 1 : setCount;
    const std::size_t pw = static_cast<std::size_t>(g.producedWidth);
    columnIndex.reset(new (std::nothrow) std::int32_t[pw]);
    columnWeights.reset(new (std::nothrow) std::int16_t[4 * pw]);
    // Four rows of sums in use at a time per band, plus the constant row outside the image.
    rowStride = pw;
    sumRows.reset(new (std::nothrow) std::int16_t[(4 * SetCount() + 1) * rowStride]);
    // One failed allocation releases all three buffers, so a false return leaves no partial tables
    // behind.
    if (!columnIndex || !columnWeights || !sumRows) {
        columnIndex.reset();
        columnWeights.reset();
        sumRows.reset();
        return false;
    }

    sumsFitBiased = true;
    for (std::int32_t j = 0; j < g.producedWidth; ++j) {
        const TgbCubicTaps taps = CubicTapsAt(static_cast<std::int64_t>(g.offsetX) + j, g.factorX);
        columnIndex[j] = static_cast<std::int32_t>(taps.index);  // below width: positions lie inside the image
        for (int n = 0; n < 4; ++n) columnWeights[4 * static_cast<std::size_t>(j) + n] = taps.weights[n];
        if (!FitsBiased(taps.weights)) sumsFitBiased = false;
    }

    // Column indices never decrease along a row, so the columns whose taps all
    // lie inside (1 <= t <= width - 3) form one run.
    interiorBegin = 0;
    while (interiorBegin < g.producedWidth && columnIndex[interiorBegin] < 1) ++interiorBegin;
    // Taps run from t - 1 to t + 2, so a width of 10 admits t from 1 to 7. In an image narrower
    // than 4 the run stays empty and every column takes the border path.
    interiorEnd = interiorBegin;
    while (interiorEnd < g.producedWidth && columnIndex[interiorEnd] >= 1 &&
           static_cast<std::int64_t>(columnIndex[interiorEnd]) <= static_cast<std::int64_t>(g.width) - 3)
        ++interiorEnd;

    // This row follows the last set. A zero sum is stored as -16384 because the vertical kernels
    // add the bias back for all four rows alike.
    std::int16_t* outside = sumRows.get() + 4 * SetCount() * rowStride;
    for (std::size_t j = 0; j < pw; ++j) outside[j] = static_cast<std::int16_t>(-bicubic::kSumBias);
    return true;
}

void ResamplePlanePlain(const TgbBicubicPlaneWork& work, const unsigned char* source, unsigned char* destination)
{
    ResamplePlanePlainRows(work, source, destination, 0, work.Geometry().producedHeight);
}

void ResamplePlanePlainRows(const TgbBicubicPlaneWork& work, const unsigned char* source, unsigned char* destination,
                            std::int32_t rowBegin, std::int32_t rowEnd)
{
    const TgbBicubicPlaneGeometry& g = work.Geometry();
    const std::int32_t* columnIndex = work.ColumnIndex();
    const std::int16_t* columnWeights = work.ColumnWeights();
    auto sample = [&](std::int64_t y, std::int64_t x) -> std::int32_t {
        if (y < 0 || y >= g.height || x < 0 || x >= g.width) return 0;
        return source[y * g.width + x];
    };

    for (std::int32_t r = rowBegin; r < rowEnd; ++r) {
        // The position comes from the absolute zoomed row, offsetY + r, so splitting the rows into
        // bands does not change the result.
        const TgbCubicTaps row = CubicTapsAt(static_cast<std::int64_t>(g.offsetY) + r, g.factorY);
        const std::int64_t u = row.index;
        unsigned char* out = destination + static_cast<std::int64_t>(r - rowBegin) * g.producedWidth;
        for (std::int32_t j = 0; j < g.producedWidth; ++j) {
            const std::int64_t t = columnIndex[j];
            const std::int16_t* c = columnWeights + 4 * static_cast<std::int64_t>(j);
            std::int32_t total = 0;
            for (int k = 0; k < 4; ++k) {
                std::int32_t h = 0;
                for (int n = 0; n < 4; ++n) h += c[n] * sample(u - 1 + k, t - 1 + n);
                total += row.weights[k] * h;
            }
            out[j] = bicubic::TotalToByte(total);
        }
    }
}

namespace {

// Biased sum of one column whose taps may fall outside the row.
std::int16_t BorderSum(const unsigned char* row, std::int32_t width, std::int64_t t, const std::int16_t* c)
{
    std::int32_t h = 0;
    for (int n = 0; n < 4; ++n) {
        const std::int64_t x = t - 1 + n;
        if (x >= 0 && x < width) h += c[n] * row[x];
    }
    // Leaving taps out only removes terms from the positive or the negative part, so a column that
    // passed FitsBiased still fits int16 here.
    return static_cast<std::int16_t>(h - bicubic::kSumBias);
}

}  // namespace

void ResamplePlaneFast(const TgbBicubicPlaneWork& work, const unsigned char* source, unsigned char* destination,
                       SimdLevel level)
{
    std::int64_t rowsHeld[4] = {-1, -1, -1, -1};
    ResamplePlaneFastRows(work, source, destination, level, 0, rowsHeld, 0, work.Geometry().producedHeight);
}

void ResamplePlaneFastRows(const TgbBicubicPlaneWork& work, const unsigned char* source, unsigned char* destination,
                           SimdLevel level, std::int32_t set, std::int64_t rowsHeld[4], std::int32_t rowBegin,
                           std::int32_t rowEnd)
{
    // The plain form neither reads nor updates rowsHeld, and it also serves weights whose sums
    // would not fit int16.
    if (level == SimdLevel::Scalar || !work.SumsFitBiased()) {
        ResamplePlanePlainRows(work, source, destination, rowBegin, rowEnd);
        return;
    }
    auto horizontal = level == SimdLevel::Avx2 ? bicubic::HorizontalInteriorAvx2 : bicubic::HorizontalInteriorSse2;
    auto vertical = level == SimdLevel::Avx2 ? bicubic::VerticalRowAvx2 : bicubic::VerticalRowSse2;

    const TgbBicubicPlaneGeometry& g = work.Geometry();
    const std::int32_t* columnIndex = work.ColumnIndex();
    const std::int16_t* columnWeights = work.ColumnWeights();
    const std::int32_t begin = work.InteriorBegin();
    const std::int32_t end = work.InteriorEnd();

    // Slot (y & 3) holds the sums of source row y; four consecutive rows never collide.
    std::int64_t* slotRow = rowsHeld;
    auto sumsOf = [&](std::int64_t y) -> const std::int16_t* {
        if (y < 0 || y >= g.height) return work.OutsideRow();
        // Source rows 5, 6, 7 and 8 go to slots 1, 2, 3 and 0.
        const int slot = static_cast<int>(y & 3);
        std::int16_t* sums = work.SumRow(set, slot);
        // Only the row number is compared, so rowsHeld must stay paired with the same source, work
        // and set. Calls running at the same time need different sets, since the sums are written
        // into the shared work object.
        if (slotRow[slot] == y) return sums;
        const unsigned char* row = source + y * g.width;
        for (std::int32_t j = 0; j < begin; ++j)
            sums[j] = BorderSum(row, g.width, columnIndex[j], columnWeights + 4 * static_cast<std::int64_t>(j));
        if (end > begin) horizontal(row, columnIndex, columnWeights, begin, end, sums);
        for (std::int32_t j = end; j < g.producedWidth; ++j)
            sums[j] = BorderSum(row, g.width, columnIndex[j], columnWeights + 4 * static_cast<std::int64_t>(j));
        // Recorded once the whole row is filled, so a slot's number always matches its contents.
        slotRow[slot] = y;
        return sums;
    };

    for (std::int32_t r = rowBegin; r < rowEnd; ++r) {
        const TgbCubicTaps row = CubicTapsAt(static_cast<std::int64_t>(g.offsetY) + r, g.factorY);
        const std::int16_t* sums[4];
        // Filling one slot cannot overwrite a pointer gathered earlier in this loop, because the
        // four rows use different slots. If the index moves from 5 to 6, rows 5 to 7 are reused
        // and only row 8 is summed.
        for (int k = 0; k < 4; ++k) sums[k] = sumsOf(row.index - 1 + k);
        vertical(sums, row.weights, g.producedWidth,
                 destination + static_cast<std::int64_t>(r - rowBegin) * g.producedWidth);
    }
}

namespace bicubic {

void HorizontalInteriorScalar(const unsigned char* row, const std::int32_t* columnIndex,
                              const std::int16_t* columnWeights, std::int32_t begin, std::int32_t end,
                              std::int16_t* sums)
{
    for (std::int32_t j = begin; j < end; ++j) {
        // Needs an index of at least 1 and at most width - 3, since s[0] to s[3] are read without
        // a bounds check.
        const unsigned char* s = row + columnIndex[j] - 1;
        const std::int16_t* c = columnWeights + 4 * static_cast<std::int64_t>(j);
        const std::int32_t h = c[0] * s[0] + c[1] * s[1] + c[2] * s[2] + c[3] * s[3];
        sums[j] = static_cast<std::int16_t>(h - kSumBias);
    }
}

}  // namespace bicubic

}  // namespace ZYP_image
