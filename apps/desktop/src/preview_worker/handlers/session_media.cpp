#include "preview_worker/handlers/session_media.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "preview_worker/edit_helpers.hpp"
#include "preview_worker/handlers/session_project.hpp"
#include "preview_worker/ids.hpp"
#include "preview_worker/log.hpp"
#include "preview_worker/publish.hpp"
#include "tarvine/engine/action.hpp"
#include "tarvine/engine/media_actions.hpp"
#include "tarvine/engine/media_probe.hpp"

namespace tarvine::desktop::preview_worker::project {
namespace {

void log_error(std::string_view text, std::initializer_list<LogField> fields = {}) {
    log_event(kProjectTarget, spdlog::level::err, text, fields);
}

std::string shown(const std::filesystem::path& p) { return p.string(); }

bool audio_only(const models::MediaSource& m) { return m.width == 0 && m.has_audio; }

void evict_thumbnail(const WorkerLinks& links, models::MediaId media) {
    if (!links.evict_thumbnail) return;
    if (auto posted = links.evict_thumbnail(media.value); !posted) {
        log_error(fmt::format("failed to evict thumbnail on delete: {}", posted.error()),
                  {{"media_id", media.to_string()}});
    }
}

}  // namespace

void announce_media(const models::MediaSource& media, const WorkerLinks& links) {
    const std::uint8_t kind = media.is_image ? 2 : (audio_only(media) ? 1 : 0);
    if (links.thumbnails) (void)links.thumbnails(ThumbnailRequest{media.path, media.id.value, kind});
    if (links.strips) (void)links.strips(strips::RegisterMedia{media.id.value, media.path});
    if (media.is_image || audio_only(media)) return;
    if (links.proxies) (void)links.proxies(ProxyRequest{media.path, media.id.value, media.width, media.height});
}

MediaOutcome relink_media(engine::Engine& engine, std::string_view media_id, const std::filesystem::path& path,
                          const WorkerLinks* links) {
    const auto parsed = parse_id(media_id);
    if (!parsed) {
        const std::string text = fmt::format("relink failed: unparsable media id `{}`", media_id);
        log_error(text);
        return std::unexpected(text);
    }
    const models::MediaId id{*parsed};
    auto applied = engine.apply(engine::action::RelinkMedia{id, path});
    if (!applied) {
        const std::string e = applied.error().message();
        const std::string text = fmt::format("relink failed for media {} to {}: {}", id.to_string(), shown(path), e);
        log_error(text);
        if (links != nullptr) {
            publish::publish_session_error(*links, fmt::format("Couldn't relink to {}: {}", shown(path), e));
        }
        return std::unexpected(text);
    }
    const auto* relinked = std::get_if<engine::outcome::Relinked>(&*applied);
    if (relinked == nullptr) {
        const std::string text = fmt::format("unexpected relink outcome for media {} to {}: {}", id.to_string(),
                                             shown(path), engine::debug_string(*applied));
        log_error(text);
        return std::unexpected(text);
    }
    if (relinked->media != id) {
        const std::string text = fmt::format("relink for media {} returned mismatched media {}", id.to_string(),
                                             relinked->media.to_string());
        log_error(text);
        return std::unexpected(text);
    }
    log_event(kProjectTarget, spdlog::level::info, "relinked media",
              {{"relinked", relinked->media.debug_string()}, {"path", shown(path)}});
    const models::MediaSource* item = engine.project().find_media(id);
    if (item == nullptr) {
        return std::unexpected(fmt::format("relink succeeded but media {} is missing from the pool", id.to_string()));
    }
    PooledMedia result{item->path, id.value};
    if (links != nullptr) {
        announce_media(*item, *links);
        publish::publish_projection(engine, *links);
    }
    return result;
}

FolderRelinkOutcome relink_folder(engine::Engine& engine, const std::filesystem::path& folder,
                                  const WorkerLinks* links) {
    struct Candidate {
        models::MediaId id;
        std::filesystem::path path;
    };
    std::vector<Candidate> candidates;
    for (const auto& [id, media] : engine.project().media_iter()) {
        if (media_file_present(media.path)) continue;
        const auto name = media.path.filename();
        if (name.empty() || name == "." || name == "..") continue;
        std::filesystem::path candidate = folder / name;
        if (media_file_present(candidate)) candidates.push_back({id, std::move(candidate)});
    }
    if (candidates.empty()) {
        return std::unexpected(fmt::format(
            "No missing media files were found in {}. Pick individual files or choose a folder that contains them.",
            shown(folder)));
    }
    std::sort(candidates.begin(), candidates.end(), [](auto& a, auto& b) { return a.id.value < b.id.value; });

    // Every candidate must be a readable media file before anything changes.
    for (auto& c : candidates) {
        auto canonical = engine::import::canonical_path(c.path);
        if (!canonical) {
            const std::string text =
                fmt::format("folder relink preflight failed for media {} at {}: {}; no media was relinked",
                            c.id.to_string(), shown(c.path), canonical.error().message());
            log_error(text);
            return std::unexpected(text);
        }
        if (auto probed = engine::import::probe_media(*canonical); !probed) {
            const std::string text =
                fmt::format("folder relink preflight failed for media {} at {}: {}; no media was relinked",
                            c.id.to_string(), shown(*canonical), probed.error().message());
            log_error(text);
            return std::unexpected(text);
        }
        c.path = std::move(*canonical);
    }

    std::vector<PooledMedia> done;
    std::vector<std::string> failures;
    for (const auto& c : candidates) {
        auto applied = engine.apply(engine::action::RelinkMedia{c.id, c.path});
        if (!applied) {
            failures.push_back(fmt::format("folder relink failed for media {} at {}: {}", c.id.to_string(),
                                           shown(c.path), applied.error().message()));
            log_error(failures.back());
            continue;
        }
        const auto* relinked = std::get_if<engine::outcome::Relinked>(&*applied);
        if (relinked == nullptr) {
            failures.push_back(fmt::format("unexpected folder relink outcome for media {} at {}: {}",
                                           c.id.to_string(), shown(c.path), engine::debug_string(*applied)));
            log_error(failures.back());
            continue;
        }
        const models::MediaSource* item = engine.project().find_media(c.id);
        if (item == nullptr) {
            failures.push_back(fmt::format("media {} disappeared after a successful relink to {}", c.id.to_string(),
                                           shown(c.path)));
            log_error(failures.back());
            continue;
        }
        if (links != nullptr) announce_media(*item, *links);
        done.push_back({item->path, relinked->media.value});
    }
    std::sort(done.begin(), done.end(), [](auto& a, auto& b) { return a.media_id < b.media_id; });
    if (!done.empty()) {
        log_event(kProjectTarget, spdlog::level::info, "relinked media from folder",
                  {{"count", std::to_string(done.size())}, {"folder", shown(folder)}});
        if (links != nullptr) publish::publish_projection(engine, *links);
    }
    if (failures.empty()) return done;
    std::string applied_part = "no relinks succeeded";
    if (!done.empty()) {
        std::vector<std::string> ids;
        for (const auto& d : done) ids.push_back(std::to_string(d.media_id));
        applied_part = fmt::format("non-undoable successful relinks remain applied for media ids [{}]",
                                   fmt::join(ids, ", "));
    }
    return std::unexpected(fmt::format("folder relink completed with individual failures; {}; {}", applied_part,
                                       fmt::join(failures, "; ")));
}

void delete_media(engine::Engine& engine, std::string_view media_id, bool remove_clips, const WorkerLinks& links) {
    const auto parsed = parse_id(media_id);
    if (!parsed) {
        log_error("delete-media ignored: unparsable media id", {{"media", std::string(media_id)}});
        return;
    }
    const models::MediaId id{*parsed};
    if (engine.project().find_media(id) == nullptr) {
        log_error("delete-media ignored: not in the pool", {{"media_id", id.to_string()}});
        return;
    }

    if (!remove_clips) {
        auto applied = engine.apply(engine::action::RemoveMedia{id});
        if (!applied) {
            const std::string e = applied.error().message();
            log_error(fmt::format("remove media failed: {}", e), {{"media_id", id.to_string()}});
            publish::publish_session_error(links, fmt::format("Couldn't remove the media: {}", e));
            return;
        }
        const auto* removed = std::get_if<engine::outcome::RemovedMedia>(&*applied);
        if (removed == nullptr) {
            log_error(fmt::format("unexpected remove-media outcome: {}", engine::debug_string(*applied)),
                      {{"media_id", id.to_string()}});
            return;
        }
        log_event(kProjectTarget, spdlog::level::info, "removed media from pool",
                  {{"media", removed->media.debug_string()}});
        evict_thumbnail(links, removed->media);
        publish::publish_projection(engine, links);
        return;
    }

    std::vector<std::pair<models::ClipId, models::TrackId>> users;
    const auto& timeline = engine.project().timeline;
    for (const models::TrackId track_id : timeline.order) {
        const models::Track* track = timeline.track(track_id);
        if (track == nullptr) continue;
        for (const models::Clip* clip : track->clips_sorted()) {
            const auto* source = clip->media_source();
            if (source != nullptr && source->media == id) users.emplace_back(clip->id, track_id);
        }
    }
    engine.begin_history_group();
    for (const auto& [clip, track] : users) {
        if (auto failed = edit_helpers::apply_logged(engine, engine::action::RemoveClip{clip})) {
            log_error(fmt::format("remove referencing clip failed: {}", *failed), {{"clip_id", clip.to_string()}});
            engine.rollback_history_group();
            publish::publish_projection(engine, links);
            return;
        }
    }
    if (auto failed = edit_helpers::apply_logged(engine, engine::action::RemoveMedia{id})) {
        log_error(fmt::format("remove media failed after clearing clips: {}", *failed),
                  {{"media_id", id.to_string()}});
        engine.rollback_history_group();
        publish::publish_projection(engine, links);
        return;
    }
    std::set<std::uint64_t> tracks;
    for (const auto& [clip, track] : users) tracks.insert(track.value);
    for (const std::uint64_t track : tracks) edit_helpers::remove_emptied_track(engine, models::TrackId{track});
    engine.commit_history_group();
    log_event(kProjectTarget, spdlog::level::info, "removed media and its referencing clips",
              {{"media_id", id.to_string()}, {"clips", std::to_string(users.size())}});
    evict_thumbnail(links, id);
    publish::publish_projection(engine, links);
}

}  // namespace tarvine::desktop::preview_worker::project
