#pragma once

// Items dragged from the library onto the timeline: media of the pool and
// content the editor generates, and the project's rename.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "preview_worker/command.hpp"
#include "preview_worker/links.hpp"
#include "tarvine/engine/engine.hpp"

namespace tarvine::desktop::preview_worker::clip_place {

inline constexpr std::string_view kClipPlaceTarget = "tarvine_desktop::preview_worker::clip_place";

// The lane a drop goes on, and whether the clip is fitted after the clips
// already there (a lane that was just made or is empty keeps the start).
struct Lane {
    models::TrackId track;
    bool first_fit = false;
};
std::expected<Lane, std::string> lane_of_kind(engine::Engine& engine, models::TrackKind kind,
                                              std::string_view track_id, std::int64_t row);

// The lane kind generated content goes on.
[[nodiscard]] models::TrackKind kind_of_generator(const models::Generator& generator);

void drop_media(engine::Engine& engine, const command::DropMedia& drop, const WorkerLinks& links);
void drop_generated(engine::Engine& engine, const command::DropGenerated& drop, const WorkerLinks& links);
void rename_project(engine::Engine& engine, const std::string& name, const WorkerLinks& links);

}  // namespace tarvine::desktop::preview_worker::clip_place
