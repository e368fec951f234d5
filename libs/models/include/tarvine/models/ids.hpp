#pragma once

#include <atomic>
#include <compare>
#include <cstdint>
#include <expected>
#include <functional>
#include <iosfwd>
#include <limits>
#include <string>
#include <string_view>

namespace tarvine::models {

// An id counter that has reached its maximum and can hand out no more ids.
struct IdsExhausted {
    std::string_view kind;  // "ClipId", "TrackId", ...
    bool operator==(const IdsExhausted&) const = default;
};

// A typed 64-bit identifier. Each kind has a process-wide counter starting at
// 1; 0 is never handed out. Ids read from a file raise the counter past them
// so that later ids never collide with stored ones.
template <class Tag>
struct Id {
    std::uint64_t value = 0;

    auto operator<=>(const Id&) const = default;

    static constexpr std::string_view type_name() { return Tag::name; }

    // Draws the next id. Refuses rather than wrapping when the counter is at
    // its maximum (which only an id read from a file can bring about).
    [[nodiscard]] static std::expected<Id, IdsExhausted> next() {
        std::uint64_t cur = counter_.load();
        do {
            if (cur == std::numeric_limits<std::uint64_t>::max()) {
                return std::unexpected(IdsExhausted{Tag::name});
            }
        } while (!counter_.compare_exchange_weak(cur, cur + 1));
        return Id{cur};
    }

    // Raises the counter to at least id + 1 (saturating at the maximum).
    static void observe(Id id) {
        const std::uint64_t want = id.value == std::numeric_limits<std::uint64_t>::max()
                                       ? id.value
                                       : id.value + 1;
        std::uint64_t cur = counter_.load();
        while (cur < want && !counter_.compare_exchange_weak(cur, want)) {
        }
    }

    // The value the next call of next() would hand out.
    [[nodiscard]] static std::uint64_t peek_counter() { return counter_.load(); }

    // "ClipId#7"
    [[nodiscard]] std::string to_string() const {
        return std::string(Tag::name) + "#" + std::to_string(value);
    }
    // "ClipId(7)"
    [[nodiscard]] std::string debug_string() const {
        return std::string(Tag::name) + "(" + std::to_string(value) + ")";
    }

private:
    static inline std::atomic<std::uint64_t> counter_{1};
};

template <class Tag>
std::ostream& operator<<(std::ostream& os, Id<Tag> id) {
    return os << id.to_string();
}

namespace id_tags {
struct Track { static constexpr std::string_view name = "TrackId"; };
struct Clip { static constexpr std::string_view name = "ClipId"; };
struct Media { static constexpr std::string_view name = "MediaId"; };
struct Marker { static constexpr std::string_view name = "MarkerId"; };
struct Link { static constexpr std::string_view name = "LinkId"; };
struct Project { static constexpr std::string_view name = "ProjectId"; };
struct Template { static constexpr std::string_view name = "TemplateId"; };
}  // namespace id_tags

using TrackId = Id<id_tags::Track>;
using ClipId = Id<id_tags::Clip>;
using MediaId = Id<id_tags::Media>;
using MarkerId = Id<id_tags::Marker>;
using LinkId = Id<id_tags::Link>;
using ProjectId = Id<id_tags::Project>;
using TemplateId = Id<id_tags::Template>;

}  // namespace tarvine::models

template <class Tag>
struct std::hash<tarvine::models::Id<Tag>> {
    std::size_t operator()(tarvine::models::Id<Tag> id) const noexcept {
        return std::hash<std::uint64_t>{}(id.value);
    }
};
