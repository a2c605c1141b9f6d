// The slice cache on a decoder that makes slices in memory: what it reads
// ahead and in which order, the byte bound, failures, and its worker thread
// ending with it.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "series/slice_cache.h"
#include "tool_error.h"

namespace series_test {
namespace {

using zyp_display::CachedSlice;
using zyp_display::Slice;
using zyp_display::SliceCache;
using zyp_display::SliceKey;
using zyp_display::SourceImage;

// Matches the image the decoder below makes: 100 x 50 pixels of 2 bytes each.
constexpr std::uint64_t kSliceBytes = 10000;

// Slices s0, s1 and so on, each declaring kSliceBytes, so the sizes planned with and the sizes
// decoded agree.
std::vector<Slice> MakeSeries(int count)
{
    std::vector<Slice> slices;
    for (int i = 0; i < count; ++i) {
        std::string name = "s";
        name += std::to_string(i);
        slices.push_back({{name, 1}, nullptr, kSliceBytes});
    }
    return slices;
}

// Makes slices of kSliceBytes and notes the order it was asked for them;
// "bad" names fail.
struct Decoder {
    // Guards order, which the cache's worker appends to while the test thread may be reading it.
    std::mutex mutex;
    std::vector<std::string> order;

    // The returned function keeps a pointer to this Decoder, so the Decoder must outlive the
    // cache; the tests declare it first for that reason.
    SliceCache::Decoder Function()
    {
        return [this](const SliceKey& key) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                // Noted before the failure below, so attempts that throw are counted too.
                order.push_back(key.path);
            }
            if (key.path.rfind("bad", 0) == 0) {
                throw zyp_display::ToolError(zyp_display::ExitCode::BadInput, key.path + ": broken");
            }
            SourceImage image;
            image.width = 100;
            image.height = 50;
            image.format = zyp_display::PixelFormat::Gray16;
            image.pixels.assign(kSliceBytes, 0);
            image.description = key.path;
            return image;
        };
    }
    // Returns a copy taken under the lock, so the caller can compare it while the worker goes on.
    std::vector<std::string> Order()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return order;
    }
};

std::vector<std::string> Names(const std::vector<Slice>& slices)
{
    std::vector<std::string> names;
    for (const Slice& s : slices) {
        names.push_back(s.key.path);
    }
    return names;
}

TEST(ReadAheadOrder, OutwardsFavouringTheDirectionOfTravel)
{
    const std::vector<Slice> series = MakeSeries(8);
    // 6 x 10512 = 63072 bytes. The full lists below hold seven of the eight slices: the current
    // one and six neighbours.
    const std::uint64_t room = 6 * (kSliceBytes + 512);
    struct Case {
        std::size_t current;
        int direction;
        std::uint64_t budget;
        std::vector<std::string> names;
    };
    // With a direction, two slices that way are taken for each one the other way: from 3 going up,
    // 4 and 5, then 2, then 6 and 7, then 1. Without one the sides alternate, higher index first.
    // When a side runs out, the other supplies the rest, as from 7. The current slice is listed
    // even on a budget of 1 byte, and an index past the end, 9 of 8, gives an empty list.
    const Case cases[] = {
        {3, 1, room, {"s3", "s4", "s5", "s2", "s6", "s7", "s1"}},
        {3, -1, room, {"s3", "s2", "s1", "s4", "s0", "s5", "s6"}},
        {3, 0, room, {"s3", "s4", "s2", "s5", "s1", "s6", "s0"}},
        {7, 1, room, {"s7", "s6", "s5", "s4", "s3", "s2", "s1"}},
        {0, 0, 1, {"s0"}},
        {9, 0, room, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Names(zyp_display::ReadAheadOrder(series, c.current, c.direction, c.budget)), c.names)
            << c.current << " " << c.direction;
    }
}

TEST(SliceCache, ReadsAheadWithinTheBudgetAndForgetsWhatIsNotWanted)
{
    Decoder decoder;
    const std::uint64_t budget = 5 * kSliceBytes + 5 * 1024;  // five slices and their overhead
    SliceCache cache(budget, decoder.Function());
    const std::vector<Slice> series = MakeSeries(20);

    cache.Want(zyp_display::ReadAheadOrder(series, 10, 1, cache.budget()));
    const CachedSlice shown = cache.Get(series[10].key);
    ASSERT_TRUE(shown.image);
    EXPECT_EQ(shown.image->description, "s10");
    // Get returns once s10 is there, while the neighbours may still be on their way; the order is
    // complete only when the worker is idle.
    cache.WaitIdle();
    EXPECT_EQ(decoder.Order(), (std::vector<std::string>{"s10", "s11", "s12", "s9", "s13"}));
    EXPECT_LE(cache.Stats().bytes, budget);

    // Far away: the old neighbourhood goes as the new one comes in, and the
    // cache never holds more than its budget.
    cache.Want(zyp_display::ReadAheadOrder(series, 2, -1, cache.budget()));
    EXPECT_TRUE(cache.Get(series[2].key).image);
    cache.WaitIdle();
    // The second neighbourhood is s0 to s4 and shares nothing with s9 to s13, hence five evictions
    // and five entries. peakBytes also covers the time in between, so room has to be made before a
    // new slice is added.
    const zyp_display::CacheStats stats = cache.Stats();
    EXPECT_LE(stats.peakBytes, budget);
    EXPECT_LE(stats.bytes, budget);
    EXPECT_EQ(stats.entries, 5u);
    EXPECT_EQ(stats.evicted, 5u);
    EXPECT_FALSE(cache.Holds(series[11].key));
    EXPECT_TRUE(cache.Holds(series[1].key));

    // Held: answered without the worker.
    const std::uint64_t decoded = stats.decoded;
    EXPECT_TRUE(cache.Get(series[1].key).image);
    EXPECT_EQ(cache.Stats().decoded, decoded);
    EXPECT_EQ(cache.Stats().hits, 1u);
}

TEST(SliceCache, ASliceLargerThanTheBudgetIsStillShown)
{
    Decoder decoder;
    // A budget of 100 bytes against slices of 10000: the requested slice is kept anyway, but no
    // neighbour is read ahead.
    SliceCache cache(100, decoder.Function());
    const std::vector<Slice> series = MakeSeries(3);
    cache.Want(zyp_display::ReadAheadOrder(series, 1, 0, cache.budget()));
    EXPECT_TRUE(cache.Get(series[1].key).image);
    cache.WaitIdle();
    EXPECT_EQ(decoder.Order(), std::vector<std::string>{"s1"});
    // The next one replaces it.
    EXPECT_TRUE(cache.Get(series[2].key).image);
    EXPECT_EQ(cache.Stats().entries, 1u);
}

TEST(SliceCache, AFailedSliceSaysWhyAndIsNotReadAgain)
{
    Decoder decoder;
    // 1 MiB is ample here, so a second read could not be blamed on eviction.
    SliceCache cache(1 << 20, decoder.Function());
    const SliceKey bad{"bad-slice", 1};
    const CachedSlice first = cache.Get(bad);
    EXPECT_FALSE(first.image);
    EXPECT_EQ(first.error, "bad-slice: broken");
    // The failure is remembered with its text; a retry would add a second entry to the decoder's
    // order.
    EXPECT_EQ(cache.Get(bad).error, "bad-slice: broken");
    EXPECT_EQ(decoder.Order().size(), 1u);
}

TEST(SliceCache, TheWorkerEndsWithTheCacheEvenInTheMiddleOfARead)
{
    // Workers are counted relative to this value, so the test does not depend on there being none
    // beforehand.
    const int before = SliceCache::LiveWorkers();
    // These outlive the cache because its worker uses them through the decoder's references.
    std::mutex mutex;
    std::condition_variable changed;
    bool reading = false;
    bool release = false;
    {
        SliceCache cache(1 << 20, [&](const SliceKey&) {
            std::unique_lock<std::mutex> lock(mutex);
            reading = true;
            changed.notify_all();
            // Holds the worker inside the read until the test sets release; waiting gives up the
            // mutex, so the test can take it.
            changed.wait(lock, [&] { return release; });
            return SourceImage{};
        });
        EXPECT_EQ(SliceCache::LiveWorkers(), before + 1);
        cache.Want(MakeSeries(4));
        {
            std::unique_lock<std::mutex> lock(mutex);
            // From here the worker is known to be in the middle of a read, not merely started. The
            // lock must be dropped before Close, or the worker could not wake from its wait and
            // finish.
            changed.wait(lock, [&] { return reading; });
            release = true;
            changed.notify_all();
        }
        cache.Close();
        // The worker is already gone when Close returns; the check after the block shows that the
        // destructor does not count it down again.
        EXPECT_EQ(SliceCache::LiveWorkers(), before);
        // Closed: what is not held is refused at once.
        EXPECT_FALSE(cache.Get({"never-wanted", 1}).error.empty());
    }
    EXPECT_EQ(SliceCache::LiveWorkers(), before);
}

}  // namespace
}  // namespace series_test
