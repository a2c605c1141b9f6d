// A replacement for every form of the global operator new of this test
// program that can fail one allocation on demand: a nothrow form then returns
// null, a throwing form throws std::bad_alloc.
#pragma once

#include <cstdint>

namespace failing_allocator {

// The k-th allocation from now on (k >= 1) fails; 0 lets every one succeed.
// Either way the count of allocations starts again from 0.
void FailAllocation(std::int64_t k);
// Allocations asked for since the last FailAllocation, failed or not.
std::int64_t Allocations();
// Blocks allocated and not yet freed.
std::int64_t LiveBlocks();

}  // namespace failing_allocator
