// The workers as an in-process server needs them: none before a call splits,
// none left once the last object is released, the calling thread doing all the
// work when threads cannot be had, and hosts on several threads each getting
// what a lone caller gets.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/cpu_features.h"
#include "platform/thread_primitives.h"
#include "support/com_test_helpers.h"
#include "thread_count_fixture.h"

using namespace ZYP_image;
using namespace zyp_test;

namespace {

// Side in pixels of the square test image: 96 * 96 = 9216 pixels, so 9216 bytes at one byte a
// pixel and 27648 at three.
constexpr std::int32_t kSide = 96;
constexpr double kFactor = 1.7;

// The bytes depend on nothing but the size and the seed, so a result computed on one thread can be
// compared with one computed later on another. Cut to a byte, i * 131 alone would repeat every 256
// bytes; the XOR with i >> 7 changes every 128 bytes and breaks that period. With seed 1, byte 2
// is (262 + 1) ^ 0 = 263, stored as 7.
std::vector<unsigned char> Image(std::size_t bytes, unsigned seed)
{
    std::vector<unsigned char> image(bytes);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<unsigned char>((i * 131 + seed) ^ (i >> 7));
    return image;
}

// A zoom, a bicubic zoom and both flips of one image through one object's
// interfaces; empty when a step fails.
std::vector<unsigned char> UseObject(IUnknown* object, int format, unsigned seed)
{
    // format is an index into kClasses: 0 and 1 mean one byte a pixel, 2 and 3 mean three. It has
    // to match the class of the object passed in, since the buffer is sized from it.
    const std::size_t pixelBytes = format >= 2 ? 3 : 1;
    const std::vector<unsigned char> image = Image(kSide * kSide * pixelBytes, seed);
    IZoom* zoom = Query<IZoom>(object, IID_IZoom);
    IBicubicZoom* bicubic = Query<IBicubicZoom>(object, IID_IBicubicZoom);
    IFlipVertical* vertical = Query<IFlipVertical>(object, IID_IFlipVertical);
    IFlipHorizontal* horizontal = Query<IFlipHorizontal>(object, IID_IFlipHorizontal);
    std::vector<unsigned char> result;
    // All four queries are made before this check, so a missing interface skips the work but still
    // reaches the release loop below with whatever was obtained.
    bool ok = zoom != nullptr && bicubic != nullptr && vertical != nullptr && horizontal != nullptr;
    if (ok) {
        zoom->Initialize(-90, -70, 90, 110, kSide, kSide);
        bicubic->Initialize(-90, -70, 90, 110, kSide, kSide);
        const std::int32_t size = zoom->GetBufferSize(kFactor);
        const std::int32_t cubicSize = bicubic->GetBufferSizeXY(kFactor, 1.3);
        ok = size > 0 && cubicSize > 0;
        if (ok) {
            std::vector<unsigned char> zoomed(static_cast<std::size_t>(size));
            std::vector<unsigned char> cubic(static_cast<std::size_t>(cubicSize));
            // The output buffers have exactly the size the object asked for, and each call has to
            // report that same size. A failure here short-circuits the later calls, the flips
            // included.
            ok = zoom->Zoom(image.data(), zoomed.data(), kFactor) == size &&
                 bicubic->ZoomXY(image.data(), cubic.data(), kFactor, 1.3) == cubicSize;
            // Flip works in place, so it gets a copy and the zoom source stays const. Both flips
            // run on the same copy one after the other, which leaves the image turned by 180
            // degrees if both are right.
            std::vector<unsigned char> flipped = image;
            vertical->Initialize(kSide, kSide);
            horizontal->Initialize(kSide, kSide);
            ok = ok && vertical->Flip(flipped.data(), 1) == 1 && horizontal->Flip(flipped.data(), 1) == 1;
            result = zoomed;
            result.insert(result.end(), cubic.begin(), cubic.end());
            result.insert(result.end(), flipped.begin(), flipped.end());
        }
    }
    // Gives back the queried interfaces and not the caller's own reference to the object. One left
    // unreleased would keep the object alive, and the tests below expect the workers to end with
    // the last object.
    for (IUnknown* p : {static_cast<IUnknown*>(zoom), static_cast<IUnknown*>(bicubic),
                        static_cast<IUnknown*>(vertical), static_cast<IUnknown*>(horizontal)})
        if (p != nullptr) p->Release();
    // The result may already be filled when a flip has failed, so ok decides what is returned and
    // a partial result never leaves the function.
    return ok ? result : std::vector<unsigned char>();
}

class WorkerLifetime : public ::testing::Test {
protected:
    // The tests count workers from zero, so an object left over from an earlier test is a failure
    // here, and idle workers are stopped before the test begins.
    void SetUp() override
    {
        ASSERT_EQ(LiveObjects(), 0);
        StopWorkers();
        SetSplitThresholdForTesting(1);
    }
    // The limits are global to the process. gtest calls this even after a failed ASSERT, so they
    // do not leak into the next test; -1 lifts the limit on thread starts, and 0 lifts the other
    // two settings.
    void TearDown() override
    {
        LimitThreadStartsForTesting(-1);
        SetSplitThresholdForTesting(0);
        LimitThreadsForTesting(0);
        StopWorkers();
    }

    // Computes the reference bytes with the calling thread as the only one allowed; empty when the
    // object cannot be created or used. The limit of one stays set on return, so a test has to set
    // its own limit after the last call to this.
    std::vector<unsigned char> Alone(int format, unsigned seed)
    {
        LimitThreadsForTesting(1);
        IUnknown* object = Create(*kClasses[format].clsid);
        std::vector<unsigned char> result = object != nullptr ? UseObject(object, format, seed)
                                                              : std::vector<unsigned char>();
        if (object != nullptr) object->Release();
        return result;
    }
};

TEST_F(WorkerLifetime, StartWithTheFirstSplitCallAndEndWithTheLastObject)
{
    LimitThreadsForTesting(4);
    IUnknown* first = Create(CLSID_ZYP8bit);
    IUnknown* second = Create(CLSID_ZYP24bit);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Creating objects starts no thread; that is left to the first call that splits.
    EXPECT_EQ(RunningWorkers(), 0);
    ASSERT_FALSE(UseObject(first, 0, 1).empty());
    // Four threads are allowed and the calling thread is one of them, so three workers are
    // started.
    EXPECT_EQ(RunningWorkers(), 3);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    first->Release();
    // Another object still lives: the workers stay for it.
    EXPECT_EQ(RunningWorkers(), 3);
    ASSERT_FALSE(UseObject(second, 2, 2).empty());
    second->Release();
    // The release of the last object has to end the workers before it returns, because the count
    // is read at once, without waiting.
    EXPECT_EQ(RunningWorkers(), 0);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

// Workers spin only a moment after a call, so an idle host burns nothing, and
// the next call wakes them: its bands wait for one another, so it ends only
// when every allowed thread has joined it (or at a deadline, as a failure).
TEST_F(WorkerLifetime, IdleWorkersSleepAndTheNextCallWakesThem)
{
    constexpr std::int32_t kThreads = 4;
    using Clock = std::chrono::steady_clock;
    const auto deadlineFromNow = [] { return Clock::now() + std::chrono::seconds(20); };
    // Shared by the bands of one call. The counters are atomic because several threads change
    // them; the deadline is a plain field, as it is written once before the bands start and then
    // just read.
    struct Meeting {
        std::atomic<std::int32_t> arrived{0};
        std::atomic<bool> allMet{true};
        Clock::time_point deadline;
    };
    // Each band counts itself in and then waits for the others. If one thread were to run two
    // bands in turn, its first would wait for a second that cannot start, and the deadline would
    // clear allMet. The lambda captures nothing, so it can be passed as a plain function with its
    // state behind the context pointer.
    auto meet = [](void* context, std::int32_t) {
        Meeting& m = *static_cast<Meeting*>(context);
        m.arrived.fetch_add(1);
        while (m.arrived.load() < kThreads) {
            if (Clock::now() > m.deadline) {
                m.allMet.store(false);
                return;
            }
            std::this_thread::yield();
        }
    };
    LimitThreadsForTesting(kThreads);
    // The first round starts the workers, since SetUp left none; the second and third begin after
    // the wait below has seen them asleep, so those are the rounds that test the waking.
    for (int round = 0; round < 3; ++round) {
        Meeting m;
        m.deadline = deadlineFromNow();
        RunBands(kThreads, meet, &m);
        EXPECT_TRUE(m.allMet.load()) << "round " << round << ": not every allowed thread joined the call";
        EXPECT_EQ(RunningWorkers(), kThreads - 1);
        const auto deadline = deadlineFromNow();
        // Workers go to sleep a moment after the call has returned, so the count is polled. On a
        // timeout the loop just ends, and the EXPECT after it reports the count it found.
        while (SleepingWorkers() < kThreads - 1 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(SleepingWorkers(), kThreads - 1) << "round " << round;
    }
    // No object is created in this test, so no release will end the workers and they are stopped
    // directly.
    StopWorkers();
    EXPECT_EQ(RunningWorkers(), 0);
    EXPECT_EQ(SleepingWorkers(), 0);
}

TEST_F(WorkerLifetime, ThreadsThatCannotStartLeaveTheWorkToTheCaller)
{
    for (int format = 0; format < 4; ++format) {
        const std::vector<unsigned char> expected = Alone(format, 3);
        ASSERT_FALSE(expected.empty());
        // None at all, then fewer than asked for.
        for (const std::int32_t allowed : {0, 2}) {
            // Workers that already run would need no start and so would escape the limit set next;
            // each pass has to begin with none.
            StopWorkers();
            LimitThreadStartsForTesting(allowed);
            // Replaces the limit of one that Alone left behind. Eight threads would want seven
            // workers, but just 0 or 2 of them can start.
            LimitThreadsForTesting(8);
            IUnknown* object = Create(*kClasses[format].clsid);
            ASSERT_NE(object, nullptr);
            // The comparison covers every byte of the zooms and the flips, so a band left to a
            // worker that never started would show up here.
            EXPECT_EQ(UseObject(object, format, 3), expected) << kClasses[format].name << ", " << allowed;
            EXPECT_EQ(RunningWorkers(), allowed);
            object->Release();
            EXPECT_EQ(RunningWorkers(), 0);
        }
    }
}

// Several hosts at once, each with its own objects: one of them has the workers,
// the others do their bands alone, and every result is a lone caller's.
TEST_F(WorkerLifetime, HostsOnSeveralThreadsEachGetALoneCallersResult)
{
    // Six hosts with twelve rounds make 72 objects. Each host goes through the four formats three
    // times.
    constexpr int kHosts = 6;
    constexpr int kRounds = 12;
    // Filled before any host starts and then just read, so the hosts can share it without a lock.
    std::vector<unsigned char> expected[4];
    for (int format = 0; format < 4; ++format) {
        expected[format] = Alone(format, 10u + static_cast<unsigned>(format));
        ASSERT_FALSE(expected[format].empty());
    }
    LimitThreadsForTesting(4);
    std::atomic<int> failures{0};
    // A start gate: each host counts itself down and then spins until the count is zero, so that
    // thread creation does not spread the hosts out and their calls overlap.
    std::atomic<int> waiting{kHosts};
    std::vector<std::thread> hosts;
    for (int t = 0; t < kHosts; ++t) {
        // t is copied because the loop changes it while the hosts run; the rest is captured by
        // reference, which holds because all hosts are joined before these locals go away.
        hosts.emplace_back([&, t] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0) std::this_thread::yield();
            for (int round = 0; round < kRounds; ++round) {
                // Hosts with neighbouring numbers use different formats in the same round: in
                // round 0, host 1 has format 1 and host 2 has format 2. The seed below has to be
                // the one that expected[format] was made with.
                const int format = (t + round) % 4;
                IUnknown* object = Create(*kClasses[format].clsid);
                if (object == nullptr) {
                    failures.fetch_add(1);
                    continue;
                }
                if (UseObject(object, format, 10u + static_cast<unsigned>(format)) != expected[format])
                    failures.fetch_add(1);
                object->Release();
            }
        });
    }
    for (std::thread& host : hosts) host.join();
    // Failures are counted in the hosts and checked here on the test's own thread, after the join.
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(LiveObjects(), 0);
    EXPECT_EQ(RunningWorkers(), 0);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

TEST(ThreadSettings, ReadsOfTheEnvironmentValues)
{
    // A valid text is all digits. Leading zeros are accepted, and values above 64 become 64, even
    // one of twenty digits that would not fit in 64 bits. Anything else, such as a sign or a
    // trailing space, gives 0, the same as no setting.
    const struct {
        const char* text;
        std::int32_t threads;
    } kThreads[] = {{"1", 1}, {"4", 4}, {"0012", 12}, {"64", 64}, {"65", 64}, {"99999999999999999999", 64},
                    {"0", 0}, {"", 0}, {"-2", 0}, {"4 ", 0}, {"two", 0}, {"3x", 0}};
    for (const auto& c : kThreads) EXPECT_EQ(ParseThreadSetting(c.text), c.threads) << '"' << c.text << '"';
    EXPECT_EQ(ParseThreadSetting(nullptr), 0);

    // Names match in either case but must match in full: "SSE2" is accepted, "sse2 " and "avx" are
    // not. The level in the rows marked false is a filler that is not compared.
    const struct {
        const char* text;
        bool valid;
        SimdLevel level;
    } kLevels[] = {{"scalar", true, SimdLevel::Scalar}, {"SSE2", true, SimdLevel::Sse2},
                   {"Avx2", true, SimdLevel::Avx2},     {"avx", false, SimdLevel::Avx2},
                   {"sse2 ", false, SimdLevel::Avx2},   {"", false, SimdLevel::Avx2},
                   {"avx512", false, SimdLevel::Avx2}};
    for (const auto& c : kLevels) {
        SimdLevel level = SimdLevel::Avx2;
        EXPECT_EQ(ParseSimdSetting(c.text, &level), c.valid) << '"' << c.text << '"';
        if (c.valid) {
            EXPECT_EQ(level, c.level) << '"' << c.text << '"';
        }
    }
}

// Sets or removes one environment variable for the scope, and has the setting
// read again on entry and on exit.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name(name)
    {
        Set(value);
    }
    // Removes the variable whatever it held before the scope, so later tests see the default and
    // not an earlier value.
    ~ScopedEnvironment() { Set(nullptr); }
    // A copy would remove the variable when it is destroyed, while the first object still counts
    // on it.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void Set(const char* value)
    {
#if defined(_WIN32)
        // An empty value removes the variable; the library reads the process environment.
        SetEnvironmentVariableA(name, value);
#else
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
#endif
        // The library keeps the values it has read, so a change of the environment shows only
        // after a reread. Both settings are reread, whichever variable was changed.
        RereadThreadSettingForTesting();
        RereadSimdSettingForTesting();
    }
    // Not copied: the string has to outlive the object, because the destructor uses it again. The
    // callers pass literals.
    const char* name;
};

TEST(ThreadSettings, EnvironmentSetsTheThreadsAndCapsTheLevel)
{
    const std::int32_t processors = threads::ProcessorCount();
    // The processor count, cut to the default cap.
    const std::int32_t byDefault = processors < kDefaultThreadCap ? processors : kDefaultThreadCap;
    {
        ScopedEnvironment unset("ZYP_THREADS", nullptr);
        EXPECT_EQ(ThreadLimit(), byDefault);
    }
    // A number in the variable replaces the default even above the processor count: "3" gives 3 on
    // a machine with two processors. 200 is cut to kMaxThreads, while "0" and "many" count as no
    // setting.
    const struct {
        const char* value;
        std::int32_t threads;
    } kThreads[] = {{"1", 1}, {"3", 3}, {"200", kMaxThreads}, {"0", byDefault}, {"many", byDefault}};
    for (const auto& c : kThreads) {
        ScopedEnvironment set("ZYP_THREADS", c.value);
        EXPECT_EQ(ThreadLimit(), c.threads) << c.value;
        // A test's limit still goes first.
        LimitThreadsForTesting(2);
        // The test's limit replaces the variable and is not combined with it: with "1" in the
        // environment the result is still 2. It is lifted again at once, or the next value would
        // read as 2.
        EXPECT_EQ(ThreadLimit(), 2);
        LimitThreadsForTesting(0);
    }

    const SimdLevel detected = DetectedSimdLevel();
    // A setting can lower the level but not raise it above what the processor has. The comparison
    // needs the enum values to be in ascending order of level.
    auto capped = [detected](SimdLevel level) { return detected < level ? detected : level; };
    const struct {
        const char* value;
        SimdLevel level;
    } kLevels[] = {{"scalar", SimdLevel::Scalar}, {"sse2", SimdLevel::Sse2}, {"avx2", SimdLevel::Avx2},
                   {"fastest", SimdLevel::Avx2}};
    for (const auto& c : kLevels) {
        ScopedEnvironment set("ZYP_SIMD", c.value);
        EXPECT_EQ(ActiveSimdLevel(), capped(c.level)) << c.value;
        // With a test's ceiling the lower of the two holds.
        ScopedSimdLevel sse2(SimdLevel::Sse2);
        // "scalar" stays scalar under the SSE2 ceiling, while "avx2" comes down to SSE2. The
        // ceiling is declared after the variable, so it is lifted first at the end of each pass.
        EXPECT_EQ(ActiveSimdLevel(), capped(c.level < SimdLevel::Sse2 ? c.level : SimdLevel::Sse2)) << c.value;
    }
    ScopedEnvironment unset("ZYP_SIMD", nullptr);
    EXPECT_EQ(ActiveSimdLevel(), detected);
}

TEST(ThreadSettings, BandsCoverTheRangeOnceAtUnitBoundaries)
{
    // Includes more bands than there are units: 17 items in units of 16 can be cut at 16 alone, so
    // at least three of the five bands are empty.
    const struct {
        std::int64_t count;
        std::int32_t bands;
        std::int64_t unit;
    } kCases[] = {{1000, 1, 1}, {1000, 7, 1}, {10, 8, 1}, {1001, 3, 8}, {17, 5, 16}, {4096, 8, 64}};
    for (const auto& c : kCases) {
        std::int64_t expectedBegin = 0;
        for (std::int32_t b = 0; b < c.bands; ++b) {
            const TgbBandSpan span = BandSpan(c.count, b, c.bands, c.unit);
            // Each band has to begin where the one before ended, which rules out gaps and
            // overlaps; the check after the loop makes the last band end at the count.
            EXPECT_EQ(span.begin, expectedBegin) << c.count << "/" << c.bands << " band " << b;
            EXPECT_LE(span.begin, span.end);
            if (b > 0) {
                // A start at the count itself is allowed because an empty band at the end has
                // nothing to align: 17 is no multiple of 16.
                EXPECT_TRUE(span.begin % c.unit == 0 || span.begin == c.count);
            }
            expectedBegin = span.end;
        }
        EXPECT_EQ(expectedBegin, c.count);
    }
}

}  // namespace
