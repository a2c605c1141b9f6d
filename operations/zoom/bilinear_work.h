// Internals of the bilinear resampling shared by the plain and the fast paths.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/cpu_features.h"

namespace ZYP_image {

// Everything one resampling of a plane (one byte per pixel) or of interleaved
// three-byte pixels needs. Column tables are filled before the job runs.
struct TgbBilinearJob {
    const unsigned char* source = nullptr;
    unsigned char* destination = nullptr;
    std::int32_t width = 0;           // source pixels per row
    std::int32_t height = 0;          // source rows
    std::int32_t pixelBytes = 1;      // 1 (plane) or 3 (interleaved)
    std::int32_t producedWidth = 0;
    std::int32_t producedHeight = 0;
    std::int32_t offsetY = 0;
    double sy = 1.0;
    const std::int32_t* columnIndex = nullptr;
    const std::uint16_t* columnFraction = nullptr;
    // Columns the block path serves on the row that reads the last two source
    // rows; the rest take the single-pixel values.
    std::int32_t blockColumns = 0;
    // The tables hold what they held for the previous job on the same work
    // buffers, so a plan built from them can be used again.
    bool columnsUnchanged = false;
    // The produced part reaches the zoomed image's last row (column), so its
    // last row comes from the last source row (its last column, on rows below
    // the last two source rows, from the last source column). When the display
    // rectangle cuts the zoomed image before that edge, the last row (column)
    // is computed at its own mapped position like the others.
    bool lastRowFromLastSourceRow = true;
    bool lastColumnFromLastSourceColumn = true;
    // The first produced row that comes from the last source row alone; every
    // row from it on does (FirstEdgeRow).
    std::int32_t edgeRowsFrom = 0;
};

// Where the edge rows begin: the first produced row whose source position
// reaches the last source row; else the last produced row when it comes from
// the last source row anyway, or producedHeight when no row is an edge row.
std::int32_t FirstEdgeRow(const TgbBilinearJob& job);

// Source column and weight of each produced column. Positions outside the image
// take the nearest edge column, so no table entry ever points outside the row.
// spareEntries copies of the last entry follow the produced columns.
void FillColumnTables(std::int32_t producedWidth, std::int32_t offsetX, double sx, std::int32_t width,
                      std::int32_t spareEntries, std::int32_t* columnIndex, std::uint16_t* columnFraction);

// 1 + the last produced column whose source column has a right neighbour, or 0.
std::int32_t ColumnsWithRightNeighbour(const std::int32_t* columnIndex, std::int32_t producedWidth,
                                       std::int32_t width);

// Source row and weight of produced row r. False when r maps to the last source
// row or beyond: from there on every row is an edge row. Positions before the
// first row take the first row.
bool MapRow(std::int32_t r, std::int32_t offsetY, double sy, std::int32_t height, std::int32_t* sourceRow,
            std::int32_t* rowFraction);

// The plain implementation, one produced byte at a time, for produced rows
// [rowBegin, rowEnd).
void BilinearScalarRows(const TgbBilinearJob& job, std::int32_t rowBegin, std::int32_t rowEnd);

// Pieces of a produced row that both implementations compute one pixel at a
// time. 'out' is the start of the produced row.
// Row between source rows i and i + 1 = height - 1: columns from fromColumn on.
void SinglePixelColumns(const TgbBilinearJob& job, std::int32_t i, std::int32_t fy, std::int32_t fromColumn,
                        unsigned char* out);
// Rows between source rows below height - 2, when the produced part reaches the
// zoomed image's last column: the last produced pixel from the last source column.
void LastColumnFromLastSourceColumn(const TgbBilinearJob& job, std::int32_t i, std::int32_t fy,
                                    unsigned char* out);
// A row from the last source row alone.
void EdgeRow(const TgbBilinearJob& job, unsigned char* out);

// Grow-only buffers of the fast path, kept by the zoom object between calls.
class TgbBilinearWork {
public:
    TgbBilinearWork() = default;
    ~TgbBilinearWork();
    TgbBilinearWork(const TgbBilinearWork&) = delete;
    TgbBilinearWork& operator=(const TgbBilinearWork&) = delete;

    // Room for produced rows of rowBytes bytes, with horizontal rows for `bands`
    // bands; false when memory is short.
    bool Reserve(std::int64_t rowBytes, std::int32_t bands);

    // The two rows of horizontal results that band b works in.
    std::uint16_t* BandRow(std::int32_t band, std::int32_t k) const { return rows + (2 * band + k) * rowStride; }

    // Per produced byte: source byte offsets of the two neighbours in a row and
    // the weight times 512 (so a high-half multiply gives floor(x*w/128)); then
    // two rows of horizontal results per band; then the shuffle plan.
    std::int32_t* offsetA = nullptr;
    std::int32_t* offsetB = nullptr;
    std::uint16_t* scaledWeight = nullptr;
    std::uint16_t* rows = nullptr;
    std::int64_t rowStride = 0;
    unsigned char* masks = nullptr;   // per 16-byte block: loads x (mask A, mask B)
    std::int32_t* blockBase = nullptr;
    unsigned char* blockLoads = nullptr;
    // For a block of pairs: the end of the run of pair blocks whose sources
    // follow one another (each base 32 past the last).
    std::int32_t* pairRunEnd = nullptr;

    // What the plan above was built for; planValid drops when memory moves.
    bool planValid = false;
    bool planShuffles = false;
    std::int32_t planRowBytes = 0;
    std::int32_t planSourceRowBytes = 0;

private:
    unsigned char* memory = nullptr;
    std::int64_t capacity = 0;
};

// Separable fast path, byte for byte equal to the plain one. The preparation
// builds what every band reads; it returns false, having written nothing, when
// the path cannot run (work buffers unavailable). Then band b of `bands` makes
// produced rows [rowBegin, rowEnd).
bool PrepareBilinearFast(const TgbBilinearJob& job, TgbBilinearWork& work, SimdLevel level, std::int32_t bands);
void BilinearFastRows(const TgbBilinearJob& job, const TgbBilinearWork& work, SimdLevel level, std::int32_t band,
                      std::int32_t rowBegin, std::int32_t rowEnd);

}  // namespace ZYP_image
