#include "preview_worker/handlers/timeline_edit.hpp"

#include <algorithm>
#include <optional>
#include <set>

#include <fmt/format.h>

#include "preview_worker/edit_helpers.hpp"
#include "preview_worker/handlers/timeline_retime.hpp"
#include "preview_worker/ids.hpp"
#include "preview_worker/log.hpp"
#include "preview_worker/publish.hpp"
#include "tarvine/engine/outcome.hpp"

namespace tarvine::desktop::preview_worker::clipboard {
namespace {

constexpr std::string_view kTarget = "tarvine_desktop::preview_worker::clipboard";

std::string flag(bool b) { return b ? "true" : "false"; }

void rollback_and_publish(engine::Engine& engine, const WorkerLinks& links) {
    engine.rollback_history_group();
    publish::publish_projection(engine, links);
}

struct Deletion {
    models::ClipId clip;
    models::TrackId track;
};

// Every id must parse and name a placed clip, or nothing is deleted.
std::optional<std::vector<Deletion>> validate_deletions(const engine::Engine& engine,
                                                        const std::vector<std::string>& texts,
                                                        std::string_view label) {
    std::vector<Deletion> out;
    for (const std::string& text : texts) {
        const auto parsed = parse_id(text);
        if (!parsed) {
            log_event(kTarget, spdlog::level::err, fmt::format("{} ignored: unparsable clip id", label),
                      {{"clip", text}});
            return std::nullopt;
        }
        const models::ClipId clip{*parsed};
        const auto track = engine.project().timeline.track_of_clip(clip);
        if (!track) {
            log_event(kTarget, spdlog::level::err, fmt::format("{} ignored: clip not on the timeline", label),
                      {{"clip_id", clip.to_string()}});
            return std::nullopt;
        }
        out.push_back({clip, *track});
    }
    return out;
}

void delete_with(engine::Engine& engine, const std::vector<std::string>& texts, bool ripple_always, bool magnet,
                 std::string_view label, std::string_view failure, std::string_view success,
                 const WorkerLinks& links) {
    auto deletions = validate_deletions(engine, texts, label);
    if (!deletions || deletions->empty()) return;
    const models::Project& p = engine.project();
    auto start_of = [&](const Deletion& d) {
        const models::Clip* c = p.clip(d.clip);
        return c != nullptr ? c->timeline.start.value : 0;
    };
    // Latest first, so an earlier ripple cannot move a later clip away.
    std::stable_sort(deletions->begin(), deletions->end(),
                     [&](const Deletion& a, const Deletion& b) { return start_of(a) > start_of(b); });
    const auto main = p.timeline.main_track();
    engine.begin_history_group();
    for (const Deletion& d : *deletions) {
        const bool ripple = ripple_always || (magnet && main == d.track);
        engine::Action action = ripple ? engine::Action{engine::action::RippleDelete{d.clip}}
                                       : engine::Action{engine::action::RemoveClip{d.clip}};
        if (auto failed = edit_helpers::apply_logged(engine, std::move(action))) {
            log_event(kTarget, spdlog::level::err, fmt::format("{} failed: {}", failure, *failed),
                      {{"clip_id", d.clip.to_string()}});
            rollback_and_publish(engine, links);
            return;
        }
    }
    std::set<models::TrackId> tracks;
    for (const Deletion& d : *deletions) tracks.insert(d.track);
    for (models::TrackId t : tracks) edit_helpers::remove_emptied_track(engine, t);
    engine.commit_history_group();
    log_event(kTarget, spdlog::level::info, success, {{"count", std::to_string(deletions->size())}});
    publish::publish_projection(engine, links);
}

}  // namespace

void split_clip(engine::Engine& engine, std::string_view text, std::int64_t tick, bool linkage,
                const WorkerLinks& links) {
    const auto parsed = parse_id(text);
    if (!parsed) {
        log_event(kTarget, spdlog::level::err, "split ignored: unparsable clip id", {{"clip", std::string(text)}});
        return;
    }
    const models::ClipId clip{*parsed};
    std::vector<models::ClipId> members{clip};
    if (linkage) {
        members.clear();
        for (models::ClipId m : linked_clip_ids(engine, clip)) {
            const models::Clip* c = engine.project().clip(m);
            if (c == nullptr) continue;
            const std::int64_t start = c->timeline.start.value;
            if (start < tick && tick < start + c->timeline.duration.value) members.push_back(m);
        }
        if (members.empty()) {
            log_event(kTarget, spdlog::level::err, "split ignored: tick outside the clip",
                      {{"clip_id", clip.to_string()}, {"at_tick", std::to_string(tick)}});
            return;
        }
    }
    const core::Rational rate = engine.project().timeline.frame_rate;
    engine.begin_history_group();
    std::vector<models::ClipId> tails;
    for (models::ClipId m : members) {
        auto applied = engine.apply(engine::action::SplitClip{m, core::RationalTime{tick, rate}});
        if (!applied) {
            log_event(kTarget, spdlog::level::err, fmt::format("split clip failed: {}", applied.error().message()),
                      {{"member", m.to_string()}, {"at_tick", std::to_string(tick)}});
            engine.rollback_history_group();
            return;
        }
        const auto* edited = std::get_if<engine::outcome::Edited>(&*applied);
        const auto* created =
            edited != nullptr ? std::get_if<models::project_change::Created>(&edited->change) : nullptr;
        if (created == nullptr) {
            log_event(kTarget, spdlog::level::err,
                      fmt::format("unexpected split-clip outcome: {}", engine::debug_string(*applied)),
                      {{"member", m.to_string()}});
            engine.rollback_history_group();
            return;
        }
        tails.push_back(created->clip);
    }
    if (tails.size() >= 2) {
        if (auto failed = edit_helpers::apply_logged(engine, engine::action::LinkClips{tails})) {
            log_event(kTarget, spdlog::level::err, fmt::format("split failed linking tails: {}", *failed),
                      {{"clip_id", clip.to_string()}});
            engine.rollback_history_group();
            return;
        }
    }
    engine.commit_history_group();
    std::string listed = "[";
    for (std::size_t i = 0; i < tails.size(); ++i) {
        if (i > 0) listed += ", ";
        listed += tails[i].debug_string();
    }
    listed += "]";
    log_event(kTarget, spdlog::level::info, "split clip",
              {{"clip_id", clip.to_string()}, {"tails", listed}, {"at_tick", std::to_string(tick)}});
    publish::publish_projection(engine, links);
}

void delete_clips(engine::Engine& engine, const std::vector<std::string>& clips, bool magnet,
                  const WorkerLinks& links) {
    delete_with(engine, clips, false, magnet, "delete", "remove clip", "removed clips", links);
}

void ripple_delete(engine::Engine& engine, const std::vector<std::string>& clips, const WorkerLinks& links) {
    delete_with(engine, clips, true, false, "ripple delete", "ripple delete", "ripple-deleted clips", links);
}

void move_group(engine::Engine& engine, const std::vector<GroupMoveRecord>& records, const WorkerLinks& links) {
    struct Move {
        models::ClipId clip;
        models::TrackId target;
        models::TrackId source;
        std::int64_t start;
    };
    std::vector<Move> moves;
    const models::Project& p = engine.project();
    for (const GroupMoveRecord& r : records) {
        const auto clip = parse_id(r.clip_id);
        if (!clip) {
            log_event(kTarget, spdlog::level::err, "group move ignored: unparsable clip id", {{"clip", r.clip_id}});
            return;
        }
        const auto track = parse_id(r.to_track);
        if (!track) {
            log_event(kTarget, spdlog::level::err, "group move ignored: unparsable track id",
                      {{"track", r.to_track}});
            return;
        }
        const auto source = p.timeline.track_of_clip(models::ClipId{*clip});
        if (!source) {
            log_event(kTarget, spdlog::level::err, "group move ignored: clip not on the timeline",
                      {{"clip_id", models::ClipId{*clip}.to_string()}});
            return;
        }
        moves.push_back({models::ClipId{*clip}, models::TrackId{*track}, *source,
                         std::max<std::int64_t>(r.start_tick, 0)});
    }
    if (moves.empty()) return;
    std::int64_t parking = 0;
    for (models::TrackId id : p.timeline.order) {
        if (const models::Track* t = p.timeline.track(id)) parking = std::max(parking, t->end());
    }
    const core::Rational rate = p.timeline.frame_rate;
    engine.begin_history_group();
    // Parked one after another past the end first, so clips that swap
    // places never meet on the way.
    for (const Move& m : moves) {
        const models::Clip* c = engine.project().clip(m.clip);
        const std::int64_t length = c != nullptr ? c->timeline.duration.value : 1;
        if (auto failed = edit_helpers::apply_logged(
                engine, engine::action::MoveClip{m.clip, m.target, core::RationalTime{parking, rate}})) {
            log_event(kTarget, spdlog::level::err, fmt::format("group move failed parking: {}", *failed),
                      {{"clip_id", m.clip.to_string()}, {"to_track", m.target.to_string()}});
            rollback_and_publish(engine, links);
            return;
        }
        parking += length;
    }
    for (const Move& m : moves) {
        if (auto failed = edit_helpers::apply_logged(
                engine, engine::action::MoveClip{m.clip, m.target, core::RationalTime{m.start, rate}})) {
            log_event(kTarget, spdlog::level::err, fmt::format("group move failed landing: {}", *failed),
                      {{"clip_id", m.clip.to_string()},
                       {"to_track", m.target.to_string()},
                       {"start_tick", std::to_string(m.start)}});
            rollback_and_publish(engine, links);
            return;
        }
    }
    std::set<models::TrackId> sources;
    for (const Move& m : moves) sources.insert(m.source);
    for (models::TrackId t : sources) edit_helpers::remove_emptied_track(engine, t);
    engine.commit_history_group();
    log_event(kTarget, spdlog::level::info, "moved clip group", {{"count", std::to_string(moves.size())}});
    publish::publish_projection(engine, links);
}

void unlink_clips(engine::Engine& engine, const std::vector<std::string>& texts, const WorkerLinks& links) {
    const models::Project& p = engine.project();
    std::vector<models::LinkId> groups;
    for (const std::string& text : texts) {
        const auto parsed = parse_id(text);
        if (!parsed) continue;
        const models::Clip* c = p.clip(models::ClipId{*parsed});
        if (c == nullptr || !c->link) continue;
        if (std::find(groups.begin(), groups.end(), *c->link) == groups.end()) groups.push_back(*c->link);
    }
    if (groups.empty()) {
        log_event(kTarget, spdlog::level::info, "unlink ignored: selection has no linked clips");
        return;
    }
    std::vector<models::ClipId> members;
    for (models::TrackId id : p.timeline.order) {
        const models::Track* t = p.timeline.track(id);
        if (t == nullptr) continue;
        for (const models::Clip* c : t->clips_sorted()) {
            if (c->link && std::find(groups.begin(), groups.end(), *c->link) != groups.end()) {
                members.push_back(c->id);
            }
        }
    }
    engine.begin_history_group();
    for (models::ClipId m : members) {
        // A group of one: the member gets a fresh link id of its own.
        if (auto failed = edit_helpers::apply_logged(engine, engine::action::LinkClips{{m}})) {
            log_event(kTarget, spdlog::level::err, fmt::format("unlink failed: {}", *failed),
                      {{"member", m.to_string()}});
            rollback_and_publish(engine, links);
            return;
        }
    }
    engine.commit_history_group();
    log_event(kTarget, spdlog::level::info, "unlinked clip groups",
              {{"groups", std::to_string(groups.size())}, {"members", std::to_string(members.size())}});
    publish::publish_projection(engine, links);
}

void reverse_clip(engine::Engine& engine, std::string_view text, bool linkage, const WorkerLinks& links) {
    const auto parsed = parse_id(text);
    if (!parsed) {
        log_event(kTarget, spdlog::level::err, "reverse ignored: unparsable clip id", {{"clip", std::string(text)}});
        return;
    }
    const models::ClipId clip{*parsed};
    const models::Clip* found = engine.project().clip(clip);
    if (found == nullptr) {
        log_event(kTarget, spdlog::level::err, "reverse ignored: clip not on the timeline",
                  {{"clip_id", clip.to_string()}});
        return;
    }
    if (!found->is_media()) {
        log_event(kTarget, spdlog::level::err, "reverse ignored: generated clip", {{"clip_id", clip.to_string()}});
        return;
    }
    const core::Rational speed = found->speed;
    const bool reversed = !found->reversed;
    clip_retime::set_clip_speed(engine, text, speed.num, speed.den, reversed, linkage, links);
}

void extract_audio(engine::Engine& engine, std::string_view text, const WorkerLinks& links) {
    const auto parsed = parse_id(text);
    if (!parsed) {
        log_event(kTarget, spdlog::level::err, "extract audio ignored: unparsable clip id",
                  {{"clip", std::string(text)}});
        return;
    }
    const models::ClipId clip{*parsed};
    auto applied = engine.apply(engine::action::ExtractAudio{clip, std::nullopt});
    std::string reason;
    if (!applied) {
        reason = applied.error().message();
    } else {
        const auto* edited = std::get_if<engine::outcome::Edited>(&*applied);
        const auto* created =
            edited != nullptr ? std::get_if<models::project_change::Created>(&edited->change) : nullptr;
        if (created != nullptr) {
            log_event(kTarget, spdlog::level::info, "extracted audio onto audio lane",
                      {{"clip_id", clip.to_string()}, {"audio_clip", created->clip.to_string()}});
            publish::publish_projection(engine, links);
            return;
        }
        reason = fmt::format("unexpected extract-audio outcome: {}", engine::debug_string(*applied));
    }
    log_event(kTarget, spdlog::level::info, fmt::format("extract audio ignored: {}", reason),
              {{"clip_id", clip.to_string()}});
}

void apply_magnet(engine::Engine& engine, const WorkerLinks& links) {
    const models::Timeline& tl = engine.project().timeline;
    const auto main = tl.main_track();
    if (!main) return;
    const models::Track* track = tl.track(*main);
    if (track == nullptr) return;
    std::vector<std::pair<std::int64_t, std::int64_t>> spans;
    for (const models::Clip* c : track->clips_sorted()) {
        spans.emplace_back(c->timeline.start.value, c->timeline.duration.value);
    }
    const core::Rational rate = tl.frame_rate;
    const models::TrackId main_id = *main;
    engine.begin_history_group();
    std::int64_t moved = 0;
    std::int64_t packed = 0;
    for (const auto& [start, duration] : spans) {
        const std::int64_t current = start - moved;
        if (packed < current) {
            if (auto failed = edit_helpers::apply_logged(
                    engine, engine::action::ShiftClips{main_id, core::RationalTime{current, rate},
                                                       core::RationalTime{packed - current, rate}})) {
                log_event(kTarget, spdlog::level::err, fmt::format("magnet pack failed: {}", *failed),
                          {{"track", main_id.to_string()}});
                rollback_and_publish(engine, links);
                return;
            }
            moved = start - packed;
        }
        packed += duration;
    }
    engine.commit_history_group();
    publish::publish_projection(engine, links);
}

void history_step(engine::Engine& engine, bool redo, const WorkerLinks& links) {
    const bool stepped = redo ? engine.redo() : engine.undo();
    log_event(kTarget, spdlog::level::info, "history step", {{"redo", flag(redo)}, {"stepped", flag(stepped)}});
    publish::publish_projection(engine, links);
}

}  // namespace tarvine::desktop::preview_worker::clipboard
