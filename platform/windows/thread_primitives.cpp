/*
 * Maps the pool's locks, conditions and threads onto Win32 slim locks, condition variables and
 * thread handles. StartThread allocates a record that Trampoline reads on the new thread, and
 * JoinThread must be given that record once, since it frees it.
 */
#include "platform/thread_primitives.h"

#include <windows.h>

#include <new>

namespace ZYP_image::threads {

struct Mutex {
    SRWLOCK native;
};
struct Condition {
    CONDITION_VARIABLE native;
};
struct Thread {
    HANDLE native;
    void (*entry)(void*);
    void* context;
};

namespace {

// Constant initialisers: no constructor runs at load.
Mutex poolMutex = {SRWLOCK_INIT};
Condition poolWork = {CONDITION_VARIABLE_INIT};
Condition poolDone = {CONDITION_VARIABLE_INIT};

DWORD WINAPI Trampoline(LPVOID argument)
{
    Thread* thread = static_cast<Thread*>(argument);
    thread->entry(thread->context);
    return 0;
}

}  // namespace

Mutex* PoolMutex() { return &poolMutex; }
Condition* PoolWorkCondition() { return &poolWork; }
Condition* PoolDoneCondition() { return &poolDone; }

void Lock(Mutex* mutex) { AcquireSRWLockExclusive(&mutex->native); }
void Unlock(Mutex* mutex) { ReleaseSRWLockExclusive(&mutex->native); }
// The caller holds the mutex exclusively; it is released during the sleep and held again on
// return. Wake-ups can be spurious, so callers test their condition in a loop.
void Wait(Condition* condition, Mutex* mutex) { SleepConditionVariableSRW(&condition->native, &mutex->native, INFINITE, 0); }
void WakeAll(Condition* condition) { WakeAllConditionVariable(&condition->native); }
void WakeOne(Condition* condition) { WakeConditionVariable(&condition->native); }

Thread* StartThread(void (*entry)(void*), void* context)
{
    Thread* thread = new (std::nothrow) Thread{};
    if (thread == nullptr) return nullptr;
    thread->entry = entry;
    thread->context = context;
    // Entry and context are set first, because the new thread may read them before CreateThread
    // returns. For the same reason Trampoline must not read native.
    thread->native = CreateThread(nullptr, 0, Trampoline, thread, 0, nullptr);
    if (thread->native == nullptr) {
        delete thread;
        return nullptr;
    }
    return thread;
}

void JoinThread(Thread* thread)
{
    // The wait comes before the delete because Trampoline reads the record on the ending thread.
    WaitForSingleObject(thread->native, INFINITE);
    CloseHandle(thread->native);
    delete thread;
}

void SpinPause() { YieldProcessor(); }

void YieldThread() { SwitchToThread(); }

std::int32_t ProcessorCount()
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        std::int32_t n = 0;
        // Each pass clears the lowest set bit, so mask 1011 counts 3 processors.
        for (; process != 0; process &= process - 1) ++n;
        return n;
    }
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? static_cast<std::int32_t>(info.dwNumberOfProcessors) : 1;
}

bool ReadEnvironment(const char* name, char* value, std::int32_t size)
{
    if (size <= 0) return false;
    const DWORD n = GetEnvironmentVariableA(name, value, static_cast<DWORD>(size));
    if (n == 0) {
        // Set but empty reads as 0 too; only a missing variable is an error.
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
        value[0] = '\0';
        return true;
    }
    // With size 32, 31 characters fit and return 31, while 32 characters return 33, the size
    // needed with the terminator.
    if (n >= static_cast<DWORD>(size)) {
        // Too long: the buffer's content is unspecified, so none of it is taken.
        value[0] = '\0';
    }
    return true;
}


}  // namespace ZYP_image::threads
