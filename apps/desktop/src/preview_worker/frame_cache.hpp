#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>

#include "preview_worker/command.hpp"
#include "preview_worker/frame_fit.hpp"
#include "preview_worker/links.hpp"

namespace tarvine::desktop::preview_worker {

// A frame is cached for the tick, the engine revision it shows and the size
// it was rendered at; frames of older revisions are never asked for again
// and leave by eviction.
struct FrameKey {
    std::int64_t tick = 0;
    std::uint64_t revision = 0;
    Bound bound;
    bool operator==(const FrameKey&) const = default;
};

struct FrameKeyHash {
    std::size_t operator()(const FrameKey& k) const noexcept;
};

// Recently rendered frames, bounded by their pixel bytes. Eviction takes the
// least recently used entry from the front of a use-ordered list, so neither
// a hit nor an insert scans the cache.
class FrameCache {
public:
    static constexpr std::uint64_t kCapacityBytes = 268'435'456;

    explicit FrameCache(std::uint64_t capacity_bytes = kCapacityBytes) : capacity_(capacity_bytes) {}

    // The frame, now the most recently used; null on a miss.
    Frame get(const FrameKey& key);
    // Stores the frame as the most recent, replacing one under the same key,
    // then drops the least recent ones while over capacity (never the last
    // one left).
    void insert(const FrameKey& key, Frame frame);
    // Empties the cache and reports what it held.
    CacheCounts take_all();

    [[nodiscard]] CacheCounts counts() const { return {index_.size(), bytes_}; }
    [[nodiscard]] bool contains(const FrameKey& key) const { return index_.contains(key); }

private:
    struct Entry {
        FrameKey key;
        Frame frame;
    };
    using Order = std::list<Entry>;  // least recently used first

    static std::uint64_t bytes_of(const Frame& frame);

    std::uint64_t capacity_;
    std::uint64_t bytes_ = 0;
    Order order_;
    std::unordered_map<FrameKey, Order::iterator, FrameKeyHash> index_;
};

}  // namespace tarvine::desktop::preview_worker
