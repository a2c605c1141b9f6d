// Failures of the tool: a message for the user and the exit status it maps to.
#pragma once

#include <stdexcept>
#include <string>

namespace zyp_display {

enum class ExitCode : int {
    Success = 0,
    Usage = 2,           // bad command line
    BadInput = 3,        // missing, unreadable, malformed or unsupported image
    LibraryUnavailable = 4,
    OperationRefused = 5,
    OutputFailed = 6,
};

class ToolError : public std::runtime_error {
public:
    ToolError(ExitCode code, const std::string& message) : std::runtime_error(message), code_(code) {}
    ExitCode code() const { return code_; }

private:
    ExitCode code_;
};

}  // namespace zyp_display
