/*
 * Replaces the global new and delete so that tests can count live blocks and make one chosen
 * allocation fail. The throwing forms go through AllocateOrThrow, which numbers the request and
 * may refuse it, and then through Allocate; the nothrow forms go to Allocate directly. The
 * counters are atomic because several threads may allocate at once.
 */
#include "counting_allocator.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::atomic<std::int64_t> live{0};
std::atomic<std::int64_t> throwingSeen{0};
std::atomic<std::int64_t> failAt{0};

// Over-aligned blocks keep the address malloc gave just below the aligned one,
// which needs nothing from the C library beyond malloc and free.
void* Allocate(std::size_t size, std::size_t alignment)
{
    // new must give a non-null pointer for size 0, whereas malloc(0) may return null, which would
    // read as exhausted memory.
    if (size == 0) size = 1;
    void* p = nullptr;
    if (alignment <= alignof(std::max_align_t)) {
        p = std::malloc(size);
    } else {
        void* raw = std::malloc(size + alignment + sizeof(void*));
        if (raw != nullptr) {
            // With 8-byte pointers, alignment 64 and raw at 1040, first is 1048 and aligned is
            // 1088, so raw is stored at 1080. The extra alignment + sizeof(void*) bytes make room
            // for this shift.
            const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*);
            const std::uintptr_t aligned = (first + alignment - 1) / alignment * alignment;
            p = reinterpret_cast<void*>(aligned);
            std::memcpy(static_cast<char*>(p) - sizeof(void*), &raw, sizeof(void*));
        }
    }
    if (p != nullptr) live.fetch_add(1);
    return p;
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment)
{
    // fetch_add returns the old value, so the + 1 numbers requests from 1, which leaves 0 free to
    // mean disarmed. The equality test refuses request k alone, and later ones pass.
    const std::int64_t n = throwingSeen.fetch_add(1) + 1;
    const std::int64_t k = failAt.load();
    if (k != 0 && n == k) throw std::bad_alloc();
    void* p = Allocate(size, alignment);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void Free(void* p)
{
    if (p == nullptr) return;
    live.fetch_sub(1);
    std::free(p);
}

void FreeAligned(void* p, std::size_t alignment)
{
    // Must stay the same test as in Allocate: only blocks from its over-aligned branch have the
    // raw address stored in front of them.
    if (alignment <= alignof(std::max_align_t)) return Free(p);
    if (p == nullptr) return;
    void* raw = nullptr;
    std::memcpy(&raw, static_cast<char*>(p) - sizeof(void*), sizeof(void*));
    live.fetch_sub(1);
    std::free(raw);
}

}  // namespace

namespace counting_allocator {

void FailAt(std::int64_t k)
{
    // The count restarts before the new k is set, so that k is not compared with the old
    // numbering.
    throwingSeen.store(0);
    failAt.store(k);
}

std::int64_t ThrowingAllocations() { return throwingSeen.load(); }

std::int64_t LiveBlocks() { return live.load(); }

}  // namespace counting_allocator

constexpr std::size_t kPlain = alignof(std::max_align_t);

void* operator new(std::size_t size) { return AllocateOrThrow(size, kPlain); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size, kPlain); }
void* operator new(std::size_t size, std::align_val_t a) { return AllocateOrThrow(size, std::size_t(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateOrThrow(size, std::size_t(a)); }
// The nothrow forms report failure by null and are not numbered, so they never use up the armed
// failure, yet their blocks count as live.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, kPlain); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, kPlain); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return Allocate(size, std::size_t(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return Allocate(size, std::size_t(a));
}

void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t a) noexcept { FreeAligned(p, std::size_t(a)); }
void operator delete[](void* p, std::align_val_t a) noexcept { FreeAligned(p, std::size_t(a)); }
void operator delete(void* p, std::size_t, std::align_val_t a) noexcept { FreeAligned(p, std::size_t(a)); }
void operator delete[](void* p, std::size_t, std::align_val_t a) noexcept { FreeAligned(p, std::size_t(a)); }
// The language calls the nothrow forms of delete when a constructor throws after a nothrow new.
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t a, const std::nothrow_t&) noexcept { FreeAligned(p, std::size_t(a)); }
void operator delete[](void* p, std::align_val_t a, const std::nothrow_t&) noexcept { FreeAligned(p, std::size_t(a)); }
