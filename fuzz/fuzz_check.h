// The check that ends a fuzz run as a finding, shared by every target.
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                  \
    do {                                                                       \
        if (!(condition)) ::zyp_fuzz::Finding(__FILE__, __LINE__, #condition); \
    } while (false)

namespace zyp_fuzz {

[[noreturn]] inline void Finding(const char* file, int line, const char* condition)
{
    std::fprintf(stderr, "finding at %s:%d: %s\n", file, line, condition);
    std::abort();
}

}  // namespace zyp_fuzz
