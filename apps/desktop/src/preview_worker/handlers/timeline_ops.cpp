#include "preview_worker/handlers/timeline_ops.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "preview_worker/edit_helpers.hpp"
#include "preview_worker/handlers/timeline_retime.hpp"
#include "preview_worker/ids.hpp"
#include "preview_worker/log.hpp"
#include "preview_worker/publish.hpp"
#include "tarvine/engine/outcome.hpp"

namespace tarvine::desktop::preview_worker::timeline_ops {
namespace {

constexpr std::string_view kTarget = "tarvine_desktop::preview_worker::timeline_ops";

std::string flag(bool b) { return b ? "true" : "false"; }

void insert_move(engine::Engine& engine, models::ClipId clip, models::TrackId source, std::int64_t old_start,
                 std::int64_t old_duration, std::string_view to_track, std::int64_t start_tick,
                 const WorkerLinks& links) {
    const auto parsed = parse_id(to_track);
    if (!parsed) {
        log_event(kTarget, spdlog::level::err, "insert-move ignored: unparsable track id",
                  {{"clip_id", clip.to_string()}, {"track", std::string(to_track)}});
        return;
    }
    const models::TrackId target{*parsed};
    const core::Rational rate = engine.project().timeline.frame_rate;
    const std::int64_t start = std::max<std::int64_t>(start_tick, 0);
    const std::int64_t d = old_duration;
    auto at = [&](std::int64_t v) { return core::RationalTime{v, rate}; };

    engine.begin_history_group();
    std::vector<engine::Action> steps;
    if (target == source) {
        const models::Track* track = engine.project().timeline.track(source);
        const std::int64_t end = track != nullptr ? track->end() : 0;
        // Park the clip past the track's end, close its hole, open one at the
        // requested start (taken on the timeline as it was) and drop it in.
        steps.emplace_back(engine::action::MoveClip{clip, source, at(end)});
        steps.emplace_back(engine::action::ShiftClips{source, at(old_start), at(-d)});
        steps.emplace_back(engine::action::ShiftClips{source, at(start), at(d)});
        steps.emplace_back(engine::action::MoveClip{clip, source, at(start)});
    } else {
        steps.emplace_back(engine::action::ShiftClips{target, at(start), at(d)});
        steps.emplace_back(engine::action::MoveClip{clip, target, at(start)});
    }
    for (auto& step : steps) {
        if (auto failed = edit_helpers::apply_logged(engine, std::move(step))) {
            log_event(kTarget, spdlog::level::err, fmt::format("insert move failed: {}", *failed),
                      {{"clip_id", clip.to_string()},
                       {"to_track", target.to_string()},
                       {"start_tick", std::to_string(start_tick)}});
            engine.rollback_history_group();
            publish::publish_projection(engine, links);
            return;
        }
    }
    if (target != source) edit_helpers::remove_emptied_track(engine, source);
    engine.commit_history_group();
    log_event(kTarget, spdlog::level::info, "ripple-inserted moved clip",
              {{"clip_id", clip.to_string()},
               {"to_track", target.to_string()},
               {"start_tick", std::to_string(start_tick)}});
    publish::publish_projection(engine, links);
}

}  // namespace

void move_clip(engine::Engine& engine, std::string_view clip_text, std::string_view to_track, std::int64_t row,
               std::int64_t start_tick, bool insert, bool magnet, const WorkerLinks& links) {
    const auto parsed = parse_id(clip_text);
    if (!parsed) {
        log_event(kTarget, spdlog::level::err, "move ignored: unparsable clip id", {{"clip", std::string(clip_text)}});
        return;
    }
    const models::ClipId clip{*parsed};
    const models::Timeline& tl = engine.project().timeline;
    const auto source = tl.track_of_clip(clip);
    const models::Clip* found = engine.project().clip(clip);
    if (!source || found == nullptr) {
        log_event(kTarget, spdlog::level::err, "move ignored: clip not on the timeline",
                  {{"clip_id", clip.to_string()}});
        return;
    }
    const models::TrackKind kind = tl.track(*source)->kind;
    const std::int64_t old_start = found->timeline.start.value;
    const std::int64_t old_duration = found->timeline.duration.value;
    const bool from_main = magnet && tl.main_track() == source;
    if (insert) {
        insert_move(engine, clip, *source, old_start, old_duration, to_track, start_tick, links);
        return;
    }
    const core::Rational rate = tl.frame_rate;

    engine.begin_history_group();
    models::TrackId target;
    if (const auto t = parse_id(to_track)) {
        target = models::TrackId{*t};
    } else {
        auto made = edit_helpers::ensure_track(engine, kind, row);
        if (!made) {
            log_event(kTarget, spdlog::level::err,
                      fmt::format("move failed creating {} track: {}", models::to_string(kind), made.error()),
                      {{"clip_id", clip.to_string()}});
            engine.rollback_history_group();
            return;
        }
        target = *made;
    }
    auto fail = [&](std::string message, std::initializer_list<LogField> fields) {
        log_event(kTarget, spdlog::level::err, message, fields);
        engine.rollback_history_group();
        publish::publish_projection(engine, links);
    };
    auto moved = engine.apply(
        engine::action::MoveClip{clip, target, core::RationalTime{std::max<std::int64_t>(start_tick, 0), rate}});
    if (!moved) {
        fail(fmt::format("move clip failed: {}", moved.error().message()),
             {{"clip_id", clip.to_string()},
              {"to_track", target.to_string()},
              {"start_tick", std::to_string(start_tick)}});
        return;
    }
    const auto* edited = std::get_if<engine::outcome::Edited>(&*moved);
    if (edited == nullptr || !std::holds_alternative<models::project_change::Updated>(edited->change)) {
        fail(fmt::format("unexpected move-clip outcome: {}", engine::debug_string(*moved)),
             {{"clip_id", clip.to_string()}});
        return;
    }
    if (target != *source) {
        if (from_main) {
            auto closed = edit_helpers::apply_logged(
                engine, engine::action::ShiftClips{*source, core::RationalTime{old_start, rate},
                                                   core::RationalTime{-old_duration, rate}});
            if (closed) {
                fail(fmt::format("move failed closing main-lane gap: {}", *closed), {{"clip_id", clip.to_string()}});
                return;
            }
        }
        edit_helpers::remove_emptied_track(engine, *source);
    }
    engine.commit_history_group();
    log_event(kTarget, spdlog::level::info, "moved clip",
              {{"clip_id", clip.to_string()},
               {"to_track", target.to_string()},
               {"start_tick", std::to_string(start_tick)}});
    publish::publish_projection(engine, links);
}

void trim_clip(engine::Engine& engine, std::string_view clip_text, std::int64_t start_tick,
               std::int64_t duration_ticks, bool linkage, bool magnet, const WorkerLinks& links) {
    const auto parsed = parse_id(clip_text);
    if (!parsed) {
        log_event(kTarget, spdlog::level::err, "trim ignored: unparsable clip id", {{"clip", std::string(clip_text)}});
        return;
    }
    const models::ClipId clip{*parsed};
    const models::Project& p = engine.project();
    const models::Clip* found = p.clip(clip);
    if (found == nullptr) {
        log_event(kTarget, spdlog::level::err, "trim ignored: clip not on the timeline",
                  {{"clip_id", clip.to_string()}});
        return;
    }
    const std::int64_t new_start = std::max<std::int64_t>(start_tick, 0);
    const std::int64_t new_duration = std::max<std::int64_t>(duration_ticks, 1);
    const std::int64_t d_start = new_start - found->timeline.start.value;
    const std::int64_t d_duration = new_duration - found->timeline.duration.value;

    struct Entry {
        models::ClipId clip;
        std::int64_t start;
        std::int64_t duration;
    };
    std::vector<Entry> list{{clip, new_start, new_duration}};
    if (linkage) {
        for (models::ClipId member : linked_clip_ids(engine, clip)) {
            if (member == clip) continue;
            const models::Clip* c = p.clip(member);
            if (c == nullptr) continue;
            list.push_back({member, c->timeline.start.value + d_start,
                            std::max<std::int64_t>(c->timeline.duration.value + d_duration, 1)});
        }
    }
    const auto main = p.timeline.main_track();
    const bool ripple = magnet && main && std::any_of(list.begin(), list.end(), [&](const Entry& e) {
                            return p.timeline.track_of_clip(e.clip) == main;
                        });
    const core::Rational rate = p.timeline.frame_rate;
    auto at = [&](std::int64_t v) { return core::RationalTime{v, rate}; };

    engine.begin_history_group();
    for (const Entry& e : list) {
        const models::Clip* c = engine.project().clip(e.clip);
        const std::int64_t S = c != nullptr ? c->timeline.start.value : e.start;
        const std::int64_t D = c != nullptr ? c->timeline.duration.value : e.duration;
        const auto track = engine.project().timeline.track_of_clip(e.clip).value_or(models::TrackId{});
        const std::int64_t g = e.duration - D;
        const std::int64_t m = S - e.start;
        auto trim = [&](std::int64_t s) {
            return engine::action::TrimClip{e.clip, core::TimeRange{at(s), at(e.duration)}};
        };
        std::vector<engine::Action> steps;
        if (!ripple || (m == 0 && g == 0)) {
            steps.emplace_back(trim(e.start));
        } else if (m == 0 && g > 0) {
            steps.emplace_back(engine::action::ShiftClips{track, at(e.start + D), at(g)});
            steps.emplace_back(trim(e.start));
        } else if (m == 0) {
            steps.emplace_back(trim(e.start));
            steps.emplace_back(engine::action::ShiftClips{track, at(e.start + D), at(g)});
        } else if (g > 0) {
            // Left edge out: the clip keeps its start and what follows moves right.
            steps.emplace_back(engine::action::ShiftClips{track, at(S), at(g)});
            steps.emplace_back(trim(S));
        } else {
            // Left edge in: the clip goes back to its old start, the rest follows.
            steps.emplace_back(trim(e.start));
            steps.emplace_back(engine::action::ShiftClips{track, at(e.start), at(m)});
        }
        for (auto& step : steps) {
            if (auto failed = edit_helpers::apply_logged(engine, std::move(step))) {
                engine.rollback_history_group();
                log_event(kTarget, spdlog::level::err,
                          fmt::format("trim clip failed: clip {}: {}", e.clip.to_string(), *failed),
                          {{"clip_id", clip.to_string()}});
                publish::publish_projection(engine, links);
                return;
            }
        }
    }
    engine.commit_history_group();
    log_event(kTarget, spdlog::level::info, "trimmed clip",
              {{"clip_id", clip.to_string()},
               {"start_tick", std::to_string(start_tick)},
               {"duration_ticks", std::to_string(duration_ticks)},
               {"linkage", flag(linkage)},
               {"ripple", flag(ripple)}});
    publish::publish_projection(engine, links);
}

std::optional<models::Generator> generator_geometry(const engine::Engine& engine, std::string_view clip, float width,
                                                    float height) {
    if (!std::isfinite(width) || !std::isfinite(height)) return std::nullopt;
    const auto parsed = parse_id(clip);
    if (!parsed) return std::nullopt;
    const models::Clip* found = engine.project().clip(models::ClipId{*parsed});
    if (found == nullptr) return std::nullopt;
    const models::Generator* g = found->generator();
    if (g == nullptr) return std::nullopt;
    const auto* shape = g->get<models::generator::Shape>();
    if (shape == nullptr) return std::nullopt;
    models::generator::Shape resized = *shape;
    resized.width = models::Param<float>{width > 1.0F ? width : 1.0F};
    resized.height = models::Param<float>{height > 1.0F ? height : 1.0F};
    return models::Generator(std::move(resized));
}

void set_generator(engine::Engine& engine, std::string_view clip, models::Generator generator,
                   const WorkerLinks& links) {
    // Whatever follows, the preview must stop showing uncommitted content.
    engine.set_generator_override(std::nullopt);
    const auto parsed = parse_id(clip);
    if (!parsed) {
        log_event(kTarget, spdlog::level::err, "set-generator ignored: unparsable clip id",
                  {{"clip", std::string(clip)}});
        return;
    }
    const models::ClipId id{*parsed};
    if (auto failed = edit_helpers::apply_logged(engine, engine::action::SetGenerator{id, std::move(generator)})) {
        log_event(kTarget, spdlog::level::err, fmt::format("set generator failed: {}", *failed),
                  {{"clip_id", id.to_string()}});
        return;
    }
    log_event(kTarget, spdlog::level::info, "updated generated clip content", {{"clip_id", id.to_string()}});
    publish::publish_projection(engine, links);
}

void set_generator_geometry(engine::Engine& engine, std::string_view clip, float width, float height,
                            const WorkerLinks& links) {
    if (auto g = generator_geometry(engine, clip, width, height)) set_generator(engine, clip, std::move(*g), links);
}

bool preview_generator_geometry(engine::Engine& engine, std::string_view clip, float width, float height) {
    auto g = generator_geometry(engine, clip, width, height);
    if (!g) return false;
    engine.set_generator_override(engine::GeneratorOverride{models::ClipId{*parse_id(clip)}, std::move(*g)});
    return true;
}

void set_track_flag(engine::Engine& engine, std::string_view track, std::uint8_t flag_kind, bool value,
                    const WorkerLinks& links) {
    const auto parsed = parse_id(track);
    if (!parsed) {
        log_event(kTarget, spdlog::level::err, "set-track-flag ignored: unparsable track id",
                  {{"track", std::string(track)}});
        return;
    }
    const models::TrackId id{*parsed};
    engine::Action action = engine::action::SetTrackEnabled{id, value};
    switch (flag_kind) {
        case 0: break;
        case 1: action = engine::action::SetTrackMuted{id, value}; break;
        case 2: action = engine::action::SetTrackLocked{id, value}; break;
        case 3: action = engine::action::SetTrackDuckSource{id, value}; break;
        default:
            log_event(kTarget, spdlog::level::err, "set-track-flag ignored: unknown flag",
                      {{"track_id", id.to_string()}, {"flag", std::to_string(flag_kind)}});
            return;
    }
    auto applied = engine.apply(std::move(action));
    if (!applied) {
        log_event(kTarget, spdlog::level::err, fmt::format("set track flag failed: {}", applied.error().message()),
                  {{"track_id", id.to_string()}});
        return;
    }
    const auto* edited = std::get_if<engine::outcome::Edited>(&*applied);
    if (edited == nullptr || !std::holds_alternative<models::project_change::UpdatedTrack>(edited->change)) {
        log_event(kTarget, spdlog::level::err,
                  fmt::format("unexpected set-track-flag outcome: {}", engine::debug_string(*applied)),
                  {{"track_id", id.to_string()}});
        return;
    }
    log_event(kTarget, spdlog::level::info, "set track flag", {{"track_id", id.to_string()}, {"value", flag(value)}});
    publish::publish_projection(engine, links);
}

}  // namespace tarvine::desktop::preview_worker::timeline_ops
