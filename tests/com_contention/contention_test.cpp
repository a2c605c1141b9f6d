// Reference counts and server locks changed from several threads at once end
// exactly where the calls say.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support/com_test_helpers.h"

using namespace ZYP_image;
using namespace zyp_test;

namespace {

// Runs the same work on eight threads at once, then checks from the main thread that the shared
// counts end on exact values. RunTogether starts the threads, lets them go through one StartLine
// and joins them, so code after it reads settled counters. Workers report through atomics and
// leave the expectations to the main thread. Live objects and server locks are counted for the
// whole module, so each test compares with a value read earlier or requires zero first.
constexpr int kThreads = 8;
constexpr int kRounds = 20000;

// Holds every thread until all have started, so their calls overlap.
class StartLine {
public:
    explicit StartLine(int n) : waiting(n) {}
    void Arrive()
    {
        // Exactly n threads must arrive: with fewer, those already here spin forever. The count is
        // never reset, so one StartLine serves one start.
        waiting.fetch_sub(1);
        while (waiting.load() > 0) std::this_thread::yield();
    }

private:
    std::atomic<int> waiting;
};

template <class Work>
void RunTogether(Work work)
{
    StartLine start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is copied because the loop changes it while threads run; start and work go by
        // reference and outlive the threads thanks to the joins.
        threads.emplace_back([&, t] {
            start.Arrive();
            work(t);
        });
    }
    for (auto& th : threads) th.join();
}

const IID* const kInterfaces[] = {&IID_IZoom,          &IID_IRotate,         &IID_IWindowLevel, &IID_IMagnifier,
                                  &IID_IFlipVertical, &IID_IFlipHorizontal, &IID_IBicubicZoom};

TEST(Contention, ReferencesTakenAndDroppedConcurrentlyBalance)
{
    IUnknown* object = Create(CLSID_ZYP8bit);
    ASSERT_NE(object, nullptr);
    const LONG live = LiveObjects();
    std::atomic<int> failures{0};

    RunTogether([&](int t) {
        for (int i = 0; i < kRounds; ++i) {
            void* out = nullptr;
            // Threads ask for different interfaces at the same moment: thread 3 in round 5 takes
            // index 8 % 7 = 1.
            if (object->QueryInterface(*kInterfaces[(t + i) % 7], &out) != S_OK || out == nullptr) {
                failures.fetch_add(1);
                continue;
            }
            auto* itf = static_cast<IUnknown*>(out);
            itf->AddRef();
            // Never the last reference: the creator's is still held.
            if (itf->Release() < 2u) failures.fetch_add(1);
            // This drops the queried reference, so at least the creator's one must remain.
            if (itf->Release() < 1u) failures.fetch_add(1);
        }
    });

    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(LiveObjects(), live);
    EXPECT_EQ(object->AddRef(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(LiveObjects(), live - 1);
}

TEST(Contention, LastReleaseFromAnyThreadDestroysOnce)
{
    for (int round = 0; round < 50; ++round) {
        const LONG before = LiveObjects();
        IUnknown* object = Create(CLSID_ZYP24bit);
        ASSERT_NE(object, nullptr);
        std::vector<IUnknown*> held(kThreads);
        // Eight threads share seven interfaces, so thread 7 wraps round to index 0.
        for (int t = 0; t < kThreads; ++t) held[t] = Query<IUnknown>(object, *kInterfaces[t % 7]);
        object->Release();
        std::atomic<int> zeros{0};
        RunTogether([&](int t) {
            if (held[t]->Release() == 0) zeros.fetch_add(1);
        });
        EXPECT_EQ(zeros.load(), 1);
        EXPECT_EQ(LiveObjects(), before);
    }
}

TEST(Contention, LockPairsBalanceAndConcurrentUnlocksStopAtZero)
{
    IClassFactory* factory = GetFactory(CLSID_ZYP16bit);
    ASSERT_NE(factory, nullptr);
    ASSERT_EQ(ServerLocks(), 0);

    RunTogether([&](int) {
        for (int i = 0; i < kRounds; ++i) {
            factory->LockServer(1);
            factory->LockServer(0);
        }
    });
    EXPECT_EQ(ServerLocks(), 0);

    // Far more unlocks than locks, all at once: a test and a decrement taken as
    // two steps would let several threads pass the test on the last lock.
    for (int round = 0; round < 200; ++round) {
        // Three locks meet 8 * 4 = 32 unlocks, so 29 of them must change nothing.
        for (int i = 0; i < 3; ++i) factory->LockServer(1);
        RunTogether([&](int) {
            for (int i = 0; i < 4; ++i) factory->LockServer(0);
        });
        ASSERT_EQ(ServerLocks(), 0);
    }
    factory->LockServer(1);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    factory->LockServer(0);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
    EXPECT_EQ(factory->Release(), 0u);
}

}  // namespace
