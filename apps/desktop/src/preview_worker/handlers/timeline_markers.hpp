#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "preview_worker/links.hpp"
#include "tarvine/engine/engine.hpp"
#include "tarvine/models/marker.hpp"

// Timeline markers and track management: each a single engine step,
// published only when the engine accepted it.
namespace tarvine::desktop::preview_worker::markers_tracks {

// "teal" ... "green", exactly; any other text names no colour.
[[nodiscard]] std::optional<models::MarkerColor> marker_color(std::string_view text);

void add_marker(engine::Engine& engine, std::string_view name, std::string_view color, std::int64_t tick,
                core::Rational rate, const WorkerLinks& links);
void set_marker(engine::Engine& engine, std::string_view marker, std::string_view name, std::string_view color,
                std::int64_t tick, core::Rational rate, const WorkerLinks& links);
void remove_marker(engine::Engine& engine, std::string_view marker, const WorkerLinks& links);
void set_track_name(engine::Engine& engine, std::string_view track, std::string_view name, const WorkerLinks& links);
void move_track(engine::Engine& engine, std::string_view track, std::uint64_t index, const WorkerLinks& links);
void remove_track(engine::Engine& engine, std::string_view track, const WorkerLinks& links);

}  // namespace tarvine::desktop::preview_worker::markers_tracks
