// Exceptions on many threads at once through the DLL's own per-thread exception
// state, and the runtime's locks and one-time calls on the DLL's own primitives.
// The program is linked with both, so the runtime uses them for everything,
// unwinding included. Threads are the platform's (CreateThread), as in the DLL.
// Exit status 0 when every check holds; any argument is ignored.
#include <pthread.h>
#include <windows.h>

#include <cstdio>
#include <exception>
#include <vector>

#include "platform/windows/dll_runtime/dll_runtime.h"
#include "support/expect_report.h"

namespace {

using zyp_test::Expect;
using zyp_test::failures;

// Holds every thread until all have arrived.
class Gate {
public:
    explicit Gate(LONG count) : waiting(count), open(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Gate() { CloseHandle(open); }
    void ArriveAndWait()
    {
        if (InterlockedDecrement(&waiting) == 0) SetEvent(open);
        WaitForSingleObject(open, INFINITE);
    }

private:
    volatile LONG waiting;
    HANDLE open;
};

template <typename Body>
struct ThreadStart {
    Body* body;
    int index;
};

template <typename Body>
DWORD WINAPI RunThread(void* argument)
{
    auto* start = static_cast<ThreadStart<Body>*>(argument);
    (*start->body)(start->index);
    // The thread ends as the loader sees a thread end while the DLL is loaded.
    ZYP_image::dll_runtime::OnThreadDetach();
    return 0;
}

// Runs body(i) on threads 0..count-1 at once.
template <typename Body>
void OnThreads(int count, Body body)
{
    std::vector<ThreadStart<Body>> starts(static_cast<std::size_t>(count));
    std::vector<HANDLE> threads;
    for (int i = 0; i < count; ++i) {
        starts[static_cast<std::size_t>(i)] = {&body, i};
        HANDLE thread = CreateThread(nullptr, 0, &RunThread<Body>, &starts[static_cast<std::size_t>(i)], 0, nullptr);
        Expect(thread != nullptr, "CreateThread %d", i);
        if (thread != nullptr) threads.push_back(thread);
    }
    for (HANDLE thread : threads) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
}

struct Tagged {
    int tag;
};

// Counts what unwinding sees: one exception on its way, on this thread only.
struct UnwindWitness {
    int* uncaughtSeen;
    ~UnwindWitness() { *uncaughtSeen = std::uncaught_exceptions(); }
};

void ThrowThroughWitness(int tag, int* uncaughtSeen)
{
    UnwindWitness witness{uncaughtSeen};
    throw Tagged{tag};
}

// More threads than the fixed blocks, all inside a handler at the same moment.
void EachThreadKeepsItsOwnExceptionState(int threads)
{
    Gate allInsideHandlers(threads);
    OnThreads(threads, [&](int i) {
        int uncaughtDuringUnwind = -1;
        try {
            ThrowThroughWitness(i, &uncaughtDuringUnwind);
        } catch (const Tagged& outer) {
            allInsideHandlers.ArriveAndWait();
            Expect(uncaughtDuringUnwind == 1, "thread %d: %d uncaught during unwinding", i, uncaughtDuringUnwind);
            Expect(std::uncaught_exceptions() == 0, "thread %d: uncaught in a handler", i);
            // A second exception inside the handler, then the first one again.
            try {
                throw i * 10;
            } catch (int inner) {
                Expect(inner == i * 10, "thread %d: inner exception %d", i, inner);
            }
            try {
                std::rethrow_exception(std::current_exception());
            } catch (const Tagged& again) {
                Expect(again.tag == i && outer.tag == i, "thread %d: caught %d and %d", i, outer.tag, again.tag);
            }
        }
        Expect(std::current_exception() == nullptr, "thread %d: an exception still current after its handler", i);
    });
}

void LocksAndOneTimeCalls()
{
    // A statically initialised mutex, taken by many threads at once.
    static pthread_mutex_t counterLock = PTHREAD_MUTEX_INITIALIZER;
    static long counter = 0;
    constexpr int kThreads = 8;
    constexpr long kIncrements = 50000;
    OnThreads(kThreads, [](int) {
        for (long k = 0; k < kIncrements; ++k) {
            pthread_mutex_lock(&counterLock);
            counter = counter + 1;
            pthread_mutex_unlock(&counterLock);
        }
    });
    Expect(counter == kThreads * kIncrements, "counter %ld under the mutex, expected %ld", counter,
           kThreads * kIncrements);
    Expect(pthread_mutex_trylock(&counterLock) == 0 && pthread_mutex_trylock(&counterLock) != 0,
           "trylock of a free mutex, then of a held one");
    pthread_mutex_unlock(&counterLock);

    // One call of the function however many threads ask at once, each returning after it ran.
    static pthread_once_t once = PTHREAD_ONCE_INIT;
    static volatile LONG calls = 0;
    static volatile LONG finished = 0;
    OnThreads(16, [](int i) {
        pthread_once(&once, [] {
            InterlockedIncrement(&calls);
            Sleep(20);
            InterlockedExchange(&finished, 1);
        });
        Expect(finished == 1, "thread %d returned from pthread_once before the call ended", i);
    });
    Expect(calls == 1, "the one-time function ran %ld times", static_cast<long>(calls));

    // A recursive mutex from its static initialiser: re-entered by its owner, refused to others.
    static pthread_mutex_t recursive = PTHREAD_RECURSIVE_MUTEX_INITIALIZER;
    Expect(pthread_mutex_lock(&recursive) == 0 && pthread_mutex_lock(&recursive) == 0, "recursive lock twice");
    OnThreads(1, [](int) { Expect(pthread_mutex_trylock(&recursive) != 0, "another thread took a held lock"); });
    pthread_mutex_unlock(&recursive);
    OnThreads(1, [](int) { Expect(pthread_mutex_trylock(&recursive) != 0, "held once more: still refused"); });
    pthread_mutex_unlock(&recursive);
    OnThreads(1, [](int) {
        Expect(pthread_mutex_trylock(&recursive) == 0, "a released lock refused");
        pthread_mutex_unlock(&recursive);
    });
    Expect(pthread_mutex_destroy(&recursive) == 0, "destroying a free recursive mutex");
}

}  // namespace

int main()
{
    using ZYP_image::dll_runtime::AllocatedExceptionStateBlocks;
    constexpr int kThreads = 100;
    EachThreadKeepsItsOwnExceptionState(kThreads);
    const std::size_t afterFirst = AllocatedExceptionStateBlocks();
    Expect(afterFirst > 0 && afterFirst < kThreads, "%u blocks allocated for %d threads",
           static_cast<unsigned>(afterFirst), kThreads);
    // Threads that ended handed their blocks back: the next ones take no more.
    EachThreadKeepsItsOwnExceptionState(kThreads);
    Expect(AllocatedExceptionStateBlocks() == afterFirst, "%u blocks after the second wave, %u after the first",
           static_cast<unsigned>(AllocatedExceptionStateBlocks()), static_cast<unsigned>(afterFirst));

    LocksAndOneTimeCalls();

    ZYP_image::dll_runtime::OnUnload();
    Expect(AllocatedExceptionStateBlocks() == 0, "blocks left after unload");
    if (failures != 0) std::fprintf(stderr, "test_dll_runtime: %d checks failed\n", failures.load());
    return failures == 0 ? 0 : 1;
}
