/*
 * Builds a complete PNG in memory without compressing. EncodeUncompressedPng checks the raster,
 * wraps its rows in a zlib stream of stored blocks while Adler32 sums the same bytes, then cuts
 * that stream into IDAT chunks between IHDR and IEND. PutChunk frames each chunk and adds its CRC.
 * The two checksums cover different things: Adler-32 the filtered rows, CRC-32 each chunk's type
 * and data.
 */
#include "drawing/uncompressed_png.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "tool_error.h"

namespace zyp_display {
namespace {

// Largest payload of one stored deflate block.
constexpr std::size_t kStoredBlockBytes = 65535;
// IDAT chunks are kept small so no chunk length comes near the format's limit.
constexpr std::size_t kIdatChunkBytes = std::size_t{1} << 20;

// Entry n is the CRC remainder of the single byte n, bits taken lowest first, which lets Crc32
// work a byte at a time. Built on the first call and shared afterwards.
const std::array<std::uint32_t, 256>& CrcTable()
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// The inversion on entry undoes the one on return, so the result for one piece can be passed as
// crc to continue with the next.
std::uint32_t Crc32(const unsigned char* bytes, std::size_t size, std::uint32_t crc = 0)
{
    const std::array<std::uint32_t, 256>& table = CrcTable();
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) {
        crc = table[(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
    }
    return ~crc;
}

// Running Adler-32 sum: a_ is 1 plus the bytes, b_ the sum of the successive a_ values, both
// modulo 65521. Splitting the input over several Add calls does not change the result.
class Adler32 {
public:
    void Add(const unsigned char* bytes, std::size_t size)
    {
        // 5552 bytes is the most that can be summed before b could pass 2^32.
        while (size > 0) {
            const std::size_t run = std::min<std::size_t>(size, 5552);
            for (std::size_t i = 0; i < run; ++i) {
                a_ += bytes[i];
                b_ += a_;
            }
            // Both sums must be below 65521 again before the next run, as the 5552-byte bound
            // counts on it. It also lets Value pack each into 16 bits.
            a_ %= 65521;
            b_ %= 65521;
            bytes += run;
            size -= run;
        }
    }
    std::uint32_t Value() const { return (b_ << 16) | a_; }

private:
    std::uint32_t a_ = 1;
    std::uint32_t b_ = 0;
};

void PutBigEndian32(std::vector<unsigned char>& out, std::uint32_t value)
{
    out.push_back(static_cast<unsigned char>(value >> 24));
    out.push_back(static_cast<unsigned char>(value >> 16));
    out.push_back(static_cast<unsigned char>(value >> 8));
    out.push_back(static_cast<unsigned char>(value));
}

// Appends length, type, data and CRC. The length counts the data alone, while the CRC covers the
// type too, hence size + 4 from typeAt. That is an index because the insertions may move the
// buffer. data may be null when size is 0.
void PutChunk(std::vector<unsigned char>& out, const char type[4], const unsigned char* data, std::size_t size)
{
    PutBigEndian32(out, static_cast<std::uint32_t>(size));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    if (size > 0) {
        out.insert(out.end(), data, data + size);
    }
    PutBigEndian32(out, Crc32(out.data() + typeAt, size + 4));
}

[[noreturn]] void Refuse(const std::string& why)
{
    throw ToolError(ExitCode::OutputFailed, "cannot encode PNG (" + why + ")");
}

}  // namespace

std::vector<unsigned char> EncodeUncompressedPng(const Raster& raster)
{
    if (raster.width <= 0 || raster.height <= 0) {
        Refuse("the image has no pixels");
    }
    if (raster.channels != 1 && raster.channels != 3) {
        Refuse("only grey and RGB images are written");
    }
    const std::size_t rowBytes = static_cast<std::size_t>(raster.width) * static_cast<std::size_t>(raster.channels);
    const std::size_t rows = static_cast<std::size_t>(raster.height);
    // The row copy below reads the buffer by computed offsets, so a shorter one would be read past
    // its end.
    if (raster.data.size() != rowBytes * rows) {
        Refuse("the pixel buffer does not match the image size");
    }

    // The zlib stream: header, stored blocks of the filtered rows (filter byte
    // 0 before each row), Adler-32 of the filtered rows.
    const std::size_t filteredBytes = (rowBytes + 1) * rows;
    // Rounded up: 65535 bytes take one block, 65536 take two.
    const std::size_t blocks = (filteredBytes + kStoredBlockBytes - 1) / kStoredBlockBytes;
    std::vector<unsigned char> stream;
    // Two header bytes, five per block (flag, length, its complement) and four of Adler-32. A 2x2
    // RGB raster has 14 filtered bytes in one block, so 25 in all.
    stream.reserve(2 + filteredBytes + 5 * blocks + 4);
    stream.push_back(0x78);  // deflate, 32 KiB window
    stream.push_back(0x01);  // no dictionary, check bits making 0x7801 a multiple of 31

    Adler32 adler;
    std::size_t row = 0;
    std::size_t column = 0;  // 0 is the filter byte, 1.. the row's bytes
    const unsigned char kNoFilter = 0;
    std::size_t left = filteredBytes;
    // Blocks end without regard to rows, so row and column carry over from one block to the next.
    // With 3000-byte rows the first block holds 21 filtered rows (63021 bytes) and 2514 bytes of
    // the next, which resumes at column 2514. At least one row exists, so a final block is always
    // written.
    while (left > 0) {
        const std::size_t blockBytes = std::min(left, kStoredBlockBytes);
        left -= blockBytes;
        stream.push_back(left == 0 ? 1 : 0);  // BFINAL on the last block, BTYPE 00
        // Length and complement go low byte first, unlike PNG's own numbers: 14 becomes 0E 00 F1
        // FF.
        stream.push_back(static_cast<unsigned char>(blockBytes));
        stream.push_back(static_cast<unsigned char>(blockBytes >> 8));
        stream.push_back(static_cast<unsigned char>(~blockBytes));
        stream.push_back(static_cast<unsigned char>(~blockBytes >> 8));
        std::size_t pending = blockBytes;
        while (pending > 0) {
            if (column == 0) {
                stream.push_back(kNoFilter);
                adler.Add(&kNoFilter, 1);
                column = 1;
                --pending;
                continue;
            }
            // Stops at the end of the block or of the row, whichever is nearer; column - 1 pixel
            // bytes of the row are already out.
            const std::size_t run = std::min(pending, rowBytes - (column - 1));
            const unsigned char* from = raster.data.data() + row * rowBytes + (column - 1);
            stream.insert(stream.end(), from, from + run);
            adler.Add(from, run);
            pending -= run;
            column += run;
            if (column == rowBytes + 1) {
                column = 0;
                ++row;
            }
        }
    }
    PutBigEndian32(stream, adler.Value());

    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> png(kSignature, kSignature + 8);
    // Twelve bytes of framing per IDAT chunk; the 64 covers signature, IHDR and IEND, 45 bytes
    // together.
    png.reserve(stream.size() + 12 * (stream.size() / kIdatChunkBytes + 1) + 64);

    std::vector<unsigned char> header;
    PutBigEndian32(header, static_cast<std::uint32_t>(raster.width));
    PutBigEndian32(header, static_cast<std::uint32_t>(raster.height));
    header.push_back(8);                               // bits per sample
    header.push_back(raster.channels == 3 ? 2 : 0);    // colour type: RGB or grey
    header.push_back(0);                               // deflate
    header.push_back(0);                               // adaptive filtering (each row says its filter)
    header.push_back(0);                               // not interlaced
    PutChunk(png, "IHDR", header.data(), header.size());
    // The cuts may fall anywhere, even inside a block header, since a decoder joins the IDAT data
    // before inflating it.
    for (std::size_t at = 0; at < stream.size(); at += kIdatChunkBytes) {
        PutChunk(png, "IDAT", stream.data() + at, std::min(kIdatChunkBytes, stream.size() - at));
    }
    PutChunk(png, "IEND", nullptr, 0);
    return png;
}

}  // namespace zyp_display
