#include "program_arguments.h"

#include <windows.h>

#include <shellapi.h>

#include <memory>

#include "tool_error.h"

namespace zyp_display {
namespace {

std::string Utf8(const wchar_t* wide)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        throw ToolError(ExitCode::Usage, "an argument is not valid UTF-16");
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
    text.pop_back();  // the terminator
    return text;
}

}  // namespace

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
        arguments.push_back(Utf8(wide.get()[i]));
    }
    return arguments;
}

}  // namespace zyp_display
