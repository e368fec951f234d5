#pragma once

// Queries the renderer asks while it resolves the timeline at a time and
// mixes audio, and the flags the timeline row of each clip carries.

#include <array>
#include <cstdint>
#include <expected>
#include <unordered_set>

#include "tarvine/core/time.hpp"
#include "tarvine/models/clip.hpp"
#include "tarvine/models/clip_timing.hpp"
#include "tarvine/models/model_error.hpp"
#include "tarvine/models/project.hpp"
#include "tarvine/models/track.hpp"

namespace tarvine::models {

// The clip of the track that covers `time` (start inclusive, end
// exclusive), or null. Any clip at another start rate than the time's is a
// RateMismatch, also when no clip covers the time.
[[nodiscard]] std::expected<const Clip*, ModelError> clip_at(const Track& track,
                                                             core::RationalTime time);

// A clip's audio gain at clip-local tick t: its volume with the linear
// fade-in and fade-out ramps of a clip of `duration` ticks applied.
[[nodiscard]] float clip_gain_at(std::int64_t t, std::int64_t duration, const Param<float>& volume,
                                 std::int64_t fade_in, std::int64_t fade_out) noexcept;

// The twelve booleans of a clip's timeline row, in row order: which
// controls apply to the clip on a track of `track_kind`. The last one says
// whether audio can still be extracted from it.
using ClipRowFlags = std::array<bool, 12>;
[[nodiscard]] ClipRowFlags clip_row_flags(const Project& project, const Clip& clip,
                                          TrackKind track_kind);

// The link ids carried by clips on Audio tracks. A row builder that asks
// for the flags of every clip takes this once, so that the extract-audio flag
// costs a set look-up per clip instead of a scan of every audio clip.
struct AudioLinks {
    std::unordered_set<LinkId> links;
};
[[nodiscard]] AudioLinks audio_links(const Timeline& timeline);

// The same flags, answering "has linked audio" from `links`.
[[nodiscard]] ClipRowFlags clip_row_flags(const Project& project, const Clip& clip,
                                          TrackKind track_kind, const AudioLinks& links);

}  // namespace tarvine::models
