/*
 * Numbers the requests made through the global operator new, fails the chosen one and keeps count
 * of the blocks still out. Every form of new ends in Allocate; the throwing forms pass through
 * AllocateOrThrow, which turns its null into std::bad_alloc. Every form of delete ends in Free or
 * FreeAligned, which must undo the layout Allocate chose for that alignment. Memory comes from
 * malloc, so the replacement never calls itself. The counters are atomics shared by all threads,
 * and FailAllocation restarts the numbering but leaves the live count alone.
 */
#include "support/failing_allocator.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Constant-initialized, so these are ready even when another static initializer allocates first.
std::atomic<std::int64_t> asked{0};
std::atomic<std::int64_t> failAt{0};
std::atomic<std::int64_t> live{0};
std::atomic<bool> throwingOnly{false};

// Null when this allocation is the one to fail or memory is out.
void* Allocate(std::size_t size, std::size_t alignment, bool throwing)
{
    // With ThrowingOnly, nothrow requests get no number: for k = 2 and the order throwing,
    // nothrow, throwing, the third request fails.
    if (throwing || !throwingOnly.load()) {
        // fetch_add returns the old value, so numbering starts at 1 and a failAt of 0 matches
        // nothing. Once the count has passed k, later requests succeed again.
        const std::int64_t n = asked.fetch_add(1) + 1;
        if (failAt.load() == n) return nullptr;
    }
    // new must return a non-null pointer for size 0, while malloc(0) may return null, which would
    // look like a failure.
    if (size == 0) size = 1;
    void* p = nullptr;
    if (alignment <= alignof(std::max_align_t)) {
        p = std::malloc(size);
    } else {
        // Not aligned_alloc, which the Windows C runtime lacks: the address malloc
        // gave is kept just below the aligned one.
        void* raw = std::malloc(size + alignment + sizeof(void*));
        if (raw != nullptr) {
            // With 8-byte pointers, alignment 32 and raw at 0x1010, first is 0x1018 and p becomes
            // 0x1020; raw is then stored at 0x1018.
            const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*);
            p = reinterpret_cast<void*>((first + alignment - 1) / alignment * alignment);
            std::memcpy(static_cast<char*>(p) - sizeof(void*), &raw, sizeof(void*));
        }
    }
    if (p != nullptr) live.fetch_add(1);
    return p;
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment)
{
    void* p = Allocate(size, alignment, true);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void Free(void* p)
{
    // Deleting null is allowed and must not lower the live count.
    if (p == nullptr) return;
    live.fetch_sub(1);
    std::free(p);
}

void FreeAligned(void* p, std::align_val_t alignment)
{
    // Must stay the same test as in Allocate: up to this alignment p is malloc's own pointer and
    // no address is stored below it.
    if (static_cast<std::size_t>(alignment) <= alignof(std::max_align_t)) return Free(p);
    if (p == nullptr) return;
    void* raw = nullptr;
    std::memcpy(&raw, static_cast<char*>(p) - sizeof(void*), sizeof(void*));
    live.fetch_sub(1);
    std::free(raw);
}

constexpr std::size_t kPlain = alignof(std::max_align_t);

}  // namespace

namespace failing_allocator {

void FailAllocation(std::int64_t k, Forms forms)
{
    // Three separate stores, so the numbering is exact only if no other thread allocates during
    // this call.
    throwingOnly.store(forms == Forms::ThrowingOnly);
    failAt.store(k);
    asked.store(0);
}

std::int64_t Allocations() { return asked.load(); }

std::int64_t LiveBlocks() { return live.load(); }

}  // namespace failing_allocator

void* operator new(std::size_t size) { return AllocateOrThrow(size, kPlain); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size, kPlain); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, kPlain, false); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, kPlain, false); }
void* operator new(std::size_t size, std::align_val_t a) { return AllocateOrThrow(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a)
{
    return AllocateOrThrow(size, static_cast<std::size_t>(a));
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return Allocate(size, static_cast<std::size_t>(a), false);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return Allocate(size, static_cast<std::size_t>(a), false);
}

void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t a) noexcept { FreeAligned(p, a); }
void operator delete[](void* p, std::align_val_t a) noexcept { FreeAligned(p, a); }
void operator delete(void* p, std::size_t, std::align_val_t a) noexcept { FreeAligned(p, a); }
void operator delete[](void* p, std::size_t, std::align_val_t a) noexcept { FreeAligned(p, a); }
// The nothrow deletes run when a constructor throws inside a nothrow new expression.
void operator delete(void* p, std::align_val_t a, const std::nothrow_t&) noexcept { FreeAligned(p, a); }
void operator delete[](void* p, std::align_val_t a, const std::nothrow_t&) noexcept { FreeAligned(p, a); }
