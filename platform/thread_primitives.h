// The few threading primitives the worker pool needs, from the operating system
// itself: pthreads on Linux; the kernel's threads, slim locks and condition
// variables on Windows. The C++ runtime's thread support is not used, because a
// statically linked runtime keeps thread-local slots that a DLL cannot return
// when it is unloaded.
#pragma once

#include <cstdint>

namespace ZYP_image::threads {

struct Mutex;
struct Condition;
struct Thread;

// The one lock and the two conditions of the worker pool: statically
// initialised, so nothing runs while the module loads.
Mutex* PoolMutex();
Condition* PoolWorkCondition();
Condition* PoolDoneCondition();

void Lock(Mutex* mutex);
void Unlock(Mutex* mutex);
// Releases the mutex while waiting; spurious wake-ups are possible.
void Wait(Condition* condition, Mutex* mutex);
void WakeAll(Condition* condition);
void WakeOne(Condition* condition);

// A new thread running entry(context), or null when the system refuses one.
Thread* StartThread(void (*entry)(void*), void* context);
// Waits until the thread has ended and releases its handle.
void JoinThread(Thread* thread);
// Gives up the processor once, for short waits on another thread.
void YieldThread();
// Tells the processor that this thread is spinning on a value another one writes.
void SpinPause();

// Logical processors this process may run on; at least 1.
std::int32_t ProcessorCount();

// Copies the environment variable's value and returns true when it is set; a
// value of size characters or more reads as empty.
bool ReadEnvironment(const char* name, char* value, std::int32_t size);

}  // namespace ZYP_image::threads
