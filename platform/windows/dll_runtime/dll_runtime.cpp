// What the statically linked C++ runtime would leave behind at each unload of
// the DLL, kept or given back by the DLL itself.
//
// The runtime's per-thread exception state (the caught-exception stack and
// the uncaught count, laid out as the C++ ABI defines __cxa_eh_globals), kept
// by the DLL itself. The runtime's own definition holds it in emulated TLS,
// whose TLS slot and per-thread blocks no unload gives back; with these two
// functions defined here, that part of the runtime is not linked in at all.
//
// A thread's block is found by its thread id, so no TLS slot is needed. A block
// is claimed on a thread's first exception, handed back when the thread ends
// (no exception is in flight then, so it is empty), reused by later threads,
// and the allocated ones are freed at unload.
#include "platform/windows/dll_runtime/dll_runtime.h"

#include <windows.h>

#include <exception>

namespace {

struct ExceptionGlobals {
    void* caughtExceptions;
    unsigned int uncaughtExceptions;
};

struct Block {
    ExceptionGlobals globals;
    volatile LONG owner;  // the owning thread's id; 0 when free (no thread has id 0)
    Block* next;          // allocated blocks, newest first; unlinked only at unload
};

// Threads that raise exceptions at the same time rarely number more than this;
// their blocks need no allocation at all.
constexpr int kStaticBlocks = 64;
Block staticBlocks[kStaticBlocks];
Block* volatile allocatedBlocks = nullptr;

LONG ThisThread() { return static_cast<LONG>(GetCurrentThreadId()); }

// The block this thread owns, or null.
Block* Owned(LONG thread)
{
    for (Block& block : staticBlocks) {
        if (block.owner == thread) return &block;
    }
    for (Block* block = allocatedBlocks; block != nullptr; block = block->next) {
        if (block->owner == thread) return block;
    }
    return nullptr;
}

Block* Claim(LONG thread)
{
    for (Block& block : staticBlocks) {
        if (InterlockedCompareExchange(&block.owner, thread, 0) == 0) return &block;
    }
    for (Block* block = allocatedBlocks; block != nullptr; block = block->next) {
        if (InterlockedCompareExchange(&block->owner, thread, 0) == 0) return block;
    }
    auto* block = static_cast<Block*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(Block)));
    // Exception handling that cannot keep its own state has no way to go on.
    if (block == nullptr) std::terminate();
    block->owner = thread;
    Block* head = allocatedBlocks;
    for (;;) {
        block->next = head;
        Block* seen = static_cast<Block*>(InterlockedCompareExchangePointer(
            reinterpret_cast<PVOID volatile*>(&allocatedBlocks), block, head));
        if (seen == head) return block;
        head = seen;
    }
}

}  // namespace

extern "C" ExceptionGlobals* __cxa_get_globals_fast() noexcept
{
    const LONG thread = ThisThread();
    Block* block = Owned(thread);
    if (block == nullptr) block = Claim(thread);
    return &block->globals;
}

extern "C" ExceptionGlobals* __cxa_get_globals() noexcept { return __cxa_get_globals_fast(); }

namespace __gnu_cxx {
// The C++ runtime's own release of its emergency exception pool: an arena of
// about 70 KiB that the runtime takes from the heap when the DLL starts.
void __freeres() noexcept;
}  // namespace __gnu_cxx

namespace ZYP_image::dll_runtime {

void OnThreadDetach()
{
    if (Block* block = Owned(ThisThread())) {
        block->globals = ExceptionGlobals{};
        InterlockedExchange(&block->owner, 0);
    }
}

std::size_t AllocatedExceptionStateBlocks()
{
    std::size_t count = 0;
    for (Block* block = allocatedBlocks; block != nullptr; block = block->next) ++count;
    return count;
}

void OnUnload()
{
    for (Block* block = allocatedBlocks; block != nullptr;) {
        Block* next = block->next;
        HeapFree(GetProcessHeap(), 0, block);
        block = next;
    }
    allocatedBlocks = nullptr;
    __gnu_cxx::__freeres();
}

}  // namespace ZYP_image::dll_runtime
