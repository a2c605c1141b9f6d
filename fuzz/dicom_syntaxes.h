// The transfer syntaxes each DICOM reader target puts into the meta
// information of the file it builds; the input's first byte picks one. Shared
// by the targets and the seed writer, which must agree on the index.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace zyp_fuzz {

inline constexpr std::string_view kNativeSyntaxes[] = {
    "1.2.840.10008.1.2",    // implicit VR little endian
    "1.2.840.10008.1.2.1",  // explicit VR little endian
    "1.2.840.10008.1.2.2",  // explicit VR big endian
};
inline constexpr std::string_view kRleSyntaxes[] = {"1.2.840.10008.1.2.5"};
inline constexpr std::string_view kJpegSyntaxes[] = {
    "1.2.840.10008.1.2.4.50", "1.2.840.10008.1.2.4.51", "1.2.840.10008.1.2.4.57",
    "1.2.840.10008.1.2.4.70", "1.2.840.10008.1.2.4.80", "1.2.840.10008.1.2.4.81",
};
inline constexpr std::string_view kJpeg2000Syntaxes[] = {
    "1.2.840.10008.1.2.4.90", "1.2.840.10008.1.2.4.91", "1.2.840.10008.1.2.4.92", "1.2.840.10008.1.2.4.93",
};
// The data set is written explicit VR little endian; the target deflates it.
inline constexpr std::string_view kDeflateSyntaxes[] = {"1.2.840.10008.1.2.1.99"};

// Index of syntax in syntaxes, or -1.
inline int SyntaxIndex(std::span<const std::string_view> syntaxes, std::string_view syntax)
{
    for (std::size_t i = 0; i < syntaxes.size(); ++i) {
        if (syntaxes[i] == syntax) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace zyp_fuzz
