// A replacement for every form of the global operator new of a test program
// that counts what is live and can fail one allocation on demand: a nothrow
// form then returns null, a throwing form throws std::bad_alloc. Link
// failing_allocator.cpp into that one program only.
#pragma once

#include <cstdint>

namespace failing_allocator {

// Which allocations FailAllocation counts and may fail.
enum class Forms { All, ThrowingOnly };

// The k-th counted allocation from now on (k >= 1) fails; 0 lets every one
// succeed. Either way the count starts again from 0.
void FailAllocation(std::int64_t k, Forms forms = Forms::All);
// Counted allocations since the last FailAllocation, failed or not.
std::int64_t Allocations();
// Blocks allocated and not yet freed, by every form of new.
std::int64_t LiveBlocks();

}  // namespace failing_allocator
