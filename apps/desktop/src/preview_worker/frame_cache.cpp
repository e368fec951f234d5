#include "preview_worker/frame_cache.hpp"

namespace tarvine::desktop::preview_worker {

std::size_t FrameKeyHash::operator()(const FrameKey& k) const noexcept {
    std::uint64_t h = static_cast<std::uint64_t>(k.tick) * 0x9E3779B97F4A7C15ULL;
    h ^= k.revision + 0x632BE59BD9B4E019ULL + (h << 6) + (h >> 2);
    const std::uint64_t size = (static_cast<std::uint64_t>(k.bound.width) << 32) | k.bound.height;
    h ^= size + 0x94D049BB133111EBULL + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
}

std::uint64_t FrameCache::bytes_of(const Frame& frame) {
    if (!frame) return 0;
    return static_cast<std::uint64_t>(frame->width) * frame->height * 4;
}

Frame FrameCache::get(const FrameKey& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    order_.splice(order_.end(), order_, it->second);
    return it->second->frame;
}

void FrameCache::insert(const FrameKey& key, Frame frame) {
    const std::uint64_t added = bytes_of(frame);
    if (auto it = index_.find(key); it != index_.end()) {
        bytes_ -= bytes_of(it->second->frame);
        it->second->frame = std::move(frame);
        order_.splice(order_.end(), order_, it->second);
    } else {
        order_.push_back(Entry{key, std::move(frame)});
        index_.emplace(key, std::prev(order_.end()));
    }
    bytes_ += added;
    while (bytes_ > capacity_ && order_.size() >= 2) {
        bytes_ -= bytes_of(order_.front().frame);
        index_.erase(order_.front().key);
        order_.pop_front();
    }
}

CacheCounts FrameCache::take_all() {
    const CacheCounts held = counts();
    index_.clear();
    order_.clear();
    bytes_ = 0;
    return held;
}

}  // namespace tarvine::desktop::preview_worker
