// What one input file may make the readers allocate and decode. A file that
// would pass a limit is refused with a message naming it, before the memory
// is taken: a small hostile file must end in a message, not in an exhausted
// machine.
#pragma once

#include <cstdint>
#include <string>

namespace zyp_display {

struct ReadLimit {
    const char* name;     // what is limited, for the message
    std::uint64_t most;   // the largest amount allowed
    const char* unit;     // "bytes", "samples", "frames"
};

// 2 GiB, the most a library buffer can hold. The fuzz targets' build makes it
// 16 MiB: the same checks, at sizes within the fuzzers' allocation limit.
#if defined(ZYP_READ_LIMIT_BYTES)
inline constexpr std::uint64_t kLimitBytes = ZYP_READ_LIMIT_BYTES;
#else
inline constexpr std::uint64_t kLimitBytes = std::uint64_t{2} << 30;
#endif

// The file as read into memory.
inline constexpr ReadLimit kFileLimit{"file size", kLimitBytes, "bytes"};
// A deflated data set once inflated.
inline constexpr ReadLimit kInflatedLimit{"inflated data set", kLimitBytes, "bytes"};
// Sequence items and compressed fragments: DCMTK makes an object of each.
inline constexpr ReadLimit kItemLimit{"items and fragments", kLimitBytes / 512, "items"};
// The pixel data of every frame of a file, decoded (the DICOM decoders
// decode a file's frames at once).
inline constexpr ReadLimit kDecodedLimit{"decoded pixel data", kLimitBytes, "bytes"};
// One frame as stored, decoded.
inline constexpr ReadLimit kFrameBytesLimit{"bytes in one frame", kLimitBytes / 2, "bytes"};
// One frame's samples: each is held as a 32-bit word while it is converted.
inline constexpr ReadLimit kFrameSamplesLimit{"samples in one frame", kLimitBytes / 4, "samples"};
// Frames are numbered in 32 bits, as the tools and the viewer count them.
inline constexpr ReadLimit kFrameCountLimit{"number of frames", 2147483647, "frames"};

// "refused, over the limit on <name>: <amount> <unit>, at most <most>"; more
// says that amount is where counting stopped.
std::string OverLimit(const ReadLimit& limit, std::uint64_t amount, bool more = false);

}  // namespace zyp_display
