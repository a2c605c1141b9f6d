// Checks for the programs that prove the Windows build without a test framework:
// a failed check is counted and reported on stderr, one whole line at a time
// (several threads may report at once).
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace zyp_test {

inline std::atomic<int> failures{0};

inline void Expect(bool ok, const char* format, ...)
{
    if (ok) return;
    ++failures;
    char line[1024];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "FAIL: %s\n", line);
}

}  // namespace zyp_test
