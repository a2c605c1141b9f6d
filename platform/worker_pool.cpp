#include "platform/worker_pool.h"

#include <atomic>

#include "platform/thread_primitives.h"

namespace ZYP_image {

namespace {

// One split call. The caller owns it on its stack and leaves only when every
// band has run and no worker holds it any more.
struct Job {
    TgbBandFunction band = nullptr;
    void* context = nullptr;
    std::int32_t bands = 0;
    std::int32_t helpers = 0;  // workers allowed on it
    std::atomic<std::int32_t> next{0};
    std::atomic<std::int32_t> done{0};
    // Changed under the pool's mutex; read without it by a spinning caller.
    std::atomic<std::int32_t> users{0};
};

// Waking a sleeping thread costs about as much as a small band's work, so after
// a call the workers, and a caller waiting for them, spin this many pauses
// before they sleep: calls that follow one another find them awake.
constexpr std::int32_t kSpinPauses = 8000;

// Taken by the call that uses the workers, and by StopWorkers.
std::atomic<bool> poolTaken{false};
std::atomic<std::int32_t> running{0};
std::atomic<std::int32_t> setting{-1};  // ZYP_THREADS, -1 until read
std::atomic<std::int32_t> testLimit{0};
std::atomic<std::int64_t> testThreshold{0};
std::atomic<std::int32_t> testBandsPerThread{0};
std::atomic<std::int32_t> startsAllowed{-1};
// The last posted call's number, written under the mutex, read by spinning workers.
std::atomic<std::uint64_t> posted{0};
std::atomic<bool> stopRequested{false};

// Under the pool's mutex. Plain data with constant initialisers: nothing runs at load.
threads::Thread* workers[kMaxThreads] = {};
std::int32_t workerCount = 0;
Job* current = nullptr;

void Drain(Job* job)
{
    for (std::int32_t b = job->next.fetch_add(1); b < job->bands; b = job->next.fetch_add(1)) {
        job->band(job->context, b);
        job->done.fetch_add(1, std::memory_order_release);
    }
}

bool Finished(const Job& job)
{
    return job.done.load(std::memory_order_acquire) == job.bands && job.users.load(std::memory_order_acquire) == 0;
}

void WorkerMain(void*)
{
    threads::Mutex* mutex = threads::PoolMutex();
    std::uint64_t seen = 0;
    for (;;) {
        for (std::int32_t k = 0; k < kSpinPauses; ++k) {
            if (posted.load(std::memory_order_acquire) != seen || stopRequested.load(std::memory_order_acquire)) break;
            threads::SpinPause();
        }
        threads::Lock(mutex);
        while (!stopRequested.load(std::memory_order_relaxed) &&
               (current == nullptr || posted.load(std::memory_order_relaxed) == seen))
            threads::Wait(threads::PoolWorkCondition(), mutex);
        if (stopRequested.load(std::memory_order_relaxed)) break;
        Job* job = current;
        seen = posted.load(std::memory_order_relaxed);
        if (job->users.load(std::memory_order_relaxed) >= job->helpers) {
            threads::Unlock(mutex);
            continue;
        }
        job->users.fetch_add(1, std::memory_order_relaxed);
        threads::Unlock(mutex);
        Drain(job);
        threads::Lock(mutex);
        // Last touch of the job: the caller may leave as soon as users drops.
        const bool last = job->users.load(std::memory_order_relaxed) == 1 &&
                          job->done.load(std::memory_order_relaxed) == job->bands;
        job->users.fetch_sub(1, std::memory_order_release);
        if (last) threads::WakeAll(threads::PoolDoneCondition());
        threads::Unlock(mutex);
    }
    threads::Unlock(mutex);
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
    threads::Lock(mutex);
    while (workerCount < threadsWanted - 1) {
        threads::Thread* thread = StartWorker();
        if (thread == nullptr) break;
        workers[workerCount++] = thread;
        running.fetch_add(1, std::memory_order_relaxed);
    }
    if (workerCount == 0) {
        threads::Unlock(mutex);
        poolTaken.store(false, std::memory_order_release);
        RunInOrder(bands, band, context);
        return;
    }
    Job job;
    job.band = band;
    job.context = context;
    job.bands = bands;
    job.helpers = threadsWanted - 1;
    current = &job;
    posted.fetch_add(1, std::memory_order_release);
    // Only as many as may help: waking idle workers of an earlier, wider call
    // would make them all queue for the mutex.
    for (std::int32_t k = 0; k < job.helpers; ++k) threads::WakeOne(threads::PoolWorkCondition());
    threads::Unlock(mutex);

    Drain(&job);

    for (std::int32_t k = 0; k < kSpinPauses && !Finished(job); ++k) threads::SpinPause();
    threads::Lock(mutex);
    while (!Finished(job)) threads::Wait(threads::PoolDoneCondition(), mutex);
    current = nullptr;
    threads::Unlock(mutex);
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
