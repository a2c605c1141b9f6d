#include "files/file_names.h"

#include <windows.h>

#include <climits>

namespace zyp_display {

std::optional<std::string> Utf8FromWide(std::wstring_view wide)
{
    if (wide.empty()) {
        return std::string();
    }
    if (wide.size() > INT_MAX) {
        return std::nullopt;
    }
    const int length = static_cast<int>(wide.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, text.data(), size, nullptr, nullptr);
    return text;
}

std::wstring WideFromUtf8(std::string_view utf8)
{
    if (utf8.empty() || utf8.size() > INT_MAX) {
        return std::wstring();
    }
    const int length = static_cast<int>(utf8.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    if (size <= 0) {
        return std::wstring();
    }
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), size);
    return wide;
}

// Through the system's own conversion rather than the path's, which throws
// on a name that is no valid UTF-8 or UTF-16; such a name gets U+FFFD here
// and is reported as a file that cannot be opened.
std::filesystem::path FilePath(const std::string& utf8)
{
    return std::filesystem::path(WideFromUtf8(utf8));
}

std::string Utf8Name(const std::filesystem::path& path)
{
    return Utf8FromWide(path.native()).value_or(std::string());
}

}  // namespace zyp_display
