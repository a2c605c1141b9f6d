// JPEG 2000 frames (a raw codestream, or one inside a JP2 file) decoded
// through OpenJPEG, which also undoes a multiple component transform.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zyp_display {

struct Jpeg2000Frame {
    std::int32_t width = 0;
    std::int32_t height = 0;
    int components = 0;
    int precision = 0;      // bits per sample, the same for every component
    bool isSigned = false;  // as the codestream says
    // Samples interleaved by pixel, top row first, each as the low
    // `precision` bits of its two's complement pattern.
    std::vector<std::uint32_t> words;
};

// Throws ToolError (BadInput) "path: JPEG 2000 ..." when the bytes cannot be
// decoded or do not hold width x height pixels of `components` components.
Jpeg2000Frame DecodeJpeg2000(const std::vector<unsigned char>& bytes, std::int32_t width, std::int32_t height,
                             int components, const std::string& path);

}  // namespace zyp_display
