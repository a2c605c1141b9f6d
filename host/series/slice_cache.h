// Decoded slices kept within a byte budget, read on one worker thread: the
// host says which slices it wants, most wanted first (the one shown, then its
// neighbours), and the worker decodes those it does not hold while they fit
// the budget. Slices nobody wants any more go first, least recently used
// first, when the budget is full. The worker is stopped and joined by Close()
// or the destructor: no thread outlives the cache.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "reading/source_image.h"
#include "series/slice_order.h"

namespace zyp_display {

// 512 MiB: a 512 x 512 16-bit series of 1,000 slices (a long CT) held whole,
// so it scrolls without the disk, while the viewer stays far below the memory
// of any machine that runs it. The option --cache-size changes it.
inline constexpr std::uint64_t kDefaultCacheBytes = std::uint64_t{512} << 20;

struct CachedSlice {
    std::shared_ptr<const SourceImage> image;  // null when it could not be read
    std::string error;                         // why not
};

struct CacheStats {
    std::uint64_t bytes = 0;      // decoded bytes held now
    std::uint64_t peakBytes = 0;  // the most ever held
    std::size_t entries = 0;
    std::uint64_t decoded = 0;    // slices the worker read
    std::uint64_t hits = 0;       // Get() answered from the cache
    std::uint64_t waits = 0;      // Get() that had to wait for the worker
    std::uint64_t evicted = 0;
};

class SliceCache {
public:
    // Runs on the worker; throws ToolError for a slice that cannot be read.
    using Decoder = std::function<SourceImage(const SliceKey&)>;

    // decoder: empty for the files' own reader (the last file kept open, so
    // a multi-frame file is not read again for each frame).
    explicit SliceCache(std::uint64_t budgetBytes = kDefaultCacheBytes, Decoder decoder = {});
    ~SliceCache();
    SliceCache(const SliceCache&) = delete;
    SliceCache& operator=(const SliceCache&) = delete;

    // Stops the worker after the slice it is reading and joins it. Idempotent.
    void Close();

    // The slices wanted, most wanted first; replaces the earlier wish.
    void Want(std::vector<Slice> slices);
    // The slice, read now by the worker if it is not held (it becomes the most
    // wanted one meanwhile). After Close() a slice not held has an error.
    CachedSlice Get(const SliceKey& key);
    // The slice if held, without waiting.
    bool Holds(const SliceKey& key) const;
    // Waits until the worker has read every wanted slice within the budget.
    void WaitIdle();

    CacheStats Stats() const;
    std::uint64_t budget() const { return budget_; }
    // Worker threads of every cache running now (for the tests).
    static int LiveWorkers();

private:
    struct Entry {
        CachedSlice slice;
        std::uint64_t bytes = 0;
        std::uint64_t lastUse = 0;
    };
    using Id = std::pair<std::string, std::int32_t>;
    static Id IdOf(const SliceKey& key) { return {key.path, key.frame}; }

    void Work();
    // The next wanted slice within the budget that is not held.
    std::optional<SliceKey> Next() const;
    // Wanted slices within the budget, in order; the first always.
    std::vector<std::size_t> WithinBudget() const;
    // Forgets unwanted slices, least recently used first, until the held
    // bytes and `incoming` more fit the budget.
    void Evict(std::uint64_t incoming = 0);

    const std::uint64_t budget_;
    Decoder decoder_;
    mutable std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable ready_;
    std::vector<Slice> wanted_;
    std::map<Id, Entry> entries_;
    std::uint64_t useClock_ = 0;
    CacheStats stats_;
    bool stop_ = false;
    bool reading_ = false;
    std::thread worker_;
};

// The slices to want around slice `current` of a series: it, then its
// neighbours outwards, two ahead in the direction of the last step (+1 or -1,
// 0 for both alike) for each one behind, until their expected bytes fill
// the budget.
std::vector<Slice> ReadAheadOrder(const std::vector<Slice>& slices, std::size_t current, int direction,
                                  std::uint64_t budgetBytes);

}  // namespace zyp_display
