#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>

#include "tarvine/engine/action.hpp"
#include "tarvine/engine/engine.hpp"

// What every edit handler shares: applying one action, making a track for a
// drop, placing one clip and removing a track an edit left empty.
namespace tarvine::desktop::preview_worker::edit_helpers {

// Applies one action; the engine's error text on failure, whatever the
// outcome's shape on success. Logs nothing.
std::optional<std::string> apply_logged(engine::Engine& engine, engine::Action action);

// Always makes a new track of `kind`, named by its kind prefix and the
// count of tracks of that kind plus one ("V1", "A3", "ADJ1"), shown at
// `row`. Rows count the tracks the UI shows (Filter tracks left out), row 0
// being the last of the order: the new track goes right after the track
// shown at `row`; a row of 0 or less appends, a row past the shown tracks
// inserts first.
std::expected<models::TrackId, std::string> ensure_track(engine::Engine& engine, models::TrackKind kind,
                                                         std::int64_t row);

// A media stretch or generated content to place.
struct MediaContent {
    models::MediaId media;
    core::TimeRange source;
};
using ClipContent = std::variant<MediaContent, models::Generator>;

// Places one clip at `start_tick` (used as given). A media clip is as long
// as its source range; generated content lasts max(duration_ticks, 1).
std::expected<models::ClipId, std::string> add_clip(engine::Engine& engine, models::TrackId track,
                                                    ClipContent content, std::int64_t duration_ticks,
                                                    std::int64_t start_tick);

// Removes the track when it exists, holds no clip and is neither pinned nor
// the main track; a refusal is logged and leaves the caller's edit standing.
void remove_emptied_track(engine::Engine& engine, models::TrackId track);

}  // namespace tarvine::desktop::preview_worker::edit_helpers
