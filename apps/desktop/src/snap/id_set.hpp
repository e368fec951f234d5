#pragma once

// A set of clip ids for the membership tests the queries make for every
// clip of the view. A small bit filter answers most misses before the hash
// set is consulted, since nearly every clip of a large view is not in the
// set. Borrows the strings it was built from.

#include <bitset>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

namespace tarvine::desktop::snap {

class IdSet {
public:
    explicit IdSet(std::span<const std::string> ids) {
        set_.reserve(ids.size());
        for (const std::string& id : ids) {
            set_.insert(id);
            filter_.set(slot(id));
        }
    }
    [[nodiscard]] bool contains(std::string_view id) const {
        return filter_.test(slot(id)) && set_.contains(id);
    }
    [[nodiscard]] bool empty() const { return set_.empty(); }

    static constexpr std::size_t kSlots = 8192;

    // FNV-1a, folded onto the filter.
    [[nodiscard]] static std::size_t slot(std::string_view id) {
        std::uint64_t h = 1469598103934665603ULL;
        for (const char c : id) {
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ULL;
        }
        return static_cast<std::size_t>((h ^ (h >> 29)) % kSlots);
    }

private:
    std::unordered_set<std::string_view> set_;
    std::bitset<kSlots> filter_;
};

}  // namespace tarvine::desktop::snap
