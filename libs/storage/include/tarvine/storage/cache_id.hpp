#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string_view>

namespace tarvine::storage {

// Who can bring a cache's contents back once it is gone.
enum class CacheKind : std::uint8_t { Disposable, Redownloadable, UserData };

// Where a cache lives.
enum class CacheTier : std::uint8_t { Memory, Disk };

// "disposable", "redownloadable", "user_data".
[[nodiscard]] std::string_view cache_kind_text(CacheKind kind);
// "memory", "disk".
[[nodiscard]] std::string_view cache_tier_text(CacheTier tier);

// One of the twelve caches the program keeps. The order of the values is the
// order in which every operation visits the caches.
class CacheId {
public:
    enum class Value : std::uint8_t {
        PreviewFrames,
        LibraryThumbnails,
        TimelineFilmstrips,
        TimelineWaveforms,
        Proxies,
        Analysis,
        AiModels,
        Download,
        Catalog,
        Luts,
        Lottie,
        Templates,
    };
    using enum Value;

    static constexpr std::size_t kCount = 12;

    constexpr CacheId(Value value) : value_(value) {}  // NOLINT(google-explicit-constructor)

    // The cache whose text form is exactly `text` (case included).
    [[nodiscard]] static std::optional<CacheId> parse(std::string_view text);

    // Every cache in table order.
    [[nodiscard]] static constexpr std::array<CacheId, kCount> all() {
        return {PreviewFrames, LibraryThumbnails, TimelineFilmstrips, TimelineWaveforms,
                Proxies,       Analysis,          AiModels,           Download,
                Catalog,       Luts,              Lottie,             Templates};
    }

    [[nodiscard]] constexpr Value value() const { return value_; }
    [[nodiscard]] constexpr std::size_t index() const { return static_cast<std::size_t>(value_); }

    // The text form ("preview_frames", "ai_models", ...): the key of the
    // cache in the settings file and its name in messages.
    [[nodiscard]] std::string_view text() const;
    // What the user sees ("AI models").
    [[nodiscard]] std::string_view label() const;
    // The folder under the storage root; none for a memory cache.
    [[nodiscard]] std::optional<std::string_view> default_folder() const;
    [[nodiscard]] CacheKind kind() const;
    [[nodiscard]] CacheTier tier() const;
    [[nodiscard]] bool on_disk() const { return tier() == CacheTier::Disk; }

    friend constexpr bool operator==(CacheId, CacheId) = default;
    friend constexpr auto operator<=>(CacheId a, CacheId b) { return a.value_ <=> b.value_; }

private:
    Value value_;
};

std::ostream& operator<<(std::ostream& os, CacheId id);

}  // namespace tarvine::storage
