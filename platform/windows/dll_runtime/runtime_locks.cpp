// The few POSIX thread calls that the C++ runtime itself makes inside the DLL:
// the lock of its emergency exception pool and, on 32-bit x86, the lock and
// one-time set-up of the registry of unwind tables that every load of the DLL
// enters. Defined here on slim reader/writer locks kept in the caller's own
// variable, so the compiler's thread library is not linked into the DLL at all:
// its thread record takes a TLS slot and heap memory that no unload gives back.
//
// Nothing here allocates or keeps per-thread state, so nothing outlives an
// unload. Mutex semantics are those the runtime asks for: plain and
// error-checking mutexes are one exclusive lock; recursive ones (a static
// initialiser only) take one of a few recursive locks kept in the DLL's image.
#include <pthread.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>

namespace {

static_assert(sizeof(pthread_mutex_t) == sizeof(SRWLOCK), "a mutex variable holds the lock itself");

struct RecursiveLock {
    SRWLOCK lock;
    volatile LONG owner;  // thread id, 0 when not held
    unsigned depth;
    volatile LONG used;
};
constexpr int kRecursiveLocks = 8;
// A recursive mutex variable holds the address of its entry here; a plain one
// holds its slim lock's state, which never equals such an address (the lock's
// own bits are small counts and flags, or point into a waiting thread's stack).
RecursiveLock recursiveLocks[kRecursiveLocks];

RecursiveLock* TableEntry(std::intptr_t value)
{
    for (RecursiveLock& entry : recursiveLocks) {
        if (reinterpret_cast<std::intptr_t>(&entry) == value) return &entry;
    }
    return nullptr;
}

bool IsStaticInitializer(pthread_mutex_t value)
{
    return value == PTHREAD_MUTEX_INITIALIZER || value == PTHREAD_ERRORCHECK_MUTEX_INITIALIZER;
}

SRWLOCK* PlainLock(pthread_mutex_t* m) { return reinterpret_cast<SRWLOCK*>(m); }

// The recursive lock the variable names, taken from the table on first use of a
// static initialiser; null when none is left.
RecursiveLock* Recursive(pthread_mutex_t* m)
{
    std::intptr_t value = *reinterpret_cast<volatile std::intptr_t*>(m);
    if (value == PTHREAD_RECURSIVE_MUTEX_INITIALIZER) {
        for (RecursiveLock& candidate : recursiveLocks) {
            if (InterlockedCompareExchange(&candidate.used, 1, 0) != 0) continue;
            const auto seen = reinterpret_cast<std::intptr_t>(InterlockedCompareExchangePointer(
                reinterpret_cast<PVOID volatile*>(m), &candidate,
                reinterpret_cast<PVOID>(PTHREAD_RECURSIVE_MUTEX_INITIALIZER)));
            if (seen == PTHREAD_RECURSIVE_MUTEX_INITIALIZER) return &candidate;
            InterlockedExchange(&candidate.used, 0);  // another thread was first
            value = seen;
            break;
        }
        if (value == PTHREAD_RECURSIVE_MUTEX_INITIALIZER) return nullptr;
    }
    return TableEntry(value);
}

bool NamesRecursive(pthread_mutex_t* m)
{
    const std::intptr_t value = *reinterpret_cast<volatile std::intptr_t*>(m);
    return value == PTHREAD_RECURSIVE_MUTEX_INITIALIZER || TableEntry(value) != nullptr;
}

void ResolveStaticInitializer(pthread_mutex_t* m)
{
    const pthread_mutex_t value = *reinterpret_cast<volatile pthread_mutex_t*>(m);
    if (IsStaticInitializer(value)) {
        // An unlocked slim lock is all zero bits. Losing this race is fine: someone else did it.
        InterlockedCompareExchangePointer(reinterpret_cast<PVOID volatile*>(m), nullptr,
                                          reinterpret_cast<PVOID>(value));
    }
}

LONG ThisThread() { return static_cast<LONG>(GetCurrentThreadId()); }

// Takes (wait) or tries to take the recursive lock m names, once more if this thread holds it.
int LockRecursive(pthread_mutex_t* m, bool wait)
{
    RecursiveLock* r = Recursive(m);
    if (r == nullptr) return EAGAIN;
    if (r->owner != ThisThread()) {
        if (wait) {
            AcquireSRWLockExclusive(&r->lock);
        } else if (!TryAcquireSRWLockExclusive(&r->lock)) {
            return EBUSY;
        }
        InterlockedExchange(&r->owner, ThisThread());
    }
    ++r->depth;
    return 0;
}

}  // namespace

extern "C" {

int __wrap_pthread_mutex_init(pthread_mutex_t* m, const pthread_mutexattr_t* a)
{
    // Attributes would need the thread library's own attribute calls; the runtime passes none.
    if (a != nullptr && *a != 0) return ENOTSUP;
    *m = 0;
    return 0;
}

int __wrap_pthread_mutex_destroy(pthread_mutex_t* m)
{
    if (NamesRecursive(m)) {
        if (RecursiveLock* r = Recursive(m)) {
            if (r->owner != 0) return EBUSY;
            InterlockedExchange(&r->used, 0);
        }
    }
    *m = PTHREAD_MUTEX_INITIALIZER;
    return 0;
}

int __wrap_pthread_mutex_lock(pthread_mutex_t* m)
{
    if (NamesRecursive(m)) return LockRecursive(m, true);
    ResolveStaticInitializer(m);
    AcquireSRWLockExclusive(PlainLock(m));
    return 0;
}

int __wrap_pthread_mutex_trylock(pthread_mutex_t* m)
{
    if (NamesRecursive(m)) return LockRecursive(m, false);
    ResolveStaticInitializer(m);
    return TryAcquireSRWLockExclusive(PlainLock(m)) ? 0 : EBUSY;
}

int __wrap_pthread_mutex_unlock(pthread_mutex_t* m)
{
    if (NamesRecursive(m)) {
        RecursiveLock* r = Recursive(m);
        if (r == nullptr || r->owner != ThisThread()) return EPERM;
        if (--r->depth == 0) {
            InterlockedExchange(&r->owner, 0);
            ReleaseSRWLockExclusive(&r->lock);
        }
        return 0;
    }
    ReleaseSRWLockExclusive(PlainLock(m));
    return 0;
}

// 0: not run (PTHREAD_ONCE_INIT), 1: running, 2: done.
int __wrap_pthread_once(pthread_once_t* once, void (*function)(void))
{
    auto* state = reinterpret_cast<volatile LONG*>(once);
    if (InterlockedCompareExchange(state, 0, 0) == 2) return 0;
    if (InterlockedCompareExchange(state, 1, 0) == 0) {
        function();
        InterlockedExchange(state, 2);
        return 0;
    }
    while (InterlockedCompareExchange(state, 0, 0) != 2) SwitchToThread();
    return 0;
}

}  // extern "C"
