#pragma once

// A fixed table of rows named by string keys, matched exactly, with the rows
// grouped by key length: a key is compared only with the keys of its own
// length, and a length that no key has is refused at once.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarvine::desktop::timeline_ui {

template <class Row, std::size_t N, std::size_t MaxLength = 32, std::size_t PerLength = 8>
class KeyIndex {
public:
    constexpr explicit KeyIndex(const std::array<Row, N>& rows) : rows_(rows) {
        for (std::size_t i = 0; i < N; ++i) {
            const std::size_t n = rows_[i].key.size();
            if (n > MaxLength) throw "a key is longer than the length index";
            if (counts_[n] == PerLength) throw "too many keys of one length";
            buckets_[n][counts_[n]++] = static_cast<std::uint8_t>(i);
        }
    }

    [[nodiscard]] constexpr const Row* find(std::string_view key) const noexcept {
        if (key.size() > MaxLength) return nullptr;
        const auto& bucket = buckets_[key.size()];
        for (std::uint8_t i = 0; i < counts_[key.size()]; ++i) {
            if (rows_[bucket[i]].key == key) return &rows_[bucket[i]];
        }
        return nullptr;
    }

    [[nodiscard]] constexpr const std::array<Row, N>& rows() const noexcept { return rows_; }

private:
    std::array<Row, N> rows_;
    std::array<std::array<std::uint8_t, PerLength>, MaxLength + 1> buckets_{};
    std::array<std::uint8_t, MaxLength + 1> counts_{};
};

}  // namespace tarvine::desktop::timeline_ui
