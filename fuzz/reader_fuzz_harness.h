// What the image reader targets share: an input becomes a file, which the
// tools' reader opens by its path as it opens any file, and every image it
// hands over must be what the library is given: a known format, a size the
// library takes, exactly as many bytes as that size needs.
//
// A DICOM target's input is a transfer syntax index (one byte) and a data
// set; the target writes the preamble and meta information for that syntax
// in front of it, so mutations stay within its family of paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include "reading/image_file.h"
#include "reading/source_image.h"
#include "tool_error.h"
#include "fuzz_check.h"

namespace zyp_fuzz {

// One in-memory file for the whole run, named by its /proc path.
class MemoryFile {
public:
    MemoryFile() : fd_(memfd_create("reader-fuzz", MFD_CLOEXEC))
    {
        if (fd_ < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    const std::string& Write(const std::vector<unsigned char>& bytes)
    {
        if (ftruncate(fd_, 0) != 0 ||
            (!bytes.empty() && pwrite(fd_, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))) {
            std::perror("memory file");
            std::abort();
        }
        return path_;
    }

private:
    int fd_;
    std::string path_;
};

inline void CheckImage(const zyp_display::SourceImage& image, std::int32_t frame, std::int32_t frames)
{
    using zyp_display::PixelFormat;
    FUZZ_CHECK(image.format == PixelFormat::Gray8 || image.format == PixelFormat::Gray16 ||
                 image.format == PixelFormat::Rgb24 || image.format == PixelFormat::RgbPlanar);
    FUZZ_CHECK(image.width >= 1 && image.height >= 1);
    const std::int64_t bytes = zyp_display::SourceBytes(image.format, image.width, image.height);
    FUZZ_CHECK(bytes > 0 && static_cast<std::int64_t>(image.pixels.size()) == bytes);
    FUZZ_CHECK(image.frame == frame && image.frameCount == frames);
    FUZZ_CHECK(image.highBit >= 0 && image.highBit <= 15);
    FUZZ_CHECK(!image.description.empty());
    for (const zyp_display::NamedWindow& window : image.windows) {
        FUZZ_CHECK(window.width > 0.0);
    }
}

// A refusal is a message for a terminal: one line of printable text.
inline void CheckRefusal(const zyp_display::ToolError& error)
{
    FUZZ_CHECK(error.code() == zyp_display::ExitCode::BadInput && *error.what() != '\0');
    for (const char* c = error.what(); *c != '\0'; ++c) {
        FUZZ_CHECK(*c >= 0x20 && *c < 0x7F);
    }
}

// Opens the file as the tools do and reads its first, second and last frames
// (a viewer steps from the first to its neighbours); a refusal is a
// ToolError with a message, anything else is a finding.
inline void ReadLikeTheTools(const std::vector<unsigned char>& file)
{
    static MemoryFile memory;
    const std::string& path = memory.Write(file);
    try {
        const zyp_display::ImageFile image(path);
        const std::int32_t frames = image.FrameCount();
        FUZZ_CHECK(frames >= 1);
        const std::int32_t chosen[] = {1, frames < 2 ? 1 : 2, frames};
        for (std::size_t i = 0; i < std::size(chosen); ++i) {
            const std::int32_t frame = chosen[i];
            if (i > 0 && frame == chosen[i - 1]) {
                continue;
            }
            try {
                CheckImage(image.Frame(frame), frame, frames);
            } catch (const zyp_display::ToolError& error) {
                CheckRefusal(error);
            }
        }
    } catch (const zyp_display::ToolError& error) {
        CheckRefusal(error);
    }
}

inline void PutLittle(std::vector<unsigned char>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
}

// Preamble, "DICM" and the meta information naming syntax.
inline std::vector<unsigned char> MetaInformation(std::string_view syntax)
{
    auto element = [](std::vector<unsigned char>& out, std::uint16_t number, const char* vr, std::string_view value) {
        std::string padded(value);
        if (padded.size() % 2 != 0) {
            padded.push_back('\0');
        }
        PutLittle(out, 0x0002, 2);
        PutLittle(out, number, 2);
        out.insert(out.end(), vr, vr + 2);
        if (vr[0] == 'O') {
            PutLittle(out, 0, 2);
            PutLittle(out, static_cast<std::uint32_t>(padded.size()), 4);
        } else {
            PutLittle(out, static_cast<std::uint32_t>(padded.size()), 2);
        }
        out.insert(out.end(), padded.begin(), padded.end());
    };
    std::vector<unsigned char> group;
    element(group, 0x0001, "OB", std::string_view("\0\1", 2));
    element(group, 0x0002, "UI", "1.2.840.10008.5.1.4.1.1.7");
    element(group, 0x0003, "UI", "1.2.3.4");
    element(group, 0x0010, "UI", syntax);
    element(group, 0x0012, "UI", "1.2.3.4.5");
    std::vector<unsigned char> out(128, 0);
    out.insert(out.end(), {'D', 'I', 'C', 'M'});
    PutLittle(out, 0x0002, 2);
    PutLittle(out, 0x0000, 2);
    out.insert(out.end(), {'U', 'L'});
    PutLittle(out, 4, 2);
    PutLittle(out, static_cast<std::uint32_t>(group.size()), 4);
    out.insert(out.end(), group.begin(), group.end());
    return out;
}

// Raw deflate, as the deflated transfer syntax holds its data set.
inline std::vector<unsigned char> Deflate(const unsigned char* data, std::size_t size)
{
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        std::abort();
    }
    std::vector<unsigned char> out(deflateBound(&z, size));
    z.next_in = const_cast<unsigned char*>(data);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    FUZZ_CHECK(deflate(&z, Z_FINISH) == Z_STREAM_END);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

inline int FuzzDicom(const std::uint8_t* data, std::size_t size, std::span<const std::string_view> syntaxes,
                     bool deflate = false)
{
    if (size < 1) {
        return 0;
    }
    std::vector<unsigned char> file = MetaInformation(syntaxes[data[0] % syntaxes.size()]);
    if (deflate) {
        const std::vector<unsigned char> body = Deflate(data + 1, size - 1);
        file.insert(file.end(), body.begin(), body.end());
    } else {
        file.insert(file.end(), data + 1, data + size);
    }
    ReadLikeTheTools(file);
    return 0;
}

}  // namespace zyp_fuzz
