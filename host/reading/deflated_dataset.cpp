/*
 * Measures how large a deflated DICOM data set becomes by inflating it into a scratch buffer and
 * adding up the lengths. It walks the meta elements to learn the transfer syntax and the offset of
 * the data set, then returns to that offset and feeds the rest to zlib in 64 KiB pieces. Both
 * buffers are reused, so memory stays fixed however far the stream expands.
 */
#include "reading/deflated_dataset.h"

#include <cstring>
#include <fstream>
#include <vector>

#include <zlib.h>

namespace zyp_display {
namespace {

constexpr char kDeflatedSyntax[] = "1.2.840.10008.1.2.1.99";

// Value representations whose length takes 4 bytes after 2 reserved ones.
bool HasLongLength(const char vr[2])
{
    static const char* const kLong[] = {"OB", "OD", "OF", "OL", "OV", "OW", "SQ", "SV", "UC", "UN", "UR", "UT", "UV"};
    for (const char* name : kLong) {
        if (vr[0] == name[0] && vr[1] == name[1]) {
            return true;
        }
    }
    return false;
}

// Works from the last byte down, so the first ends up lowest: 10 00 gives 0x0010. A count above 4
// would push bytes out of the result.
std::uint32_t Little(const unsigned char* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

}  // namespace

std::optional<std::uint64_t> InflatedDatasetBytes(const std::string& path, std::uint64_t stop)
{
    std::ifstream in(path, std::ios::binary);
    char preamble[132];
    if (!in.read(preamble, sizeof preamble) || std::memcmp(preamble + 128, "DICM", 4) != 0) {
        return std::nullopt;
    }
    // The meta information: group 2, explicit VR little endian, up to the
    // first element of another group, where the data set begins.
    bool deflated = false;
    std::streamoff datasetStart = 0;
    for (;;) {
        const std::streamoff at = in.tellg();
        unsigned char head[8];
        // Also catches an element length that pointed past the end of the file, since the seek
        // over it can succeed and only this read fails.
        if (!in.read(reinterpret_cast<char*>(head), sizeof head)) {
            return std::nullopt;
        }
        // These eight bytes already belong to the data set, so the offset taken before reading
        // them is the one to keep.
        if (Little(head, 2) != 0x0002) {
            datasetStart = at;
            break;
        }
        const char vr[2] = {static_cast<char>(head[4]), static_cast<char>(head[5])};
        // Short form: the length is in the last two header bytes. In the long form those two are
        // reserved and four more bytes follow.
        std::uint32_t length = Little(head + 6, 2);
        if (HasLongLength(vr)) {
            unsigned char wide[4];
            if (!in.read(reinterpret_cast<char*>(wide), sizeof wide)) {
                return std::nullopt;
            }
            length = Little(wide, 4);
        }
        if (Little(head + 2, 2) == 0x0010 && length <= 64) {
            std::string uid(length, '\0');
            if (!in.read(uid.data(), length)) {
                return std::nullopt;
            }
            // A UID of odd length is stored with a padding byte, which would defeat the comparison
            // below.
            while (!uid.empty() && (uid.back() == '\0' || uid.back() == ' ')) {
                uid.pop_back();
            }
            deflated = uid == kDeflatedSyntax;
        } else if (!in.seekg(length, std::ios::cur)) {
            return std::nullopt;
        }
    }
    if (!deflated) {
        return std::nullopt;
    }
    in.clear();
    in.seekg(datasetStart);

    z_stream z{};
    // Raw deflate, as the transfer syntax has it.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
        return std::uint64_t{0};
    }
    std::vector<unsigned char> input(1 << 16);
    std::vector<unsigned char> output(1 << 16);
    std::uint64_t total = 0;
    int status = Z_OK;
    // The limit is tested between rounds, so the result can pass stop by up to one output buffer:
    // with stop 100, a large stream can return 65536. It shows that stop was exceeded, not the
    // full size.
    while (status == Z_OK && total <= stop) {
        if (z.avail_in == 0) {
            in.read(reinterpret_cast<char*>(input.data()), static_cast<std::streamsize>(input.size()));
            if (in.gcount() == 0) {
                break;
            }
            z.next_in = input.data();
            z.avail_in = static_cast<uInt>(in.gcount());
        }
        z.next_out = output.data();
        z.avail_out = static_cast<uInt>(output.size());
        status = inflate(&z, Z_NO_FLUSH);
        total += output.size() - z.avail_out;
    }
    inflateEnd(&z);
    return total;
}

}  // namespace zyp_display
