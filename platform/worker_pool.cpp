#include "platform/worker_pool.h"

#include <atomic>

#include "platform/thread_primitives.h"

namespace ZYP_image {

namespace {

// The call in progress is one word, changed only by atomic steps, so that
// workers join it and take bands without the mutex: from the low bits, the next
// band to take, the bands, the seats workers have taken, the seats allowed, and
// the call's number. A worker holding an older word fails its exchange: a band
// is taken only from the word as it is now, so only from the call in progress.
constexpr int kNextShift = 0;
constexpr int kBandsShift = 10;
constexpr int kSeatsShift = 20;
constexpr int kHelpersShift = 27;
constexpr int kCallShift = 34;
constexpr std::uint64_t kFieldMask = (1u << 10) - 1;
constexpr std::uint64_t kSeatMask = (1u << 7) - 1;
constexpr std::uint64_t kCallMask = (std::uint64_t{1} << (64 - kCallShift)) - 1;
// A worker's "no call seen yet": no call has this number.
constexpr std::uint64_t kNoCall = ~std::uint64_t{0};
static_assert(kMaxBands <= static_cast<std::int32_t>(kFieldMask) && kMaxThreads <= static_cast<std::int32_t>(kSeatMask));

constexpr std::int32_t Field(std::uint64_t ticket, int shift, std::uint64_t mask)
{
    return static_cast<std::int32_t>((ticket >> shift) & mask);
}
constexpr std::int32_t NextBand(std::uint64_t t) { return Field(t, kNextShift, kFieldMask); }
constexpr std::int32_t Bands(std::uint64_t t) { return Field(t, kBandsShift, kFieldMask); }
constexpr std::int32_t Seats(std::uint64_t t) { return Field(t, kSeatsShift, kSeatMask); }
constexpr std::int32_t Helpers(std::uint64_t t) { return Field(t, kHelpersShift, kSeatMask); }
constexpr std::uint64_t CallOf(std::uint64_t t) { return t >> kCallShift; }

// Waking a sleeping thread costs about as much as a small band's work, so after
// a call the workers, and a caller waiting for them, spin this many pauses
// before they sleep: calls that follow one another find them awake. Bounded, so
// an idle host burns no processor time (a quarter of a millisecond or so).
constexpr std::int32_t kSpinPauses = 8000;

// Taken by the call that uses the workers, and by StopWorkers.
std::atomic<bool> poolTaken{false};
std::atomic<std::int32_t> running{0};
std::atomic<std::int32_t> setting{-1};  // ZYP_THREADS, -1 until read
std::atomic<std::int32_t> testLimit{0};
std::atomic<std::int64_t> testThreshold{0};
std::atomic<std::int32_t> testBandsPerThread{0};
std::atomic<std::int32_t> startsAllowed{-1};
std::atomic<bool> stopRequested{false};

// Each on its own cache line: every band taken writes the ticket and every band
// done the count, while idle workers read the ticket.
// The call in progress (see above); 0 before the first.
alignas(64) std::atomic<std::uint64_t> ticket{0};
// Bands of the current call finished.
alignas(64) std::atomic<std::int32_t> done{0};
// Workers spinning for the next call and asleep on the work condition, and
// whether the caller sleeps on the done one: a call wakes only the sleepers the
// spinning workers leave it short of, and takes the mutex only then.
alignas(64) std::atomic<std::int32_t> spinners{0};
std::atomic<std::int32_t> sleepers{0};
std::atomic<bool> callerAsleep{false};
// The current call's band. Written by the caller before it posts the call, read
// only by a thread that has taken one of its bands, so before the call ends.
TgbBandFunction currentBand = nullptr;
void* currentContext = nullptr;

// Under the pool's mutex. Plain data with constant initialisers: nothing runs at load.
threads::Thread* workers[kMaxThreads] = {};
std::int32_t workerCount = 0;

// Takes and runs bands of call `call` until none is left.
void Drain(std::uint64_t call)
{
    std::uint64_t t = ticket.load(std::memory_order_acquire);
    for (;;) {
        if (CallOf(t) != call || NextBand(t) >= Bands(t)) return;
        if (!ticket.compare_exchange_weak(t, t + (std::uint64_t{1} << kNextShift), std::memory_order_acquire))
            continue;
        const std::int32_t bands = Bands(t);
        currentBand(currentContext, NextBand(t));
        // Sequentially consistent, as callerAsleep's store and the caller's
        // test of done: either the caller sees the last band or this sees it asleep.
        if (done.fetch_add(1) + 1 == bands && callerAsleep.load()) {
            threads::Mutex* mutex = threads::PoolMutex();
            threads::Lock(mutex);
            threads::WakeAll(threads::PoolDoneCondition());
            threads::Unlock(mutex);
        }
        t = ticket.load(std::memory_order_acquire);
    }
}

// Takes a seat in the call of t when one is free and bands are left.
bool TakeSeat(std::uint64_t t)
{
    const std::uint64_t call = CallOf(t);
    while (CallOf(t) == call && Seats(t) < Helpers(t) && NextBand(t) < Bands(t)) {
        if (ticket.compare_exchange_weak(t, t + (std::uint64_t{1} << kSeatsShift), std::memory_order_acquire))
            return true;
    }
    return false;
}

void WorkerMain(void*)
{
    threads::Mutex* mutex = threads::PoolMutex();
    // A call posted before this thread got going is joined too; one that has
    // ended has no band left.
    std::uint64_t seen = kNoCall;
    for (;;) {
        // Counted while spinning. A caller that still counts this one after it
        // stopped had posted its call before, so the test of the ticket below sees it.
        spinners.fetch_add(1);
        std::uint64_t t = ticket.load();
        for (std::int32_t k = 0; k < kSpinPauses && CallOf(t) == seen; ++k) {
            if (stopRequested.load(std::memory_order_acquire)) break;
            threads::SpinPause();
            t = ticket.load(std::memory_order_acquire);
        }
        spinners.fetch_sub(1);
        if (CallOf(t) == seen) {
            threads::Lock(mutex);
            // Counted before the test, so that a caller posting now either is
            // seen here or sees a sleeper and wakes it.
            sleepers.fetch_add(1);
            while (!stopRequested.load() && CallOf(ticket.load()) == seen)
                threads::Wait(threads::PoolWorkCondition(), mutex);
            sleepers.fetch_sub(1);
            threads::Unlock(mutex);
            t = ticket.load(std::memory_order_acquire);
        }
        if (stopRequested.load(std::memory_order_acquire)) return;
        if (CallOf(t) == seen) continue;
        seen = CallOf(t);
        if (TakeSeat(t)) Drain(seen);
    }
}

// Only the caller holding the pool starts threads, so the test and the
// decrement need not be one step.
threads::Thread* StartWorker()
{
    const std::int32_t allowed = startsAllowed.load(std::memory_order_relaxed);
    if (allowed == 0) return nullptr;
    if (allowed > 0) startsAllowed.store(allowed - 1, std::memory_order_relaxed);
    return threads::StartThread(WorkerMain, nullptr);
}

void RunInOrder(std::int32_t bands, TgbBandFunction band, void* context)
{
    for (std::int32_t b = 0; b < bands; ++b) band(context, b);
}

void TakePool()
{
    bool expected = false;
    while (!poolTaken.compare_exchange_weak(expected, true, std::memory_order_acquire)) {
        expected = false;
        threads::YieldThread();
    }
}

}  // namespace

std::int32_t ParseThreadSetting(const char* text)
{
    if (text == nullptr || *text == '\0') return 0;
    std::int64_t value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return 0;
        value = value * 10 + (*p - '0');
        if (value > kMaxThreads) value = kMaxThreads;
    }
    return static_cast<std::int32_t>(value);
}

std::int32_t ThreadLimit()
{
    const std::int32_t forced = testLimit.load(std::memory_order_relaxed);
    if (forced > 0) return forced < kMaxThreads ? forced : kMaxThreads;
    std::int32_t chosen = setting.load(std::memory_order_relaxed);
    if (chosen < 0) {
        // Threads racing here all read the same environment and store the same value.
        char text[32];
        chosen = threads::ReadEnvironment("ZYP_THREADS", text, sizeof(text)) ? ParseThreadSetting(text) : 0;
        if (chosen == 0) {
            const std::int32_t processors = threads::ProcessorCount();
            chosen = processors < kDefaultThreadCap ? processors : kDefaultThreadCap;
        }
        setting.store(chosen, std::memory_order_relaxed);
    }
    return chosen;
}

std::int32_t BandsFor(std::int64_t outputBytes, std::int64_t rows)
{
    const std::int64_t forced = testThreshold.load(std::memory_order_relaxed);
    const std::int64_t threshold = forced > 0 ? forced : kSplitThresholdBytes;
    if (outputBytes < 2 * threshold || rows < 2) return 1;
    // A few bands a thread, taken as each thread gets free, so that a thread the
    // system runs late delays the call by one small band, not by a share.
    const std::int32_t threads = ThreadLimit();
    if (threads <= 1) return 1;
    const std::int32_t perThread = testBandsPerThread.load(std::memory_order_relaxed);
    std::int64_t bands = std::int64_t{perThread > 0 && perThread < kBandsPerThread ? perThread : kBandsPerThread} * threads;
    if (bands > outputBytes / threshold) bands = outputBytes / threshold;
    if (bands > rows) bands = rows;
    return bands < 1 ? 1 : static_cast<std::int32_t>(bands);
}

TgbBandSpan BandSpan(std::int64_t count, std::int32_t band, std::int32_t bands, std::int64_t unit)
{
    const std::int64_t units = (count + unit - 1) / unit;
    auto boundary = [&](std::int64_t b) {
        const std::int64_t at = units * b / bands * unit;
        return at < count ? at : count;
    };
    return {boundary(band), band + 1 == bands ? count : boundary(band + 1)};
}

void RunBands(std::int32_t bands, TgbBandFunction band, void* context)
{
    std::int32_t threadsWanted = ThreadLimit();
    if (threadsWanted > bands) threadsWanted = bands;
    bool expected = false;
    if (threadsWanted <= 1 || !poolTaken.compare_exchange_strong(expected, true, std::memory_order_acquire)) {
        RunInOrder(bands, band, context);
        return;
    }
    threads::Mutex* mutex = threads::PoolMutex();
    if (workerCount < threadsWanted - 1) {
        // workerCount changes only here and in StopWorkers, both holding the pool.
        threads::Lock(mutex);
        while (workerCount < threadsWanted - 1) {
            threads::Thread* thread = StartWorker();
            if (thread == nullptr) break;
            workers[workerCount++] = thread;
            running.fetch_add(1, std::memory_order_relaxed);
        }
        threads::Unlock(mutex);
    }
    const std::int32_t helpers = threadsWanted - 1 < workerCount ? threadsWanted - 1 : workerCount;
    if (helpers == 0) {
        poolTaken.store(false, std::memory_order_release);
        RunInOrder(bands, band, context);
        return;
    }
    currentBand = band;
    currentContext = context;
    done.store(0, std::memory_order_relaxed);
    const std::uint64_t call = (CallOf(ticket.load(std::memory_order_relaxed)) + 1) & kCallMask;
    ticket.store((call << kCallShift) | (std::uint64_t(helpers) << kHelpersShift) |
                 (std::uint64_t(bands) << kBandsShift));
    // Spinning workers see the call by themselves; sleeping ones are woken, as
    // many as the seats the spinning ones leave, outside the lock so that they
    // do not wake into it.
    const std::int32_t asleep = sleepers.load();
    const std::int32_t missing = helpers - spinners.load();
    const std::int32_t wake = missing < asleep ? missing : asleep;
    if (wake > 0) {
        // Taking the lock once waits out a worker between counting itself
        // asleep and its wait, so the wake-ups below reach it.
        threads::Lock(mutex);
        threads::Unlock(mutex);
        for (std::int32_t k = 0; k < wake; ++k) threads::WakeOne(threads::PoolWorkCondition());
    }

    Drain(call);

    for (std::int32_t k = 0; k < kSpinPauses && done.load(std::memory_order_acquire) != bands; ++k)
        threads::SpinPause();
    if (done.load(std::memory_order_acquire) != bands) {
        threads::Lock(mutex);
        callerAsleep.store(true);
        while (done.load() != bands) threads::Wait(threads::PoolDoneCondition(), mutex);
        callerAsleep.store(false);
        threads::Unlock(mutex);
    }
    poolTaken.store(false, std::memory_order_release);
}

void StopWorkers()
{
    TakePool();
    threads::Mutex* mutex = threads::PoolMutex();
    threads::Lock(mutex);
    const std::int32_t count = workerCount;
    threads::Thread* ending[kMaxThreads];
    for (std::int32_t k = 0; k < count; ++k) ending[k] = workers[k];
    workerCount = 0;
    stopRequested.store(count > 0, std::memory_order_release);
    threads::WakeAll(threads::PoolWorkCondition());
    threads::Unlock(mutex);
    for (std::int32_t k = 0; k < count; ++k) {
        threads::JoinThread(ending[k]);
        running.fetch_sub(1, std::memory_order_release);
    }
    stopRequested.store(false, std::memory_order_release);
    poolTaken.store(false, std::memory_order_release);
}

std::int32_t RunningWorkers()
{
    return running.load(std::memory_order_acquire);
}

std::int32_t SleepingWorkers()
{
    return sleepers.load(std::memory_order_acquire);
}

void LimitThreadsForTesting(std::int32_t threads)
{
    testLimit.store(threads, std::memory_order_relaxed);
}

void SetSplitThresholdForTesting(std::int64_t bytes)
{
    testThreshold.store(bytes, std::memory_order_relaxed);
}

void SetBandsPerThreadForTesting(std::int32_t bands)
{
    testBandsPerThread.store(bands, std::memory_order_relaxed);
}

void LimitThreadStartsForTesting(std::int32_t allowed)
{
    startsAllowed.store(allowed, std::memory_order_relaxed);
}

void RereadThreadSettingForTesting()
{
    setting.store(-1, std::memory_order_relaxed);
}

}  // namespace ZYP_image
