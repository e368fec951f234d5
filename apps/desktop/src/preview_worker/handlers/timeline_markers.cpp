#include "preview_worker/handlers/timeline_markers.hpp"

#include <algorithm>
#include <array>
#include <string>

#include <fmt/format.h>

#include "preview_worker/edit_helpers.hpp"
#include "preview_worker/ids.hpp"
#include "preview_worker/log.hpp"
#include "preview_worker/publish.hpp"
#include "tarvine/fs/utf8.hpp"
#include "tarvine/engine/outcome.hpp"

namespace tarvine::desktop::preview_worker::markers_tracks {
namespace {

constexpr std::string_view kTarget = "tarvine_desktop::preview_worker::markers_tracks";

constexpr std::array<std::string_view, 8> kColors{"teal", "blue", "purple", "pink",
                                                   "red",  "orange", "yellow", "green"};

std::optional<models::MarkerId> parse_marker(std::string_view text, std::string_view label) {
    const auto parsed = parse_id(text);
    if (!parsed) {
        log_event(kTarget, spdlog::level::err, fmt::format("{} ignored: unparsable marker id", label),
                  {{"marker", std::string(text)}});
        return std::nullopt;
    }
    return models::MarkerId{*parsed};
}

std::optional<models::TrackId> parse_track(std::string_view text, std::string_view label) {
    const auto parsed = parse_id(text);
    if (!parsed) {
        log_event(kTarget, spdlog::level::err, fmt::format("{} ignored: unparsable track id", label),
                  {{"track", std::string(text)}});
        return std::nullopt;
    }
    return models::TrackId{*parsed};
}

}  // namespace

std::optional<models::MarkerColor> marker_color(std::string_view text) {
    for (std::size_t i = 0; i < kColors.size(); ++i) {
        if (kColors[i] == text) return static_cast<models::MarkerColor>(i);
    }
    return std::nullopt;
}

void add_marker(engine::Engine& engine, std::string_view name, std::string_view color, std::int64_t tick,
                core::Rational rate, const WorkerLinks& links) {
    auto applied = engine.apply(engine::action::AddMarker{
        std::string(name), core::RationalTime{std::max<std::int64_t>(tick, 0), rate}, marker_color(color)});
    if (!applied) {
        log_event(kTarget, spdlog::level::err, fmt::format("add marker failed: {}", applied.error().message()),
                  {{"at_tick", std::to_string(tick)}});
        return;
    }
    const auto* edited = std::get_if<engine::outcome::Edited>(&*applied);
    const auto* created =
        edited != nullptr ? std::get_if<models::project_change::CreatedMarker>(&edited->change) : nullptr;
    if (created == nullptr) {
        log_event(kTarget, spdlog::level::err,
                  fmt::format("unexpected add-marker outcome: {}", engine::debug_string(*applied)),
                  {{"at_tick", std::to_string(tick)}});
        return;
    }
    log_event(kTarget, spdlog::level::info, "added timeline marker",
              {{"id", created->marker.to_string()}, {"at_tick", std::to_string(tick)}});
    publish::publish_projection(engine, links);
}

void set_marker(engine::Engine& engine, std::string_view marker, std::string_view name, std::string_view color,
                std::int64_t tick, core::Rational rate, const WorkerLinks& links) {
    const auto id = parse_marker(marker, "set-marker");
    if (!id) return;
    models::MarkerColor chosen = models::MarkerColor::Teal;
    if (const auto named = marker_color(color)) {
        chosen = *named;
    } else if (const models::Marker* found = engine.project().timeline.marker(*id)) {
        chosen = found->color;
    }
    if (auto failed = edit_helpers::apply_logged(
            engine, engine::action::SetMarker{*id, core::RationalTime{std::max<std::int64_t>(tick, 0), rate},
                                              std::string(name), chosen})) {
        log_event(kTarget, spdlog::level::err, fmt::format("set marker failed: {}", *failed),
                  {{"marker_id", id->to_string()}});
        return;
    }
    log_event(kTarget, spdlog::level::info, "updated timeline marker",
              {{"marker_id", id->to_string()}, {"at_tick", std::to_string(tick)}});
    publish::publish_projection(engine, links);
}

void remove_marker(engine::Engine& engine, std::string_view marker, const WorkerLinks& links) {
    const auto id = parse_marker(marker, "remove-marker");
    if (!id) return;
    if (auto failed = edit_helpers::apply_logged(engine, engine::action::RemoveMarker{*id})) {
        log_event(kTarget, spdlog::level::err, fmt::format("remove marker failed: {}", *failed),
                  {{"marker_id", id->to_string()}});
        return;
    }
    log_event(kTarget, spdlog::level::info, "removed timeline marker", {{"marker_id", id->to_string()}});
    publish::publish_projection(engine, links);
}

void set_track_name(engine::Engine& engine, std::string_view track, std::string_view name, const WorkerLinks& links) {
    const auto id = parse_track(track, "set-track-name");
    if (!id) return;
    const std::string trimmed(fs::utf8::trim_white_space(name));
    if (trimmed.empty()) return;
    if (auto failed = edit_helpers::apply_logged(engine, engine::action::SetTrackName{*id, trimmed})) {
        log_event(kTarget, spdlog::level::err, fmt::format("rename track failed: {}", *failed),
                  {{"track_id", id->to_string()}});
        return;
    }
    log_event(kTarget, spdlog::level::info, "renamed track", {{"track_id", id->to_string()}, {"name", trimmed}});
    publish::publish_projection(engine, links);
}

void move_track(engine::Engine& engine, std::string_view track, std::uint64_t index, const WorkerLinks& links) {
    const auto id = parse_track(track, "move-track");
    if (!id) return;
    if (auto failed = edit_helpers::apply_logged(engine, engine::action::MoveTrack{*id, static_cast<std::size_t>(index)})) {
        log_event(kTarget, spdlog::level::err, fmt::format("move track failed: {}", *failed),
                  {{"track_id", id->to_string()}, {"index", std::to_string(index)}});
        return;
    }
    log_event(kTarget, spdlog::level::info, "moved track",
              {{"track_id", id->to_string()}, {"index", std::to_string(index)}});
    publish::publish_projection(engine, links);
}

void remove_track(engine::Engine& engine, std::string_view track, const WorkerLinks& links) {
    const auto id = parse_track(track, "remove-track");
    if (!id) return;
    if (engine.project().timeline.main_track() == id) {
        log_event(kTarget, spdlog::level::info, "remove-track ignored: main track is permanent",
                  {{"track_id", id->to_string()}});
        return;
    }
    if (auto failed = edit_helpers::apply_logged(engine, engine::action::RemoveTrack{*id})) {
        log_event(kTarget, spdlog::level::err, fmt::format("remove track failed: {}", *failed),
                  {{"track_id", id->to_string()}});
        return;
    }
    log_event(kTarget, spdlog::level::info, "removed track", {{"track_id", id->to_string()}});
    publish::publish_projection(engine, links);
}

}  // namespace tarvine::desktop::preview_worker::markers_tracks
