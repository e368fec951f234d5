#pragma once

// The compound edits: several model edits that succeed together or are
// rolled back, leaving one undo entry that reverses all of them.

#include <expected>
#include <optional>

#include "tarvine/core/time.hpp"
#include "tarvine/engine/clip_placement_actions.hpp"
#include "tarvine/engine/undo_entry.hpp"
#include "tarvine/models/ids.hpp"

namespace tarvine::engine::action::edit {

// Puts a media clip at `start` on the track and pushes every clip of the
// track that starts at or after `start` later by the new clip's length.
[[nodiscard]] std::expected<CreatedClip, EngineError> ripple_insert(EditContext& ctx,
                                                                    models::TrackId track,
                                                                    models::MediaId media,
                                                                    core::TimeRange source,
                                                                    core::RationalTime start);

// The insertion length of a source duration on a timeline of `rate`, in
// ticks of `rate`: converted with halves away from zero, at least 1.
[[nodiscard]] std::int64_t insertion_length(core::RationalTime duration, core::Rational rate);

// Holds the frame of a video clip at `at` for `duration`: cuts the clip at
// `at` when `at` lies inside it, pushes the rest of the track later and puts
// a freeze-frame clip into the gap.
[[nodiscard]] std::expected<CreatedClip, EngineError> freeze_frame(EditContext& ctx,
                                                                   models::ClipId clip,
                                                                   core::RationalTime at,
                                                                   core::RationalTime duration);

// Moves a video clip's sound into a linked clip of its own on an audio
// track, creating the track when none has room.
[[nodiscard]] std::expected<CreatedClip, EngineError> extract_audio(
    EditContext& ctx, models::ClipId clip, std::optional<models::TrackId> target_track);

}  // namespace tarvine::engine::action::edit
