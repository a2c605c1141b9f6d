// The command line of zyp-view.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zyp_view {

struct ViewerOptions {
    bool help = false;
    bool version = false;
    // Files, folders (searched recursively) and DICOMDIRs; none: the built-in phantom.
    std::vector<std::string> inputs;
    std::string library;  // empty: the registered library
    int frame = 0;        // 1-based; 0: not given
    std::int32_t width = 0, height = 0;  // image area; 0: from the image
    bool report = false;  // a line on stdout for every picture drawn
    std::uint64_t cacheBytes = std::uint64_t{512} << 20;  // decoded slices kept (--cache-size, MiB)
};

// Throws zyp_display::ToolError (Usage) naming the bad option.
ViewerOptions ParseViewerOptions(const std::vector<std::string>& arguments);

std::string ViewerHelpText();

}  // namespace zyp_view
