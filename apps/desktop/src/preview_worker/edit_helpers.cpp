#include "preview_worker/edit_helpers.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "preview_worker/log.hpp"
#include "tarvine/engine/outcome.hpp"

namespace tarvine::desktop::preview_worker::edit_helpers {
namespace {

constexpr std::string_view kEditHelpersTarget = "tarvine_desktop::preview_worker::edit_helpers";

// Video, Audio, Text, Sticker, Effect, Filter, Adjustment.
constexpr std::array<std::string_view, 7> kPrefixes{"V", "A", "T", "ST", "FX", "F", "ADJ"};

std::size_t insertion_index(const models::Timeline& tl, std::int64_t row) {
    const std::size_t n = tl.order.size();
    if (row <= 0) return n;
    std::vector<std::size_t> shown;  // order indices of the tracks the UI lists
    for (std::size_t i = 0; i < n; ++i) {
        const models::Track* t = tl.track(tl.order[i]);
        if (t != nullptr && t->kind != models::TrackKind::Filter) shown.push_back(i);
    }
    const auto m = static_cast<std::int64_t>(shown.size());
    if (row >= m) return 0;
    return shown[static_cast<std::size_t>(m - 1 - row)] + 1;
}

}  // namespace

std::optional<std::string> apply_logged(engine::Engine& engine, engine::Action action) {
    auto applied = engine.apply(std::move(action));
    if (!applied) return applied.error().message();
    return std::nullopt;
}

std::expected<models::TrackId, std::string> ensure_track(engine::Engine& engine, models::TrackKind kind,
                                                         std::int64_t row) {
    const models::Timeline& tl = engine.project().timeline;
    const auto same_kind = std::count_if(tl.order.begin(), tl.order.end(), [&](models::TrackId id) {
        const models::Track* t = tl.track(id);
        return t != nullptr && t->kind == kind;
    });
    const auto k = static_cast<std::size_t>(kind);
    engine::action::AddTrack add;
    add.kind = kind;
    add.name = fmt::format("{}{}", kPrefixes[std::min(k, kPrefixes.size() - 1)], same_kind + 1);
    add.pinned = false;
    add.index = insertion_index(tl, row);
    auto applied = engine.apply(std::move(add));
    if (!applied) return std::unexpected(applied.error().message());
    if (const auto* edited = std::get_if<engine::outcome::Edited>(&*applied)) {
        if (const auto* created = std::get_if<models::project_change::CreatedTrack>(&edited->change)) {
            return created->track;
        }
    }
    return std::unexpected("unexpected add-track outcome: " + engine::debug_string(*applied));
}

std::expected<models::ClipId, std::string> add_clip(engine::Engine& engine, models::TrackId track,
                                                    ClipContent content, std::int64_t duration_ticks,
                                                    std::int64_t start_tick) {
    const core::Rational rate = engine.project().timeline.frame_rate;
    const core::RationalTime start{start_tick, rate};
    engine::Action action = std::visit(
        [&](auto& c) -> engine::Action {
            if constexpr (std::is_same_v<std::decay_t<decltype(c)>, MediaContent>) {
                return engine::action::AddClip{track, c.media, c.source, start};
            } else {
                return engine::action::AddGenerated{
                    std::move(c), track,
                    core::TimeRange{start, core::RationalTime{std::max<std::int64_t>(duration_ticks, 1), rate}}};
            }
        },
        content);
    auto applied = engine.apply(std::move(action));
    if (!applied) return std::unexpected(applied.error().message());
    if (const auto* edited = std::get_if<engine::outcome::Edited>(&*applied)) {
        if (const auto* created = std::get_if<models::project_change::Created>(&edited->change)) {
            return created->clip;
        }
    }
    return std::unexpected("unexpected add outcome: " + engine::debug_string(*applied));
}

void remove_emptied_track(engine::Engine& engine, models::TrackId track) {
    const models::Track* t = engine.project().timeline.track(track);
    if (t == nullptr || !t->clips.empty() || t->pinned || t->main) return;
    if (auto failed = apply_logged(engine, engine::action::RemoveTrack{track})) {
        log_event(kEditHelpersTarget, spdlog::level::err,
                  fmt::format("failed to remove emptied track: {}", *failed), {{"track", track.to_string()}});
    }
}

}  // namespace tarvine::desktop::preview_worker::edit_helpers
