#include "preview_worker/handlers/timeline_clipboard.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include <fmt/format.h>

#include "preview_worker/edit_helpers.hpp"
#include "preview_worker/ids.hpp"
#include "preview_worker/log.hpp"
#include "preview_worker/publish.hpp"

namespace tarvine::desktop::preview_worker::clipboard {
namespace {

constexpr std::string_view kTarget = "tarvine_desktop::preview_worker::clipboard";

[[noreturn]] void broken(const char* assumption) {
    std::fprintf(stderr, "%s\n", assumption);
    std::abort();
}

// The entry's content as this project can place it. A media entry keeps
// its id only while the pool item with that id still has the copied path;
// otherwise the item with an equal path stands in, and without one the
// paste cannot be made.
std::expected<edit_helpers::ClipContent, std::string> content_here(const engine::Engine& engine,
                                                                   const ClipboardEntry& entry) {
    if (const auto* g = std::get_if<models::Generator>(&entry.content)) return edit_helpers::ClipContent{*g};
    const auto& media = std::get<models::clip_source::Media>(entry.content);
    const models::Project& p = engine.project();
    models::MediaId id = media.media;
    const models::MediaSource* same = p.find_media(id);
    if (same == nullptr || same->path != entry.media_path) {
        const auto by_path = entry.media_path.empty() ? std::nullopt : p.find_media_by_path(entry.media_path);
        if (!by_path) {
            return std::unexpected(
                fmt::format("media of a copied clip is not in this project: {}", entry.media_path.string()));
        }
        id = *by_path;
    }
    return edit_helpers::ClipContent{edit_helpers::MediaContent{id, media.source}};
}

std::expected<models::ClipId, std::string> add_entry(engine::Engine& engine, models::TrackId track,
                                                     const ClipboardEntry& entry, std::int64_t start) {
    auto content = content_here(engine, entry);
    if (!content) return std::unexpected(content.error());
    return edit_helpers::add_clip(engine, track, std::move(*content), std::max<std::int64_t>(1, entry.duration),
                                  start);
}

}  // namespace

std::optional<std::pair<std::int64_t, std::vector<ClipboardEntry>>> copy_clips(const engine::Engine& engine,
                                                                              const std::vector<std::string>& texts) {
    const models::Project& p = engine.project();
    std::vector<std::pair<std::int64_t, ClipboardEntry>> found;
    for (const std::string& text : texts) {
        const auto parsed = parse_id(text);
        if (!parsed) continue;
        const models::ClipId id{*parsed};
        const auto track_id = p.timeline.track_of_clip(id);
        if (!track_id) continue;
        const models::Track* track = p.timeline.track(*track_id);
        const models::Clip* clip = p.clip(id);
        if (track == nullptr || clip == nullptr) continue;
        ClipboardEntry e;
        e.link = clip->link;
        e.content = clip->content;
        if (const auto* m = std::get_if<models::clip_source::Media>(&clip->content)) {
            if (const models::MediaSource* source = p.find_media(m->media)) e.media_path = source->path;
        }
        e.source_track = *track_id;
        e.duration = clip->timeline.duration.value;
        e.track_kind = track->kind;
        found.emplace_back(clip->timeline.start.value, std::move(e));
    }
    if (found.empty()) return std::nullopt;
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const std::int64_t anchor = found.front().first;
    std::vector<ClipboardEntry> entries;
    entries.reserve(found.size());
    for (auto& [start, e] : found) {
        e.offset = start - anchor;
        entries.push_back(std::move(e));
    }
    return std::pair{anchor, std::move(entries)};
}

std::optional<std::string> place_block(engine::Engine& engine, const std::vector<Placement>& block) {
    const models::Timeline& tl = engine.project().timeline;
    std::vector<std::int64_t> shifts{0};
    for (const Placement& pl : block) {
        const models::Track* t = tl.track(pl.track);
        if (t == nullptr) continue;
        for (const auto& [id, c] : t->clips) {
            const std::int64_t d = c.timeline.start.value + c.timeline.duration.value - pl.start;
            if (d > 0) shifts.push_back(d);
        }
    }
    std::sort(shifts.begin(), shifts.end());
    shifts.erase(std::unique(shifts.begin(), shifts.end()), shifts.end());
    auto fits = [&](std::int64_t s) {
        return std::all_of(block.begin(), block.end(), [&](const Placement& pl) {
            const models::Track* t = tl.track(pl.track);
            if (t == nullptr) return false;
            const std::int64_t start = pl.start + s;
            const std::int64_t end = start + std::max<std::int64_t>(1, pl.entry->duration);
            return std::all_of(t->clips.begin(), t->clips.end(), [&](const auto& kv) {
                const auto& c = kv.second;
                return c.timeline.start.value >= end || start >= c.timeline.start.value + c.timeline.duration.value;
            });
        });
    };
    std::int64_t shift = 0;
    for (std::int64_t s : shifts) {
        if (fits(s)) {
            shift = s;
            break;
        }
    }
    std::vector<models::ClipId> made;
    for (const Placement& pl : block) {
        auto added = add_entry(engine, pl.track, *pl.entry, pl.start + shift);
        if (!added) return added.error();
        made.push_back(*added);
    }
    std::vector<models::LinkId> seen;
    for (const Placement& pl : block) {
        if (!pl.entry->link || std::find(seen.begin(), seen.end(), *pl.entry->link) != seen.end()) continue;
        seen.push_back(*pl.entry->link);
        std::vector<models::ClipId> group;
        for (std::size_t i = 0; i < block.size(); ++i) {
            if (block[i].entry->link == pl.entry->link) group.push_back(made[i]);
        }
        if (group.size() < 2) continue;
        if (auto failed = edit_helpers::apply_logged(engine, engine::action::LinkClips{std::move(group)})) {
            return failed;
        }
    }
    return std::nullopt;
}

void paste(engine::Engine& engine, const std::vector<ClipboardEntry>& entries, std::int64_t tick, bool magnet,
           const WorkerLinks& links) {
    engine.begin_history_group();
    std::map<models::TrackId, models::TrackId> targets;
    for (const ClipboardEntry& e : entries) {
        if (targets.contains(e.source_track)) continue;
        if (engine.project().timeline.track(e.source_track) != nullptr) {
            targets[e.source_track] = e.source_track;
            continue;
        }
        auto made = edit_helpers::ensure_track(engine, e.track_kind, 0);
        if (!made) {
            log_event(kTarget, spdlog::level::err,
                      fmt::format("paste failed creating {} track: {}", models::to_string(e.track_kind), made.error()));
            engine.rollback_history_group();
            return;
        }
        targets[e.source_track] = *made;
    }
    auto target_of = [&](const ClipboardEntry& e) {
        auto it = targets.find(e.source_track);
        if (it == targets.end()) broken("no entry found for key");
        return it->second;
    };

    const auto main = engine.project().timeline.main_track();
    if (entries.size() == 1 && magnet && main && target_of(entries[0]) == *main) {
        const ClipboardEntry& e = entries[0];
        const models::Track* track = engine.project().timeline.track(*main);
        if (track == nullptr) broken("paste target track exists");
        const std::int64_t p = std::max<std::int64_t>(tick, 0);
        std::optional<std::int64_t> best;
        for (const models::Clip* c : track->clips_sorted()) {
            const std::int64_t s = c->timeline.start.value;
            if (!best || std::llabs(s - p) < std::llabs(*best - p)) best = s;
        }
        const std::int64_t end = track->end();
        const std::int64_t at = (!best || std::llabs(end - p) < std::llabs(*best - p)) ? end : *best;
        const core::Rational rate = engine.project().timeline.frame_rate;
        std::optional<std::string> failed = edit_helpers::apply_logged(
            engine, engine::action::ShiftClips{*main, core::RationalTime{at, rate},
                                               core::RationalTime{std::max<std::int64_t>(1, e.duration), rate}});
        std::optional<models::ClipId> added;
        if (!failed) {
            auto clip = add_entry(engine, *main, e, at);
            if (clip) {
                added = *clip;
            } else {
                failed = clip.error();
            }
        }
        if (failed) {
            log_event(kTarget, spdlog::level::err, fmt::format("paste failed: {}", *failed),
                      {{"track", main->to_string()}, {"start_tick", std::to_string(at)}});
            engine.rollback_history_group();
        } else {
            engine.commit_history_group();
            log_event(kTarget, spdlog::level::info, "ripple-pasted clip",
                      {{"clip_id", added->to_string()}, {"track", main->to_string()}, {"start_tick", std::to_string(at)}});
        }
        publish::publish_projection(engine, links);
        return;
    }

    std::vector<Placement> block;
    for (const ClipboardEntry& e : entries) {
        block.push_back({target_of(e), std::max<std::int64_t>(tick, 0) + e.offset, &e});
    }
    if (auto failed = place_block(engine, block)) {
        log_event(kTarget, spdlog::level::err, fmt::format("paste failed: {}", *failed),
                  {{"tick", std::to_string(tick)}});
        engine.rollback_history_group();
    } else {
        engine.commit_history_group();
        log_event(kTarget, spdlog::level::info, "pasted clipboard block",
                  {{"count", std::to_string(entries.size())}, {"tick", std::to_string(tick)}});
    }
    publish::publish_projection(engine, links);
}

void duplicate_clips(engine::Engine& engine, const std::vector<std::string>& texts, bool magnet,
                     const WorkerLinks& links) {
    if (texts.size() != 1) {
        auto copied = copy_clips(engine, texts);
        if (!copied) {
            log_event(kTarget, spdlog::level::info, "duplicate ignored: no valid clips in selection");
            return;
        }
        const auto& [anchor, entries] = *copied;
        std::int64_t length = 0;
        for (const ClipboardEntry& e : entries) {
            length = std::max(length, e.offset + std::max<std::int64_t>(1, e.duration));
        }
        std::vector<Placement> block;
        for (const ClipboardEntry& e : entries) block.push_back({e.source_track, anchor + length + e.offset, &e});
        engine.begin_history_group();
        if (auto failed = place_block(engine, block)) {
            log_event(kTarget, spdlog::level::err, fmt::format("duplicate failed: {}", *failed));
            engine.rollback_history_group();
        } else {
            engine.commit_history_group();
            log_event(kTarget, spdlog::level::info, "duplicated clip block", {{"count", std::to_string(entries.size())}});
        }
        publish::publish_projection(engine, links);
        return;
    }

    const std::string& text = texts.front();
    const auto parsed = parse_id(text);
    if (!parsed) {
        log_event(kTarget, spdlog::level::err, "duplicate ignored: unparsable clip id", {{"clip", text}});
        return;
    }
    const models::ClipId id{*parsed};
    const models::Project& p = engine.project();
    const auto track_id = p.timeline.track_of_clip(id);
    if (!track_id) {
        log_event(kTarget, spdlog::level::err, "duplicate ignored: clip not on the timeline",
                  {{"clip_id", id.to_string()}});
        return;
    }
    const models::Clip* clip = p.clip(id);
    if (clip == nullptr) broken("track_of returned a placed clip");
    const models::Track* track = p.timeline.track(*track_id);
    if (track == nullptr) broken("track_of returned an existing track");
    edit_helpers::ClipContent content = edit_helpers::MediaContent{};
    if (const auto* g = std::get_if<models::Generator>(&clip->content)) {
        content = *g;
    } else {
        const auto& m = std::get<models::clip_source::Media>(clip->content);
        content = edit_helpers::MediaContent{m.media, m.source};
    }
    const std::int64_t end = clip->timeline.start.value + clip->timeline.duration.value;
    const std::int64_t length = std::max<std::int64_t>(1, clip->timeline.duration.value);
    const core::Rational rate = p.timeline.frame_rate;
    const models::TrackId tid = *track_id;

    if (magnet && p.timeline.main_track() == tid) {
        engine.begin_history_group();
        std::optional<std::string> failed = edit_helpers::apply_logged(
            engine, engine::action::ShiftClips{tid, core::RationalTime{end, rate}, core::RationalTime{length, rate}});
        std::optional<models::ClipId> copy;
        if (!failed) {
            auto added = edit_helpers::add_clip(engine, tid, std::move(content), length, end);
            if (added) {
                copy = *added;
            } else {
                failed = added.error();
            }
        }
        if (failed) {
            log_event(kTarget, spdlog::level::err, fmt::format("duplicate failed: {}", *failed),
                      {{"clip_id", id.to_string()}, {"start_tick", std::to_string(end)}});
            engine.rollback_history_group();
        } else {
            engine.commit_history_group();
            log_event(kTarget, spdlog::level::info, "ripple-duplicated clip",
                      {{"clip_id", id.to_string()},
                       {"copy_id", copy->to_string()},
                       {"track", tid.to_string()},
                       {"start_tick", std::to_string(end)}});
        }
        publish::publish_projection(engine, links);
        return;
    }

    std::int64_t at = end;
    for (const models::Clip* c : track->clips_sorted()) {
        if (c->timeline.start.value >= at + length) break;
        at = std::max(at, c->timeline.start.value + c->timeline.duration.value);
    }
    auto added = edit_helpers::add_clip(engine, tid, std::move(content), length, at);
    if (!added) {
        log_event(kTarget, spdlog::level::err, fmt::format("duplicate failed: {}", added.error()),
                  {{"clip_id", id.to_string()}, {"start_tick", std::to_string(at)}});
        return;
    }
    log_event(kTarget, spdlog::level::info, "duplicated clip",
              {{"clip_id", id.to_string()},
               {"copy_id", added->to_string()},
               {"track", tid.to_string()},
               {"start_tick", std::to_string(at)}});
    publish::publish_projection(engine, links);
}

}  // namespace tarvine::desktop::preview_worker::clipboard
