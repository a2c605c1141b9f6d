// The command line of zyp-display.
#pragma once

#include <string>
#include <vector>

#include "display_pipeline.h"

namespace zyp_display {

struct Options {
    bool help = false;
    bool version = false;
    std::string input;    // empty: the built-in phantom
    std::string output;
    std::string library;  // empty: look the class up in the registry
    int frame = 0;        // 1-based; 0: not given
    bool sheet = false;
    PipelineSettings pipeline;
};

// Throws ToolError (Usage) with a message naming the bad option.
Options ParseOptions(const std::vector<std::string>& arguments);

const char* HelpText();

// Command-line pieces shared with the viewer; they throw ToolError (Usage)
// naming the option.
long ParseInteger(const std::string& text, const std::string& option, long low, long high);
// The value after the option at arguments[*at]; moves *at onto it.
const std::string& OptionValue(const std::vector<std::string>& arguments, std::size_t* at);
// An argument that is no option of the program: the one input file.
void TakeInput(const std::string& argument, std::string* input);
std::vector<std::string> Split(const std::string& text, char separator);

}  // namespace zyp_display
