// The command line of zyp-display.
#pragma once

#include <string>
#include <vector>

#include "pipeline/display_pipeline.h"
#include "pipeline/view_annotations.h"

namespace zyp_display {

struct Options {
    bool help = false;
    bool version = false;
    // Files, folders (searched recursively) and DICOMDIRs; none: the built-in phantom.
    std::vector<std::string> inputs;
    std::string output;
    std::string library;  // empty: look the class up in the registry
    int frame = 0;        // 1-based; 0: not given
    int series = 0;       // 1-based place in the series list; 0: not given
    int slice = 0;        // 1-based slice of that series; 0: not given
    bool sheet = false;
    PipelineSettings pipeline;
    AnnotationSettings annotations;  // drawn over the picture
};

// Throws ToolError (Usage) with a message naming the bad option.
Options ParseOptions(const std::vector<std::string>& arguments);

const char* HelpText();

}  // namespace zyp_display
