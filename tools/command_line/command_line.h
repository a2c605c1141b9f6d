// Command-line pieces the host programs share; each throws ToolError (Usage)
// with a message naming the option.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zyp_display {

[[noreturn]] void Usage(const std::string& message);
double ParseDouble(const std::string& text, const std::string& option);
long ParseInteger(const std::string& text, const std::string& option, long low, long high);
// The value after the option at arguments[*at]; moves *at onto it.
const std::string& OptionValue(const std::vector<std::string>& arguments, std::size_t* at);
// An argument that is no option of the program: one of its inputs (files,
// folders, DICOMDIRs).
void TakeInputs(const std::string& argument, std::vector<std::string>* inputs);
std::vector<std::string> Split(const std::string& text, char separator);

}  // namespace zyp_display
