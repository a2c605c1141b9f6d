#include "reading/dicom_prescan.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include <zlib.h>

#include "files/file_names.h"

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

std::uint32_t Little(const unsigned char* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

}  // namespace

// Item tags in a stream of bytes: FE FF 00 E0 little endian, FF FE E0 00 big.
// Each holds an FE: found with memchr, the bytes around it compared. The last
// three bytes of a piece are kept for a tag that the next piece completes.
class ItemCounter {
public:
    explicit ItemCounter(std::uint64_t* count) : count_(count) {}
    void Feed(const unsigned char* bytes, std::size_t size)
    {
        if (size == 0) {
            return;  // nothing new; memchr may not be handed an empty vector's null data
        }
        joined_.resize(kept_);
        joined_.insert(joined_.end(), bytes, bytes + size);
        const unsigned char* data = joined_.data();
        const std::size_t n = joined_.size();
        for (const unsigned char* p = data; (p = static_cast<const unsigned char*>(std::memchr(p, 0xFE, n - (p - data))));
             ++p) {
            const std::size_t at = static_cast<std::size_t>(p - data);
            if (at + 4 <= n && p[1] == 0xFF && p[2] == 0x00 && p[3] == 0xE0) {
                ++*count_;
            } else if (at >= 1 && at + 3 <= n && p[-1] == 0xFF && p[1] == 0xE0 && p[2] == 0x00) {
                ++*count_;
            }
            if (at + 1 >= n) {
                break;
            }
        }
        // A tag that starts in the last three bytes is counted with the next piece.
        kept_ = std::min<std::size_t>(3, n);
        std::memmove(joined_.data(), data + n - kept_, kept_);
    }

private:
    std::uint64_t* count_;
    std::vector<unsigned char> joined_;
    std::size_t kept_ = 0;
};

DicomPrescan PrescanDicom(const std::string& path, std::uint64_t inflatedStop, std::uint64_t itemStop)
{
    DicomPrescan found;
    std::ifstream in(FilePath(path), std::ios::binary);
    ItemCounter items(&found.items);
    std::vector<unsigned char> input(1 << 16);
    auto countRest = [&] {
        while (found.items <= itemStop &&
               in.read(reinterpret_cast<char*>(input.data()), static_cast<std::streamsize>(input.size())).gcount() > 0) {
            items.Feed(input.data(), static_cast<std::size_t>(in.gcount()));
        }
        return found;
    };
    char preamble[132];
    if (!in.read(preamble, sizeof preamble) || std::memcmp(preamble + 128, "DICM", 4) != 0) {
        in.clear();
        in.seekg(0);
        return countRest();
    }
    // The meta information: group 2, explicit VR little endian, up to the
    // first element of another group, where the data set begins.
    bool deflated = false;
    std::streamoff datasetStart = 0;
    for (;;) {
        const std::streamoff at = in.tellg();
        unsigned char head[8];
        if (!in.read(reinterpret_cast<char*>(head), sizeof head)) {
            return found;
        }
        if (Little(head, 2) != 0x0002) {
            datasetStart = at;
            break;
        }
        const char vr[2] = {static_cast<char>(head[4]), static_cast<char>(head[5])};
        std::uint32_t length = Little(head + 6, 2);
        if (HasLongLength(vr)) {
            unsigned char wide[4];
            if (!in.read(reinterpret_cast<char*>(wide), sizeof wide)) {
                return found;
            }
            length = Little(wide, 4);
        }
        if (Little(head + 2, 2) == 0x0010 && length <= 64) {
            std::string uid(length, '\0');
            if (!in.read(uid.data(), length)) {
                return found;
            }
            while (!uid.empty() && (uid.back() == '\0' || uid.back() == ' ')) {
                uid.pop_back();
            }
            deflated = uid == kDeflatedSyntax;
        } else if (!in.seekg(length, std::ios::cur)) {
            return found;
        }
    }
    in.clear();
    in.seekg(datasetStart);
    if (!deflated) {
        return countRest();
    }

    z_stream z{};
    // Raw deflate, as the transfer syntax has it.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
        return found;
    }
    std::vector<unsigned char> output(1 << 16);
    int status = Z_OK;
    while (status == Z_OK && found.inflatedBytes <= inflatedStop && found.items <= itemStop) {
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
        const std::size_t produced = output.size() - z.avail_out;
        found.inflatedBytes += produced;
        items.Feed(output.data(), produced);
    }
    inflateEnd(&z);
    return found;
}

}  // namespace zyp_display
