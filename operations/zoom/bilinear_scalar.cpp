#include <cmath>

#include "operations/zoom/bilinear_forms.h"
#include "operations/zoom/bilinear_work.h"

namespace ZYP_image {

void FillColumnTables(std::int32_t producedWidth, std::int32_t offsetX, double sx, std::int32_t width,
                      std::int32_t spareEntries, std::int32_t* columnIndex, std::uint16_t* columnFraction)
{
    const double lastColumn = static_cast<double>(width) - 1.0;
    for (std::int32_t c = 0; c < producedWidth; ++c) {
        const double t = static_cast<double>(static_cast<std::int64_t>(c) + offsetX) / sx;
        std::int32_t index = 0;
        std::int32_t fraction = 0;
        // Written as a negation so that NaN, as from 0 / 0 when sx is 0, also ends up here; t <=
        // 0.0 would let it through to the integer cast.
        if (!(t > 0.0)) {
            // Before the first column (or no number at all): the first column.
        } else if (t >= lastColumn + 1.0) {
            index = width - 1;
        } else {
            // t < width <= 2^31 - 1, so the truncation is exact and in range.
            index = static_cast<std::int32_t>(t);
            // Truncation keeps this in 0..127: c = 5 with offset 0 and sx = 2 gives t = 2.5, index
            // 2 and fraction 64. For t between width - 1 and width the fraction can be nonzero in
            // the last column, where users of the table find no right neighbour and ignore it.
            fraction = static_cast<std::int32_t>((t - index) * 128.0);
        }
        columnIndex[c] = index;
        columnFraction[c] = static_cast<std::uint16_t>(fraction);
    }
    for (std::int32_t k = 0; k < spareEntries; ++k) {
        // Copies the final real entry, so producedWidth must be at least 1 if spareEntries is
        // positive, and both arrays need room for producedWidth + spareEntries entries.
        columnIndex[producedWidth + k] = columnIndex[producedWidth - 1];
        columnFraction[producedWidth + k] = columnFraction[producedWidth - 1];
    }
}

std::int32_t ColumnsWithRightNeighbour(const std::int32_t* columnIndex, std::int32_t producedWidth,
                                       std::int32_t width)
{
    // Scans from the right for the last column that still has a neighbour. Indices 0, 1, 2, 3, 3
    // with width 4 give 3; a source one column wide gives 0.
    for (std::int32_t c = producedWidth - 1; c >= 0; --c) {
        if (columnIndex[c] < width - 1) return c + 1;
    }
    return 0;
}

bool MapRow(std::int32_t r, std::int32_t offsetY, double sy, std::int32_t height, std::int32_t* sourceRow,
            std::int32_t* rowFraction)
{
    const double t = static_cast<double>(static_cast<std::int64_t>(r) + offsetY) / sy;
    std::int32_t i = 0;
    std::int32_t fy = 0;
    if (!(t > 0.0)) {
        // Before the first row (or no number at all): the first row.
    } else if (t >= static_cast<double>(height) - 1.0) {
        // Unlike a column, a mapped row needs another one below it, so the range ends at height -
        // 1. With height 10, offset 0 and sy = 2, row 17 gives index 8 and weight 64, and row 18
        // is refused.
        return false;
    } else {
        i = static_cast<std::int32_t>(t);
        fy = static_cast<std::int32_t>((t - i) * 128.0);
    }
    // Catches a source one row high, where even row 0 has nothing below it. On refusal the outputs
    // keep their old values.
    if (i >= height - 1) return false;
    *sourceRow = i;
    *rowFraction = fy;
    return true;
}

namespace {

// Byte k of source pixel (i, j) of the job's plane or interleaved image.
struct SourceView {
    const unsigned char* base;
    std::int64_t width;
    std::int64_t pixelBytes;
    std::int32_t At(std::int64_t i, std::int64_t j, std::int64_t k) const
    {
        return base[(i * width + j) * pixelBytes + k];
    }
};

}  // namespace

void SinglePixelColumns(const TgbBilinearJob& job, std::int32_t i, std::int32_t fy, std::int32_t fromColumn,
                        unsigned char* out)
{
    const SourceView src{job.source, job.width, job.pixelBytes};
    const std::int32_t pb = job.pixelBytes;
    const std::int32_t lastColumn = job.width - 1;
    for (std::int32_t c = fromColumn; c < job.producedWidth; ++c) {
        const std::int32_t j = job.columnIndex[c];
        const std::int32_t w = job.columnFraction[c];
        for (std::int32_t k = 0; k < pb; ++k) {
            std::int32_t v;
            if (j < lastColumn) {
                const std::int32_t top = SingleForm(src.At(i, j, k), src.At(i, j + 1, k), w);
                const std::int32_t bottom = SingleForm(src.At(i + 1, j, k), src.At(i + 1, j + 1, k), w);
                v = SingleForm(top, bottom, fy);
            } else {
                v = SingleForm(src.At(i, j, k), src.At(i + 1, j, k), fy);
            }
            out[static_cast<std::int64_t>(c) * pb + k] = ClampToByte(v);
        }
    }
}

void LastColumnFromLastSourceColumn(const TgbBilinearJob& job, std::int32_t i, std::int32_t fy,
                                    unsigned char* out)
{
    const SourceView src{job.source, job.width, job.pixelBytes};
    const std::int32_t pb = job.pixelBytes;
    const std::int32_t lastColumn = job.width - 1;
    const std::int64_t c = job.producedWidth - 1;
    for (std::int32_t k = 0; k < pb; ++k) {
        // Reads source column width - 1 whatever columnIndex holds for this column, so just the
        // row weight counts.
        out[c * pb + k] = ClampToByte(SingleForm(src.At(i, lastColumn, k), src.At(i + 1, lastColumn, k), fy));
    }
}

void EdgeRow(const TgbBilinearJob& job, unsigned char* out)
{
    const SourceView src{job.source, job.width, job.pixelBytes};
    const std::int32_t pb = job.pixelBytes;
    const std::int32_t lastColumn = job.width - 1;
    const std::int32_t last = job.height - 1;
    for (std::int32_t c = 0; c < job.producedWidth; ++c) {
        const std::int32_t j = job.columnIndex[c];
        const std::int32_t w = job.columnFraction[c];
        for (std::int32_t k = 0; k < pb; ++k) {
            const std::int32_t v =
                j < lastColumn ? SingleForm(src.At(last, j, k), src.At(last, j + 1, k), w) : src.At(last, j, k);
            out[static_cast<std::int64_t>(c) * pb + k] = ClampToByte(v);
        }
    }
}

std::int32_t FirstEdgeRow(const TgbBilinearJob& job)
{
    const std::int32_t mappedRows = job.lastRowFromLastSourceRow ? job.producedHeight - 1 : job.producedHeight;
    std::int32_t r = 0;
    std::int32_t i = 0;
    std::int32_t fy = 0;
    while (r < mappedRows && MapRow(r, job.offsetY, job.sy, job.height, &i, &fy)) ++r;
    return r;
}

void BilinearScalarRows(const TgbBilinearJob& job, std::int32_t rowBegin, std::int32_t rowEnd)
{
    const SourceView src{job.source, job.width, job.pixelBytes};
    const std::int32_t pb = job.pixelBytes;
    const std::int32_t lastColumn = job.width - 1;
    const std::int64_t rowBytes = static_cast<std::int64_t>(job.producedWidth) * pb;
    const std::int32_t* ci = job.columnIndex;
    const std::uint16_t* cf = job.columnFraction;

    std::int32_t r = rowBegin;
    for (; r < rowEnd && r < job.edgeRowsFrom; ++r) {
        std::int32_t i = 0;
        std::int32_t fy = 0;
        MapRow(r, job.offsetY, job.sy, job.height, &i, &fy);
        unsigned char* out = job.destination + r * rowBytes;
        const bool lastPair = (i == job.height - 2);
        const std::int32_t blockEnd = lastPair ? job.blockColumns : job.producedWidth;
        for (std::int32_t c = 0; c < blockEnd; ++c) {
            const std::int32_t j = ci[c];
            const std::int32_t j1 = j < lastColumn ? j + 1 : j;
            const std::int32_t w = cf[c];
            for (std::int32_t k = 0; k < pb; ++k) {
                const std::int32_t top = BlockForm(src.At(i, j, k), src.At(i, j1, k), w);
                const std::int32_t bottom = BlockForm(src.At(i + 1, j, k), src.At(i + 1, j1, k), w);
                out[static_cast<std::int64_t>(c) * pb + k] = ClampToByte(BlockForm(top, bottom, fy));
            }
        }
        if (lastPair) {
            SinglePixelColumns(job, i, fy, blockEnd, out);
        } else if (job.lastColumnFromLastSourceColumn) {
            LastColumnFromLastSourceColumn(job, i, fy, out);
        }
    }
    for (; r < rowEnd; ++r) EdgeRow(job, job.destination + r * rowBytes);
}

}  // namespace ZYP_image
