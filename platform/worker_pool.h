// Large calls are split into bands of output rows, done by the calling thread
// and by worker threads of one pool shared by every object of the module. Each
// band computes its bytes exactly as one thread would, so the result does not
// depend on the number of threads.
//
// Workers start with the first call that splits, and StopWorkers ends them
// (the component's last release calls it). One call uses the pool at a time: a
// call that finds it in use, or that cannot get a thread, does all its bands on
// its own thread, in order, with the same result.
#pragma once

#include <cstdint>

namespace ZYP_image {

// The most threads (the calling one included) that one call uses, and the most
// bands it is split into (a few per thread, for balance).
constexpr std::int32_t kMaxThreads = 64;
constexpr std::int32_t kBandsPerThread = 4;
constexpr std::int32_t kMaxBands = kBandsPerThread * kMaxThreads;
// Without ZYP_THREADS: the processors, but no more than this many. Beyond it
// the memory-bound kernels gain next to nothing and the host's other work loses.
constexpr std::int32_t kDefaultThreadCap = 8;
// The least work of a band, in output bytes of a kernel that computes each
// byte (zoom, bicubic zoom, turns, 16-bit window level); below two of them a
// call stays on the calling thread. Measured: smaller bands lose more to waking
// the workers and to moving cached data between cores than they gain.
constexpr std::int64_t kSplitThresholdBytes = 256 * 1024;
// Kernels bound by memory count their output as a fraction of such work:
// byte lookups and range scans (8-bit window level) a quarter, plain moves
// (flips, half turns, copies) a sixteenth. Measured: a 2048 x 2048 flip runs
// at memory speed on one thread and gains nothing from more; a 4096 x 4096
// one gains from up to four.
constexpr std::int64_t kLookupShare = 4;
constexpr std::int64_t kMemoryMoveShare = 16;

// ZYP_THREADS's value as a thread count: a decimal number from 1 on, at most
// kMaxThreads; 0 for an empty, unset or unreadable value.
std::int32_t ParseThreadSetting(const char* text);

// Threads a call may use: the test limit when set, else ZYP_THREADS (read once)
// when valid, else the processors up to kDefaultThreadCap.
std::int32_t ThreadLimit();

// Bands for a call producing outputBytes bytes (of work) in `rows` rows (or other units
// that bands divide): 1 below the threshold or with one thread, else
// kBandsPerThread per allowed thread, each with at least a threshold's worth
// of work and at least one unit.
std::int32_t BandsFor(std::int64_t outputBytes, std::int64_t rows);

// Band b of `bands` over [0, count): nearly equal parts whose inner boundaries
// are multiples of unit.
struct TgbBandSpan {
    std::int64_t begin = 0;
    std::int64_t end = 0;
};
TgbBandSpan BandSpan(std::int64_t count, std::int32_t band, std::int32_t bands, std::int64_t unit = 1);

// Runs band(context, b) once for every b in [0, bands) and returns when all have
// run. band must not throw and must not touch what another band writes.
using TgbBandFunction = void (*)(void* context, std::int32_t band);
void RunBands(std::int32_t bands, TgbBandFunction band, void* context);

template <typename Body>
void ForEachBand(std::int32_t bands, Body& body)
{
    RunBands(bands, [](void* context, std::int32_t b) { (*static_cast<Body*>(context))(b); }, &body);
}

// Ends and joins every worker, waiting for a call in progress first. Later calls
// start them again.
void StopWorkers();

// Worker threads alive now, and those of them asleep waiting for a call (after
// a call they spin only briefly).
std::int32_t RunningWorkers();
std::int32_t SleepingWorkers();

// For tests: a thread limit that replaces the setting (0 lifts it), and a split
// threshold that replaces kSplitThresholdBytes (0 restores it).
void LimitThreadsForTesting(std::int32_t threads);
void SetSplitThresholdForTesting(std::int64_t bytes);
// Bands per thread in place of kBandsPerThread (0 restores it), up to kBandsPerThread.
void SetBandsPerThreadForTesting(std::int32_t bands);
// For tests of the fallback: lets only `allowed` more worker starts succeed, as
// if the system refused the others (negative: no limit).
void LimitThreadStartsForTesting(std::int32_t allowed);
// Makes the next ThreadLimit read ZYP_THREADS again.
void RereadThreadSettingForTesting();

}  // namespace ZYP_image
