// A buffer whose last byte ends a page that is followed by an inaccessible
// page, with a canary zone in front of it: an access past the end faults at
// once, and a write before the start shows as a changed canary.
#pragma once

#include <cstddef>

namespace zyp_fuzz {

class PageGuardedBuffer {
public:
    // size may be 0: data() then points straight at the inaccessible page.
    explicit PageGuardedBuffer(std::size_t size);
    ~PageGuardedBuffer();
    PageGuardedBuffer(const PageGuardedBuffer&) = delete;
    PageGuardedBuffer& operator=(const PageGuardedBuffer&) = delete;

    unsigned char* data() { return start; }
    std::size_t size() const { return used; }

    // From now on a write anywhere in the buffer or its canary faults.
    void MakeReadOnly();
    bool CanaryIntact() const;

private:
    unsigned char* mapping = nullptr;
    std::size_t accessibleBytes = 0;
    std::size_t pageBytes = 0;
    unsigned char* start = nullptr;
    std::size_t used = 0;
};

}  // namespace zyp_fuzz
