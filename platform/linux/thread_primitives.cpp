/*
 * Implements the pool's locking, waiting and thread calls directly on pthreads. The mutex and both
 * conditions are static objects handed out by pointer, so they need no set-up or release. A Thread
 * is allocated by StartThread, read by Trampoline on the new thread and freed by JoinThread, so
 * each started thread is to be joined exactly once.
 */
#include "platform/thread_primitives.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace ZYP_image::threads {

struct Mutex {
    pthread_mutex_t native;
};
struct Condition {
    pthread_cond_t native;
};
struct Thread {
    pthread_t native;
    void (*entry)(void*);
    void* context;
};

namespace {

// Constant initialisers: no constructor runs at load.
Mutex poolMutex = {PTHREAD_MUTEX_INITIALIZER};
Condition poolWork = {PTHREAD_COND_INITIALIZER};
Condition poolDone = {PTHREAD_COND_INITIALIZER};

// Adapts the void entry to the signature pthreads requires. It leaves native alone, as
// pthread_create may still be storing it.
void* Trampoline(void* argument)
{
    Thread* thread = static_cast<Thread*>(argument);
    thread->entry(thread->context);
    return nullptr;
}

}  // namespace

Mutex* PoolMutex() { return &poolMutex; }
Condition* PoolWorkCondition() { return &poolWork; }
Condition* PoolDoneCondition() { return &poolDone; }

void Lock(Mutex* mutex) { pthread_mutex_lock(&mutex->native); }
void Unlock(Mutex* mutex) { pthread_mutex_unlock(&mutex->native); }
void Wait(Condition* condition, Mutex* mutex) { pthread_cond_wait(&condition->native, &mutex->native); }
void WakeAll(Condition* condition) { pthread_cond_broadcast(&condition->native); }
void WakeOne(Condition* condition) { pthread_cond_signal(&condition->native); }

Thread* StartThread(void (*entry)(void*), void* context)
{
    Thread* thread = new (std::nothrow) Thread{};
    if (thread == nullptr) return nullptr;
    // Both fields are set before pthread_create because the new thread may read them immediately.
    thread->entry = entry;
    thread->context = context;
    if (pthread_create(&thread->native, nullptr, Trampoline, thread) != 0) {
        delete thread;
        return nullptr;
    }
    return thread;
}

void JoinThread(Thread* thread)
{
    pthread_join(thread->native, nullptr);
    delete thread;
}

void SpinPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

void YieldThread() { sched_yield(); }

std::int32_t ProcessorCount()
{
    cpu_set_t set;
    // The affinity mask honours CPU limits such as taskset; the online count is only the fallback,
    // kept within 1 to 4096.
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<std::int32_t>(online < 4096 ? online : 4096) : 1;
}

bool ReadEnvironment(const char* name, char* value, std::int32_t size)
{
    const char* found = std::getenv(name);
    if (found == nullptr || size <= 0) return false;
    const std::size_t n = std::strlen(found);
    // With size 8, "1234567" is copied with its NUL; eight characters give an empty string and
    // still return true.
    const std::size_t kept = n < static_cast<std::size_t>(size) ? n : 0;
    std::memcpy(value, found, kept);
    value[kept] = '\0';
    return true;
}


}  // namespace ZYP_image::threads
