/*
 * Turns command-line text into checked values. Whatever does not parse ends in Usage, which throws
 * a ToolError with the usage exit code, so callers need no error return to test.
 */
#include "command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "tool_error.h"

namespace zyp_display {

[[noreturn]] void Usage(const std::string& message)
{
    throw ToolError(ExitCode::Usage, message + " (see --help)");
}

double ParseDouble(const std::string& text, const std::string& option)
{
    // strtod sets errno on overflow but does not clear it; a stale ERANGE would reject a good
    // number.
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Comparing end with the full size refuses "1.5x"; isfinite refuses "inf" and "nan", which
    // strtod accepts.
    if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value)) {
        Usage(option + ": \"" + text + "\" is not a number");
    }
    return value;
}

long ParseInteger(const std::string& text, const std::string& option, long low, long high)
{
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE) {
        Usage(option + ": \"" + text + "\" is not a whole number");
    }
    if (value < low || value > high) {
        Usage(option + ": " + text + " is outside " + std::to_string(low) + ".." + std::to_string(high));
    }
    return value;
}

// Keeps empty pieces: "a,,b" split at ',' gives "a", "", "b", and empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == separator) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// Leaves *at on the value; the returned reference points into arguments.
const std::string& OptionValue(const std::vector<std::string>& arguments, std::size_t* at)
{
    if (*at + 1 >= arguments.size()) {
        Usage(arguments[*at] + " needs a value");
    }
    return arguments[++*at];
}

void TakeInputs(const std::string& argument, std::vector<std::string>* inputs)
{
    // A lone "-" passes as an input, while "-5" counts as an option.
    if (!argument.empty() && argument[0] == '-' && argument != "-") {
        Usage("unknown option " + argument);
    }
    if (argument.empty()) {
        Usage("empty input file name");
    }
    inputs->push_back(argument);
}

}  // namespace zyp_display
