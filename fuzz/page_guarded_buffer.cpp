/*
 * Maps whole pages for a buffer, closes off the page behind them and places the buffer so that its
 * end meets that page. The space left in front is filled with one known byte, which CanaryIntact
 * later compares. Failed system calls abort the process, so a constructed buffer is always usable.
 */
#include "page_guarded_buffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace zyp_fuzz {

namespace {

constexpr unsigned char kCanaryByte = 0xC5;
// At least this much canary in front of every buffer.
constexpr std::size_t kMinimumCanary = 64;

[[noreturn]] void HarnessFailure(const char* what)
{
    std::fprintf(stderr, "fuzz harness: %s\n", what);
    std::abort();
}

}  // namespace

PageGuardedBuffer::PageGuardedBuffer(std::size_t size) : used(size)
{
    pageBytes = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Rounds size plus canary up to whole pages. With 4096-byte pages, 100 bytes take one page and
    // start at offset 3996, while 4096 bytes take two, since the canary no longer fits in one.
    accessibleBytes = (size + kMinimumCanary + pageBytes - 1) / pageBytes * pageBytes;
    void* p = mmap(nullptr, accessibleBytes + pageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) HarnessFailure("mmap failed");
    mapping = static_cast<unsigned char*>(p);
    if (mprotect(mapping + accessibleBytes, pageBytes, PROT_NONE) != 0) HarnessFailure("mprotect failed");
    start = mapping + accessibleBytes - size;
    std::memset(mapping, kCanaryByte, accessibleBytes - size);
}

PageGuardedBuffer::~PageGuardedBuffer() { munmap(mapping, accessibleBytes + pageBytes); }

void PageGuardedBuffer::MakeReadOnly()
{
    // The guard page is left out, as making it readable would let reads past the end succeed.
    if (mprotect(mapping, accessibleBytes, PROT_READ) != 0) HarnessFailure("mprotect failed");
}

bool PageGuardedBuffer::CanaryIntact() const
{
    for (const unsigned char* p = mapping; p < start; ++p)
        if (*p != kCanaryByte) return false;
    return true;
}

}  // namespace zyp_fuzz
