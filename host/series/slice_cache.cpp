/*
 * Serves decoded slices to callers while one worker thread does the reading. Want() and Get() edit
 * the wish list, Work() takes the first wish within the budget that is not held, decodes it and
 * stores the result. The mutex guards the wish list, entries, counters and flags, and is released
 * during decoding. work_ wakes the worker; ready_ wakes callers in Get() and WaitIdle(). The
 * private helpers take no lock, so their callers must hold it.
 */
#include "series/slice_cache.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <optional>
#include <set>

#include "reading/image_file.h"
#include "tool_error.h"

namespace zyp_display {
namespace {

std::atomic<int> liveWorkers{0};

// What an entry costs beyond its pixels: the image, its strings, the map node.
constexpr std::uint64_t kEntryOverhead = 512;

// The files' own reader; one file kept open for the frames that follow.
class FileReader {
public:
    SourceImage Read(const SliceKey& key)
    {
        // If opening a file throws, file_ stays empty while path_ still names the earlier one;
        // testing file_ too makes the next read open again.
        if (!file_ || path_ != key.path) {
            file_.reset();
            file_.emplace(key.path);
            path_ = key.path;
        }
        return file_->Frame(key.frame);
    }

private:
    std::optional<ImageFile> file_;
    std::string path_;
};

}  // namespace

SliceCache::SliceCache(std::uint64_t budgetBytes, Decoder decoder) : budget_(budgetBytes), decoder_(std::move(decoder))
{
    if (!decoder_) {
        // Shared because std::function needs a copyable callable; the capture keeps the reader
        // alive as long as the decoder.
        auto reader = std::make_shared<FileReader>();
        decoder_ = [reader](const SliceKey& key) { return reader->Read(key); };
    }
    // Counted here, so the count is right as soon as the cache exists.
    ++liveWorkers;
    worker_ = std::thread([this] {
        Work();
        --liveWorkers;
    });
}

SliceCache::~SliceCache()
{
    Close();
}

void SliceCache::Close()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex, so a thread that has just tested stop_ cannot miss the wake-up
        // before it sleeps.
        stop_ = true;
    }
    work_.notify_all();
    ready_.notify_all();
    if (worker_.joinable()) {
        // Joined without the lock, which the worker needs to finish its loop.
        worker_.join();
    }
}

int SliceCache::LiveWorkers()
{
    return liveWorkers.load();
}

void SliceCache::Want(std::vector<Slice> slices)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        wanted_ = std::move(slices);
        Evict();
    }
    work_.notify_one();
}

bool SliceCache::Holds(const SliceKey& key) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.count(IdOf(key)) != 0;
}

CachedSlice SliceCache::Get(const SliceKey& key)
{
    std::unique_lock<std::mutex> lock(mutex_);
    const Id id = IdOf(key);
    auto held = entries_.find(id);
    if (held != entries_.end()) {
        ++stats_.hits;
        held->second.lastUse = ++useClock_;
        return held->second.slice;
    }
    if (stop_) {
        return {nullptr, key.path + ": the slice cache is closed"};
    }
    ++stats_.waits;
    // ready_ also signals other slices and idleness, so each wake-up looks again. Want() may have
    // replaced the list meanwhile, in which case the key is put back in front.
    while (!stop_ && (held = entries_.find(id)) == entries_.end()) {
        // First in the wish list, so the worker reads it next and keeps it.
        if (wanted_.empty() || !(wanted_.front().key == key)) {
            Slice first;
            first.key = key;
            wanted_.insert(wanted_.begin(), std::move(first));
            work_.notify_one();
        }
        ready_.wait(lock);
    }
    // When stop_ ends the loop the lookup is skipped, and held is still end() from the test
    // before.
    if (held == entries_.end()) {
        return {nullptr, key.path + ": the slice cache is closed"};
    }
    held->second.lastUse = ++useClock_;
    return held->second.slice;
}

CacheStats SliceCache::Stats() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    CacheStats stats = stats_;
    // The entry count is taken from the map here; stats_ itself does not keep it up to date.
    stats.entries = entries_.size();
    return stats;
}

std::vector<std::size_t> SliceCache::WithinBudget() const
{
    std::vector<std::size_t> within;
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < wanted_.size(); ++i) {
        const auto held = entries_.find(IdOf(wanted_[i].key));
        // A slice of unknown size counts as its overhead until it is read.
        const std::uint64_t bytes = held != entries_.end() ? held->second.bytes
                                                          : wanted_[i].expectedBytes + kEntryOverhead;
        total += bytes;
        // Stops at the first slice that does not fit, even if a later, smaller one would. With a
        // budget of 1,000,000 and three unread slices of 400,000 expected bytes, the totals are
        // 400,512, 801,024 and 1,201,536, so indices 0 and 1 are returned.
        if (i > 0 && total > budget_) {
            break;
        }
        within.push_back(i);
    }
    return within;
}

void SliceCache::Evict(std::uint64_t incoming)
{
    if (stats_.bytes + incoming <= budget_) {
        return;
    }
    std::set<Id> kept;
    for (std::size_t i : WithinBudget()) {
        kept.insert(IdOf(wanted_[i].key));
    }
    while (stats_.bytes + incoming > budget_) {
        auto oldest = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (kept.count(it->first) == 0 && (oldest == entries_.end() || it->second.lastUse < oldest->second.lastUse)) {
                oldest = it;
            }
        }
        if (oldest == entries_.end()) {
            return;  // only wanted slices left: the one shown may exceed a tiny budget
        }
        // Subtracted before the erase, which invalidates the iterator; stats_.bytes must remain
        // the sum of the entries' bytes.
        stats_.bytes -= oldest->second.bytes;
        entries_.erase(oldest);
        ++stats_.evicted;
    }
}

std::optional<SliceKey> SliceCache::Next() const
{
    for (std::size_t i : WithinBudget()) {
        // A failed read is held as an entry too, so it is not tried again until evicted.
        if (entries_.count(IdOf(wanted_[i].key)) == 0) {
            return wanted_[i].key;
        }
    }
    return std::nullopt;
}

void SliceCache::WaitIdle()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // reading_ is tested as well because a slice dropped from the list during its decoding no
    // longer shows up in Next().
    ready_.wait(lock, [&] { return stop_ || (!reading_ && !Next()); });
}

void SliceCache::Work()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        const std::optional<SliceKey> next = Next();
        if (!next) {
            ready_.notify_all();  // idle
            // The lock is held from Next() to this wait, so a new wish cannot slip in between
            // unnoticed.
            work_.wait(lock);
            continue;
        }
        reading_ = true;
        // Room first, so the slice being read never takes the cache over its budget.
        for (const Slice& wanted : wanted_) {
            if (wanted.key == *next) {
                Evict(wanted.expectedBytes + kEntryOverhead);
                break;
            }
        }
        // Other callers can use the cache during decoding; next is a copy, so replacing the wish
        // list does not affect it.
        lock.unlock();
        Entry entry;
        // Errors become part of the entry, since an exception leaving the thread function would
        // end the process. ToolError comes before its base std::exception, and its text is used
        // without adding the path.
        try {
            entry.slice.image = std::make_shared<const SourceImage>(decoder_(*next));
        } catch (const ToolError& error) {
            entry.slice.error = error.what();
        } catch (const std::bad_alloc&) {
            entry.slice.error = next->path + ": out of memory";
        } catch (const std::exception& error) {
            entry.slice.error = next->path + ": " + error.what();
        }
        entry.bytes = kEntryOverhead + (entry.slice.image ? entry.slice.image->pixels.size() : 0);
        lock.lock();
        reading_ = false;
        entry.lastUse = ++useClock_;
        ++stats_.decoded;
        stats_.bytes += entry.bytes;
        // Only the worker inserts, and only keys not held, so no entry's bytes are counted twice.
        entries_[IdOf(*next)] = std::move(entry);
        stats_.peakBytes = std::max(stats_.peakBytes, stats_.bytes);
        // The real size may exceed the expected one, so the budget is enforced again.
        Evict();
        ready_.notify_all();
    }
}

std::vector<Slice> ReadAheadOrder(const std::vector<Slice>& slices, std::size_t current, int direction,
                                  std::uint64_t budgetBytes)
{
    std::vector<Slice> order;
    if (current >= slices.size()) {
        return order;
    }
    std::uint64_t total = 0;
    auto take = [&](std::size_t i) {
        total += slices[i].expectedBytes + kEntryOverhead;
        order.push_back(slices[i]);
    };
    take(current);
    const int ahead = direction < 0 ? -1 : 1;
    const int aheadPerBehind = direction == 0 ? 1 : 2;
    std::size_t forward = 1;
    std::size_t backward = 1;
    auto inside = [&](int sign, std::size_t distance) {
        // Comparing distance with current avoids unsigned wrap-around below index 0.
        return sign > 0 ? current + distance < slices.size() : distance <= current;
    };
    // The total is tested before each take, so the last slice may pass the budget. With ten
    // slices, current 5, direction 1 and ample budget, the order is 5, 6, 7, 4, 8, 9, 3, 2, 1, 0:
    // once one side runs out, the other continues alone.
    while (total <= budgetBytes && (inside(ahead, forward) || inside(-ahead, backward))) {
        for (int k = 0; k < aheadPerBehind && inside(ahead, forward) && total <= budgetBytes; ++k, ++forward) {
            take(ahead > 0 ? current + forward : current - forward);
        }
        if (inside(-ahead, backward) && total <= budgetBytes) {
            take(ahead > 0 ? current - backward : current + backward);
            ++backward;
        }
    }
    return order;
}

}  // namespace zyp_display
