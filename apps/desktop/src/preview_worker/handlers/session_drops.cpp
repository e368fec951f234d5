#include "preview_worker/handlers/session_drops.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include <fmt/format.h>

#include "preview_worker/edit_helpers.hpp"
#include "preview_worker/handlers/session_import.hpp"
#include "preview_worker/ids.hpp"
#include "preview_worker/log.hpp"
#include "preview_worker/publish.hpp"
#include "tarvine/core/overloaded.hpp"
#include "tarvine/engine/action.hpp"
#include "tarvine/models/catalog.hpp"

namespace tarvine::desktop::preview_worker::clip_place {
namespace {

void log_error(std::string_view text, std::initializer_list<LogField> fields = {}) {
    log_event(kClipPlaceTarget, spdlog::level::err, text, fields);
}

void log_warn(std::string_view text, std::initializer_list<LogField> fields = {}) {
    log_event(kClipPlaceTarget, spdlog::level::warn, text, fields);
}

std::string generator_name(const models::Generator& g) {
    static constexpr std::array<std::string_view, 8> kNames{"Text",   "SolidColor", "Shape",  "Sticker",
                                                            "Lottie", "Effect",     "Filter", "Adjustment"};
    return std::string(kNames[g.value.index()]);
}

// The start a clip of `length` wanted at `start` gets on the lane.
std::int64_t fitted_start(const engine::Engine& engine, const Lane& lane, std::int64_t start, std::int64_t length) {
    if (!lane.first_fit) return start;
    const models::Track* track = engine.project().timeline.track(lane.track);
    if (track == nullptr) return start;
    std::vector<std::pair<std::int64_t, std::int64_t>> intervals;
    for (const models::Clip* clip : track->clips_sorted()) {
        intervals.emplace_back(clip->timeline.start.value, clip->timeline.start.value + clip->timeline.duration.value);
    }
    const std::int64_t lengths[] = {length};
    return import_drop::first_fit_positions(intervals, start, lengths).front();
}

std::optional<models::ClipId> created_clip(const engine::ApplyOutcome& outcome) {
    const auto* edited = std::get_if<engine::outcome::Edited>(&outcome);
    if (edited == nullptr) return std::nullopt;
    const auto* created = std::get_if<models::project_change::Created>(&edited->change);
    if (created == nullptr) return std::nullopt;
    return created->clip;
}

std::optional<models::AnimationSlot> slot_of(std::string_view name) {
    if (name == "in") return models::AnimationSlot::In;
    if (name == "out") return models::AnimationSlot::Out;
    if (name == "combo") return models::AnimationSlot::Combo;
    return std::nullopt;
}

}  // namespace

models::TrackKind kind_of_generator(const models::Generator& generator) {
    return std::visit(overloaded{
                          [](const models::generator::Text&) { return models::TrackKind::Text; },
                          [](const models::generator::Effect&) { return models::TrackKind::Effect; },
                          [](const models::generator::Filter&) { return models::TrackKind::Filter; },
                          [](const models::generator::Adjustment&) { return models::TrackKind::Adjustment; },
                          [](const auto&) { return models::TrackKind::Sticker; },
                      },
                      generator.value);
}

std::expected<Lane, std::string> lane_of_kind(engine::Engine& engine, models::TrackKind kind,
                                              std::string_view track_id, std::int64_t row) {
    const models::Timeline& timeline = engine.project().timeline;
    if (const auto id = parse_id(track_id)) {
        const models::Track* track = timeline.track(models::TrackId{*id});
        if (track != nullptr && track->kind == kind) return Lane{track->id, true};
    }
    if (kind == models::TrackKind::Video) {
        if (const auto main = timeline.main_track()) {
            const models::Track* track = timeline.track(*main);
            if (track != nullptr && track->clips.empty()) return Lane{*main, false};
        }
    }
    auto made = edit_helpers::ensure_track(engine, kind, row);
    if (!made) return std::unexpected(made.error());
    return Lane{*made, false};
}

void drop_media(engine::Engine& engine, const command::DropMedia& drop, const WorkerLinks& links) {
    const auto parsed = parse_id(drop.media_id);
    if (!parsed) {
        log_error("drop ignored: unparsable media id", {{"media", drop.media_id}});
        return;
    }
    const models::MediaId media_id{*parsed};
    const models::MediaSource* found = engine.project().find_media(media_id);
    if (found == nullptr) {
        log_error("drop ignored: media not in pool", {{"media_id", media_id.to_string()}});
        return;
    }
    const models::MediaSource media = *found;
    const bool audio = media.width == 0 && media.has_audio;
    const models::TrackKind kind = audio ? models::TrackKind::Audio : models::TrackKind::Video;
    const core::Rational rate = engine.project().timeline.frame_rate;
    const std::int64_t length = import_drop::media_length_ticks(media, rate);
    const core::TimeRange source = import_drop::whole_source(media);
    const std::int64_t s = std::max<std::int64_t>(drop.start_tick, 0);

    std::optional<models::TrackId> named_video;
    if (const auto id = parse_id(drop.track_id)) {
        const models::Track* track = engine.project().timeline.track(models::TrackId{*id});
        if (track != nullptr && track->kind == models::TrackKind::Video) named_video = track->id;
    }
    if (drop.insert && !audio && named_video) {
        engine.begin_history_group();
        auto applied = engine.apply(engine::action::RippleInsert{*named_video, media_id, source, core::RationalTime{s, rate}});
        if (!applied) {
            log_error(fmt::format("ripple insert failed: {}", applied.error().message()),
                      {{"media_id", media_id.to_string()},
                       {"lane", named_video->to_string()},
                       {"start_tick", std::to_string(drop.start_tick)}});
            engine.rollback_history_group();
            publish::publish_projection(engine, links);
            return;
        }
        const auto clip = created_clip(*applied);
        if (!clip) {
            log_error(fmt::format("unexpected ripple-insert outcome: {}", engine::debug_string(*applied)),
                      {{"media_id", media_id.to_string()}});
            engine.rollback_history_group();
            publish::publish_projection(engine, links);
            return;
        }
        engine.commit_history_group();
        log_event(kClipPlaceTarget, spdlog::level::info, "ripple-inserted clip from library drop",
                  {{"clip", clip->to_string()},
                   {"lane", named_video->to_string()},
                   {"media_id", media_id.to_string()},
                   {"at", std::to_string(s)}});
        publish::publish_projection(engine, links);
        return;
    }

    engine.begin_history_group();
    auto lane = lane_of_kind(engine, kind, drop.track_id, drop.row);
    if (!lane) {
        log_error(fmt::format("drop failed creating {} track: {}", models::to_string(kind), lane.error()),
                  {{"media_id", media_id.to_string()}});
        engine.rollback_history_group();
        return;
    }
    const std::int64_t placed = fitted_start(engine, *lane, s, length);
    auto applied = engine.apply(engine::action::AddClip{lane->track, media_id, source, core::RationalTime{placed, rate}});
    if (!applied) {
        log_error(fmt::format("add clip failed: {}", applied.error().message()),
                  {{"media_id", media_id.to_string()},
                   {"track_id", lane->track.to_string()},
                   {"start_tick", std::to_string(placed)}});
        engine.rollback_history_group();
        publish::publish_projection(engine, links);
        return;
    }
    const auto clip = created_clip(*applied);
    if (!clip) {
        log_error(fmt::format("unexpected add-clip outcome: {}", engine::debug_string(*applied)),
                  {{"media_id", media_id.to_string()}});
        engine.rollback_history_group();
        publish::publish_projection(engine, links);
        return;
    }
    engine.commit_history_group();
    log_event(kClipPlaceTarget, spdlog::level::info, "added clip from library drop",
              {{"clip", clip->to_string()},
               {"track_id", lane->track.to_string()},
               {"media_id", media_id.to_string()},
               {"start_tick", std::to_string(placed)},
               {"desired", std::to_string(s)}});
    publish::publish_projection(engine, links);
}

void drop_generated(engine::Engine& engine, const command::DropGenerated& drop, const WorkerLinks& links) {
    const models::TrackKind kind = kind_of_generator(drop.generator);
    const std::int64_t s = std::max<std::int64_t>(drop.start_tick, 0);
    const std::int64_t length = std::max<std::int64_t>(drop.duration_ticks, 1);
    engine.begin_history_group();
    auto lane = lane_of_kind(engine, kind, drop.track_id, drop.row);
    if (!lane) {
        log_error(fmt::format("generated drop failed creating {} track: {}", models::to_string(kind), lane.error()),
                  {{"generator", generator_name(drop.generator)}});
        engine.rollback_history_group();
        return;
    }
    const std::int64_t placed = fitted_start(engine, *lane, s, length);
    auto clip = edit_helpers::add_clip(engine, lane->track, drop.generator, length, placed);
    if (!clip) {
        log_error(fmt::format("add generated clip failed: {}", clip.error()),
                  {{"track_id", lane->track.to_string()}, {"start_tick", std::to_string(placed)}});
        engine.rollback_history_group();
        publish::publish_projection(engine, links);
        return;
    }
    if (drop.effect_id) {
        if (auto added = engine.apply(engine::action::AddEffect{*clip, *drop.effect_id}); !added) {
            log_error(fmt::format("effect drop failed adding effect: {}", added.error().message()),
                      {{"clip", clip->to_string()}, {"effect_id", *drop.effect_id}});
            engine.rollback_history_group();
            publish::publish_projection(engine, links);
            return;
        }
    }
    for (const PresetAnimation& animation : drop.animations) {
        const auto slot = slot_of(animation.slot);
        if (!slot) {
            log_warn("preset animation skipped: unknown slot", {{"slot", animation.slot}});
            continue;
        }
        if (models::animation_preset(animation.animation_id) == nullptr) {
            log_warn("preset animation skipped: unknown catalog id", {{"animation_id", animation.animation_id}});
            continue;
        }
        auto set = engine.apply(
            engine::action::SetClipAnimation{*clip, *slot, models::AnimationRef{animation.animation_id, 1.0F, 1.0F, 1.0F}});
        if (!set) {
            log_warn(fmt::format("preset animation skipped: {}", set.error().message()),
                     {{"clip", clip->to_string()}, {"animation_id", animation.animation_id}});
        }
    }
    engine.commit_history_group();
    log_event(kClipPlaceTarget, spdlog::level::info, "added generated clip from drop",
              {{"clip", clip->to_string()},
               {"track_id", lane->track.to_string()},
               {"start_tick", std::to_string(placed)}});
    publish::publish_projection(engine, links);
}

void rename_project(engine::Engine& engine, const std::string& name, const WorkerLinks& links) {
    if (name == engine.project().name) return;
    if (auto renamed = engine.apply(engine::action::RenameProject{name}); !renamed) {
        log_error(fmt::format("project rename failed: {}", renamed.error().message()));
        return;
    }
    publish::publish_projection(engine, links);
}

}  // namespace tarvine::desktop::preview_worker::clip_place
