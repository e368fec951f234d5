#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "tarvine/core/time.hpp"
#include "tarvine/models/clip.hpp"
#include "tarvine/models/ids.hpp"
#include "tarvine/models/kinds.hpp"
#include "tarvine/models/model_error.hpp"
#include "tarvine/models/transition.hpp"

namespace tarvine::models {

// The kind rule: media clips go on Video and Audio tracks; a generated clip
// only on the track kind of its generator (Text on Text; SolidColor, Shape,
// Sticker and Lottie on Sticker; Effect, Filter, Adjustment on their own).
[[nodiscard]] bool accepts(TrackKind kind, const ClipSource& content);

struct Track {
    TrackId id;
    TrackKind kind = TrackKind::Video;  // fixed at creation
    std::string name;
    bool enabled = true;
    bool muted = false;
    bool locked = false;
    bool pinned = false;
    bool main = false;  // only through the main-track rule
    bool duck_source = false;
    std::unordered_map<ClipId, Clip> clips;
    std::vector<Transition> transitions;  // at most one per left clip

    bool operator==(const Track&) const = default;

    // A new track: enabled, not muted, not locked, not main, not a duck source.
    [[nodiscard]] static Track make(TrackId track_id, TrackKind kind, std::string name,
                                    bool pinned = false);

    [[nodiscard]] const Clip* clip(ClipId clip_id) const;
    [[nodiscard]] Clip* clip(ClipId clip_id);

    // The clips in no defined order.
    [[nodiscard]] const std::unordered_map<ClipId, Clip>& clips_iter() const { return clips; }

    // Sorted by (timeline start value, ClipId).
    [[nodiscard]] std::vector<const Clip*> clips_sorted() const;

    // The largest start + duration over the clips, 0 when empty.
    [[nodiscard]] std::int64_t end() const;

    [[nodiscard]] const Transition* transition_after(ClipId left) const;
    [[nodiscard]] Transition* transition_after(ClipId left);

    // Whether `range` overlaps a clip other than `skip` (half-open ranges;
    // clips and ranges of duration <= 0 overlap nothing). A clip at another
    // start rate than range.start's is a RateMismatch.
    [[nodiscard]] std::expected<bool, ModelError> overlapping_clip(
        const core::TimeRange& range, std::optional<ClipId> skip = std::nullopt) const;

    // Both on this track and left ends exactly where right starts.
    [[nodiscard]] bool clips_adjacent(ClipId left, ClipId right) const;

    // Replaces in place the transition with the same left clip, else appends.
    void upsert_transition(Transition t);
};

}  // namespace tarvine::models
