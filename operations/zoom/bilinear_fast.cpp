/*
 * Resizes an image by bilinear interpolation in whole blocks of bytes, with the kernels picked by
 * the SimdLevel. PrepareBilinearFast turns the job's column mapping into a plan of byte offsets,
 * weights and, for AVX2, shuffle masks, held in one buffer owned by TgbBilinearWork.
 * BilinearFastRows reads that plan to produce a range of rows, going through 16-bit scratch rows
 * or straight from two source rows. Preparation must succeed first, with the same level and enough
 * bands; the bands then share the plan read-only and write to their own scratch rows.
 */
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "operations/zoom/bilinear_kernels.h"
#include "operations/zoom/bilinear_work.h"

namespace ZYP_image {

namespace {

constexpr std::int64_t kAlign = 32;

std::int64_t AlignUp(std::int64_t v)
{
    // Holds for v >= 0: 33 gives 64 / 32 * 32 = 64, and 64 stays 64.
    return (v + kAlign - 1) / kAlign * kAlign;
}

// Produced bytes per row rounded up to whole blocks, plus one spare block.
std::int64_t PaddedRow(std::int64_t rowBytes)
{
    // With 16-byte blocks, 20 produced bytes give 32 + 16 = 48, and an exact 32 gives 48 as well.
    return (rowBytes + kBlockBytes - 1) / kBlockBytes * kBlockBytes + kBlockBytes;
}

// Per produced byte: both neighbours' offsets in a source row and the weight.
// Bytes past the row repeat its last byte with weight 0, so whole blocks can run.
void BuildOffsets(const TgbBilinearJob& job, std::int32_t rowBytes, std::int32_t paddedRow, TgbBilinearWork& work)
{
    const std::int32_t pb = job.pixelBytes;
    const std::int32_t lastColumn = job.width - 1;
    std::int32_t p = 0;
    for (std::int32_t c = 0; c < job.producedWidth; ++c) {
        const std::int32_t j = job.columnIndex[c];
        // The last source column has no right neighbour and pairs with itself, so no offset points
        // past the row.
        const std::int32_t j1 = j < lastColumn ? j + 1 : j;
        for (std::int32_t k = 0; k < pb; ++k, ++p) {
            // With 3-byte pixels, column 4 and channel 1 give offsets 13 and 16: the same channel
            // of two adjacent pixels.
            work.offsetA[p] = j * pb + k;
            work.offsetB[p] = j1 * pb + k;
            // The weight keeps 16 bits, so fractions up to 127 survive the shift (127 << 9 is
            // 65024), while 128 would wrap to 0.
            work.scaledWeight[p] = static_cast<std::uint16_t>(job.columnFraction[c] << 9);
        }
    }
    // This reads entry rowBytes - 1, so the row must hold at least one byte; PrepareBilinearFast
    // refuses empty rows before it gets here.
    for (; p < paddedRow; ++p) {
        work.offsetA[p] = work.offsetA[rowBytes - 1];
        work.offsetB[p] = work.offsetB[rowBytes - 1];
        work.scaledWeight[p] = 0;
    }
}

// For each block, the fewest 16-byte loads that hold all its neighbours and the
// shuffles that pick them; 0 loads when they lie too far apart. Loads are moved
// back from the row's end so they never leave the row.
void BuildShuffles(std::int32_t blocks, std::int32_t sourceRowBytes, TgbBilinearWork& work)
{
    for (std::int32_t b = 0; b < blocks; ++b) {
        const std::int32_t p0 = b * kBlockBytes;
        std::int32_t lo = std::numeric_limits<std::int32_t>::max();
        std::int32_t hi = 0;
        for (std::int32_t q = 0; q < kBlockBytes; ++q) {
            lo = std::min(lo, std::min(work.offsetA[p0 + q], work.offsetB[p0 + q]));
            hi = std::max(hi, std::max(work.offsetA[p0 + q], work.offsetB[p0 + q]));
        }
        // The pair form reads two full blocks from lo, so both must lie inside the source row.
        bool pairs = 2 * kBlockBytes <= sourceRowBytes - lo;
        for (std::int32_t q = 0; pairs && q < kBlockBytes; ++q) {
            // Holds when the neighbours are consecutive byte pairs: 0 and 1, 2 and 3, and so on.
            // That takes one-byte pixels shrunk by exactly two, since with wider pixels the
            // neighbours lie pixelBytes apart.
            pairs = work.offsetA[p0 + q] == lo + 2 * q && work.offsetB[p0 + q] == lo + 2 * q + 1;
        }
        if (pairs) {
            // kBlockPairs is a marker in place of a load count. Such a block gets no masks, so its
            // mask bytes hold nothing meaningful.
            work.blockLoads[b] = kBlockPairs;
            work.blockBase[b] = lo;
            continue;
        }
        // With lo 10 and hi 41 this is 31 / 16 + 1 = 2 loads, covering 10 to 41; a hi of 42 needs
        // a third.
        const std::int32_t loads = (hi - lo) / kBlockBytes + 1;
        if (loads > kMaxBlockLoads || static_cast<std::int64_t>(loads) * kBlockBytes > sourceRowBytes) {
            work.blockLoads[b] = 0;
            work.blockBase[b] = 0;
            continue;
        }
        // In a 100-byte row with lo 90 and hi 99, one load starts at 84 instead of 90 and ends
        // exactly at the row's end. The loads still cover hi, and the size test above keeps the
        // base from going negative.
        const std::int32_t base = std::min(lo, sourceRowBytes - loads * kBlockBytes);
        work.blockLoads[b] = static_cast<unsigned char>(loads);
        work.blockBase[b] = base;
        unsigned char* masks = work.masks + static_cast<std::int64_t>(b) * kMaskBytesPerBlock;
        for (std::int32_t l = 0; l < loads; ++l) {
            for (std::int32_t q = 0; q < kBlockBytes; ++q) {
                // Masks alternate per load: the even one picks left neighbours, the odd one right
                // neighbours. An offset falls inside exactly one load, so just one mask of its
                // kind selects it.
                const std::int32_t a = work.offsetA[p0 + q] - base - l * kBlockBytes;
                const std::int32_t c = work.offsetB[p0 + q] - base - l * kBlockBytes;
                // A set high bit makes the shuffle produce 0, so loads combine by OR.
                masks[(2 * l) * kBlockBytes + q] = static_cast<unsigned char>(a >= 0 && a < kBlockBytes ? a : 0x80);
                masks[(2 * l + 1) * kBlockBytes + q] =
                    static_cast<unsigned char>(c >= 0 && c < kBlockBytes ? c : 0x80);
            }
        }
    }
    // Scans backwards to give each block the end, exclusive, of the run of pair blocks starting
    // there whose source bytes follow on without a gap. A block of another kind gets its own
    // index, an empty run. Pair, pair, other, pair gives 2, 2, 2, 4 if the first two are
    // contiguous, and 1, 2, 2, 4 if not.
    std::int32_t end = blocks;
    for (std::int32_t b = blocks - 1; b >= 0; --b) {
        if (work.blockLoads[b] != kBlockPairs) {
            end = b;
        } else if (b + 1 < blocks && end > b + 1 && work.blockBase[b + 1] != work.blockBase[b] + 2 * kBlockBytes) {
            end = b + 1;
        }
        work.pairRunEnd[b] = end;
    }
}

}  // namespace

TgbBilinearWork::~TgbBilinearWork()
{
    // The plan arrays and scratch rows all point into this one allocation, so nothing else is
    // freed.
    delete[] memory;
}

// Makes room for the plan and two scratch rows per band, then sets the piece pointers anew. The
// buffer grows but never shrinks. On failure the old buffer, its pointers and the plan stay as
// they were.
bool TgbBilinearWork::Reserve(std::int64_t rowBytes, std::int32_t bands)
{
    const std::int64_t padded = PaddedRow(rowBytes);
    const std::int64_t blocks = padded / kBlockBytes;
    // The bands' rows come last, so the plan's pieces stay where they are when
    // only the number of bands changes.
    const std::int64_t sizes[] = {
        AlignUp(padded * 4), AlignUp(padded * 4), AlignUp(padded * 2), AlignUp(blocks * kMaskBytesPerBlock),
        AlignUp(blocks * 4), AlignUp(blocks), AlignUp(blocks * 4), AlignUp(padded * 2) * 2 * bands,
    };
    // The extra kAlign bytes pay for moving the first piece up to an aligned address.
    std::int64_t total = kAlign;
    for (std::int64_t s : sizes) total += s;
    if (total > capacity) {
        unsigned char* fresh = new (std::nothrow) unsigned char[static_cast<std::size_t>(total)];
        if (fresh == nullptr) return false;
        // The new buffer does not carry the old contents over, so the plan has to be rebuilt.
        planValid = false;
        delete[] memory;
        memory = fresh;
        capacity = total;
    }
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(memory);
    // A buffer starting 16 bytes past a multiple of 32 is advanced by 32 - 16 = 16; an aligned one
    // is not moved. As the sizes are multiples of kAlign too, every piece starts aligned.
    unsigned char* at = memory + (AlignUp(static_cast<std::int64_t>(start % kAlign)) -
                                  static_cast<std::int64_t>(start % kAlign));
    auto take = [&](std::int64_t size) {
        unsigned char* piece = at;
        at += size;
        return piece;
    };
    offsetA = reinterpret_cast<std::int32_t*>(take(sizes[0]));
    offsetB = reinterpret_cast<std::int32_t*>(take(sizes[1]));
    scaledWeight = reinterpret_cast<std::uint16_t*>(take(sizes[2]));
    masks = take(sizes[3]);
    blockBase = reinterpret_cast<std::int32_t*>(take(sizes[4]));
    blockLoads = take(sizes[5]);
    pairRunEnd = reinterpret_cast<std::int32_t*>(take(sizes[6]));
    // Counted in 16-bit elements, not bytes, to match the type of rows.
    rowStride = AlignUp(padded * 2) / 2;
    rows = reinterpret_cast<std::uint16_t*>(take(sizes[7]));
    return true;
}

// Returns false when the fast path cannot be used, and BilinearFastRows must not follow then.
bool PrepareBilinearFast(const TgbBilinearJob& job, TgbBilinearWork& work, SimdLevel level, std::int32_t bands)
{
    const std::int64_t rowBytes64 = static_cast<std::int64_t>(job.producedWidth) * job.pixelBytes;
    const std::int64_t sourceRowBytes64 = static_cast<std::int64_t>(job.width) * job.pixelBytes;
    // Offsets are kept in int32; rows that long take the plain path.
    constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max() / 4;
    if (rowBytes64 <= 0 || rowBytes64 > kLimit || sourceRowBytes64 > kLimit || job.producedHeight <= 0) return false;
    // Runs even when the plan could be reused, because more bands may need a larger buffer;
    // growing it clears planValid, which is tested below.
    if (!work.Reserve(rowBytes64, bands)) return false;

    const std::int32_t rowBytes = static_cast<std::int32_t>(rowBytes64);
    const std::int32_t sourceRowBytes = static_cast<std::int32_t>(sourceRowBytes64);
    const std::int32_t paddedRow = static_cast<std::int32_t>(PaddedRow(rowBytes64));
    const std::int32_t blocks = (rowBytes + kBlockBytes - 1) / kBlockBytes;
    const bool wide = level == SimdLevel::Avx2;
    // The column arrays are not compared here: columnsUnchanged is the caller's word that they
    // match those of the last plan. A change of level also forces a rebuild, since the shuffles
    // are built for AVX2 alone.
    const bool planHolds = job.columnsUnchanged && work.planValid && work.planShuffles == wide &&
                           work.planRowBytes == rowBytes && work.planSourceRowBytes == sourceRowBytes;
    if (!planHolds) {
        BuildOffsets(job, rowBytes, paddedRow, work);
        if (wide) BuildShuffles(blocks, sourceRowBytes, work);
        work.planValid = true;
        work.planShuffles = wide;
        work.planRowBytes = rowBytes;
        work.planSourceRowBytes = sourceRowBytes;
    }
    return true;
}

// Produces rows rowBegin up to but not including rowEnd. Calls running at the same time need
// different bands, or they would overwrite each other's scratch rows.
void BilinearFastRows(const TgbBilinearJob& job, const TgbBilinearWork& work, SimdLevel level, std::int32_t band,
                      std::int32_t rowBegin, std::int32_t rowEnd)
{
    const std::int32_t rowBytes = job.producedWidth * job.pixelBytes;
    const std::int32_t sourceRowBytes = job.width * job.pixelBytes;
    const std::int32_t blocks = (rowBytes + kBlockBytes - 1) / kBlockBytes;
    const bool wide = level == SimdLevel::Avx2;
    // The work is const, but the scratch rows it points to are written here.
    std::uint16_t* const bandRows[2] = {work.BandRow(band, 0), work.BandRow(band, 1)};
    auto horizontal = [&](std::int32_t sourceRow, std::uint16_t* out) {
        const unsigned char* row = job.source + static_cast<std::int64_t>(sourceRow) * sourceRowBytes;
        if (wide) {
            HorizontalRowAvx2(row, work, blocks, out);
        } else {
            HorizontalRowGather(row, work, blocks, out);
        }
    };

    // The horizontal results of the two most recent source rows; consecutive
    // produced rows mostly share them.
    std::int32_t cachedRow[2] = {-1, -1};
    // Finds or computes the blended source rows i and i + 1, replacing only a slot that this pair
    // does not need. With rows 5 and 6 cached, a request for 6 keeps slot 1 and computes row 7
    // into slot 0, so top and bottom may come from either slot.
    auto rowsFor = [&](std::int32_t i, const std::uint16_t** top, const std::uint16_t** bottom) {
        int t = cachedRow[0] == i ? 0 : (cachedRow[1] == i ? 1 : -1);
        int b = cachedRow[0] == i + 1 ? 0 : (cachedRow[1] == i + 1 ? 1 : -1);
        if (t < 0) {
            t = b == 0 ? 1 : 0;
            horizontal(i, bandRows[t]);
            cachedRow[t] = i;
        }
        if (b < 0) {
            b = 1 - t;
            horizontal(i + 1, bandRows[b]);
            cachedRow[b] = i + 1;
        }
        *top = bandRows[t];
        *bottom = bandRows[b];
    };

    auto IsCached = [&](std::int32_t i) { return cachedRow[0] == i || cachedRow[1] == i; };

    // Each produced row's source row is computed once; the next row's is looked
    // up ahead to see whether it shares source rows with this one.
    const std::int32_t mappedEnd = rowEnd < job.edgeRowsFrom ? rowEnd : job.edgeRowsFrom;
    std::int32_t r = rowBegin;
    std::int32_t i = 0;
    std::int32_t fy = 0;
    if (r < mappedEnd) MapRow(r, job.offsetY, job.sy, job.height, &i, &fy);
    for (; r < mappedEnd; ++r) {
        std::int32_t nextI = 0;
        std::int32_t nextFy = 0;
        const bool nextMapped = r + 1 < mappedEnd && MapRow(r + 1, job.offsetY, job.sy, job.height, &nextI, &nextFy);
        unsigned char* out = job.destination + static_cast<std::int64_t>(r) * rowBytes;
        const bool lastPair = (i == job.height - 2);
        // Where the pair includes the last source row, the blend covers only the first
        // blockColumns columns, and SinglePixelColumns is called afterwards for the rest.
        const std::int32_t blockBytes = lastPair ? job.blockColumns * job.pixelBytes : rowBytes;
        // Pairs starting at i and nextI overlap only if these differ by at most one: from 10, a
        // next row of 11 shares source row 11, but 12 shares nothing.
        const bool nextShares = nextMapped && nextI >= i - 1 && nextI <= i + 1;
        // The direct blend skips the scratch rows and leaves the cache untouched. It pays only if
        // neither row is cached already and the next produced row would not reuse them.
        if (wide && !IsCached(i) && !IsCached(i + 1) && !nextShares) {
            // Shrinking: these source rows serve this produced row alone.
            const unsigned char* topRow = job.source + static_cast<std::int64_t>(i) * sourceRowBytes;
            const unsigned char* nextTop =
                nextMapped ? job.source + static_cast<std::int64_t>(nextI) * sourceRowBytes : nullptr;
            BlendTwoRowsAvx2(topRow, topRow + sourceRowBytes, nextTop, sourceRowBytes, work, fy, blockBytes, out);
        } else {
            const std::uint16_t* top = nullptr;
            const std::uint16_t* bottom = nullptr;
            rowsFor(i, &top, &bottom);
            if (wide) {
                VerticalRowAvx2(top, bottom, fy, blockBytes, out);
            } else {
                VerticalRowSse2(top, bottom, fy, blockBytes, out);
            }
        }
        if (lastPair) {
            // The column fix-ups come after the blend, so that their values are the ones that stay
            // in the row.
            SinglePixelColumns(job, i, fy, job.blockColumns, out);
        } else if (job.lastColumnFromLastSourceColumn) {
            LastColumnFromLastSourceColumn(job, i, fy, out);
        }
        i = nextI;
        fy = nextFy;
    }
    // Rows from edgeRowsFrom on have no pair to blend and come from the last source row alone.
    // They are identical, so the first is computed and the others copied; each call makes its own
    // first row and does not depend on another band.
    if (r < rowEnd) {
        unsigned char* first = job.destination + static_cast<std::int64_t>(r) * rowBytes;
        if (wide) {
            EdgeRowAvx2(job.source + static_cast<std::int64_t>(job.height - 1) * sourceRowBytes, work, rowBytes, first);
        } else {
            EdgeRow(job, first);
        }
        for (std::int32_t e = r + 1; e < rowEnd; ++e) {
            std::memcpy(job.destination + static_cast<std::int64_t>(e) * rowBytes, first,
                        static_cast<std::size_t>(rowBytes));
        }
    }
}

}  // namespace ZYP_image
