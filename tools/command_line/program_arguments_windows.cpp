#include "program_arguments.h"

#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <optional>
#include <utility>

#include "files/file_names.h"
#include "tool_error.h"

namespace zyp_display {

// argv holds the arguments in the ANSI code page, with '?' for every other
// character; the wide command line has them all.
std::vector<std::string> ProgramArguments(int /*argc*/, char** /*argv*/)
{
    int count = 0;
    const std::unique_ptr<LPWSTR, decltype(&LocalFree)> wide(CommandLineToArgvW(GetCommandLineW(), &count),
                                                             &LocalFree);
    if (!wide) {
        throw ToolError(ExitCode::Usage, "cannot read the command line, Windows error " +
                                             std::to_string(GetLastError()));
    }
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) {
        std::optional<std::string> argument = Utf8FromWide(wide.get()[i]);
        if (!argument) {
            throw ToolError(ExitCode::Usage, "an argument is not valid UTF-16");
        }
        arguments.push_back(std::move(*argument));
    }
    return arguments;
}

}  // namespace zyp_display
