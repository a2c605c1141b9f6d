// A replacement for the global operator new of this test program that counts
// what is live and can be told to fail one throwing allocation.
#pragma once

#include <cstdint>

namespace counting_allocator {

// The k-th throwing allocation from now on (k >= 1) throws std::bad_alloc; 0 disarms.
void FailAt(std::int64_t k);
// Throwing allocations since the last FailAt (made or refused).
std::int64_t ThrowingAllocations();
// Blocks allocated and not yet freed, by every form of new.
std::int64_t LiveBlocks();

}  // namespace counting_allocator
