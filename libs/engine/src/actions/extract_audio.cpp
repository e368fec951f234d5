// Extract audio: create an audio track when none has room, add the audio
// clip, link it with the video clip; as one step. The steps are prepared
// (and every check made) before the first one runs.

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <optional>
#include <utility>
#include <vector>

#include "module_log.hpp"
#include "support.hpp"
#include "tarvine/engine/compound_edits.hpp"
#include "tarvine/engine/compound_entry.hpp"
#include "tarvine/engine/history.hpp"
#include "tarvine/engine/link_assignments.hpp"
#include "tarvine/engine/testing/compound_faults.hpp"
#include "tarvine/engine/track_actions.hpp"
#include "tarvine/models/clip_ops.hpp"
#include "tarvine/models/project.hpp"

namespace tarvine::engine::action::edit {
namespace {

using models::ClipId;
using models::ModelError;
using models::TrackId;
using models::TrackKind;
namespace me = models::model_error;

using support::invalid_parameter;
using support::link_partner;
using support::model_failure;

// Where the audio clip goes: an existing track, or a new one to create.
struct Target {
    TrackId track;
    std::optional<models::Track> created;
    std::size_t position = 0;
};

std::expected<Target, EngineError> pick_target(const models::Timeline& timeline,
                                               const core::TimeRange& range,
                                               std::optional<TrackId> wanted) {
    if (wanted) {
        const models::Track* track = timeline.track(*wanted);
        if (track == nullptr) {
            return model_failure(ModelError(me::UnknownTrack{*wanted}));
        }
        if (track->kind != TrackKind::Audio) {
            return model_failure(ModelError(me::TrackKindMismatch{*wanted, track->kind}));
        }
        if (track->locked) {
            return invalid_parameter(
                fmt::format("target audio track {} is locked", wanted->to_string()));
        }
        auto overlaps = track->overlapping_clip(range);
        if (!overlaps) {
            return model_failure(std::move(overlaps.error()));
        }
        if (*overlaps) {
            return model_failure(ModelError(me::ClipOverlap{*wanted}));
        }
        return Target{*wanted, std::nullopt, 0};
    }
    std::size_t audio_tracks = 0;
    for (const TrackId id : timeline.order) {
        const models::Track* track = timeline.track(id);
        if (track == nullptr || track->kind != TrackKind::Audio) {
            continue;
        }
        ++audio_tracks;
        if (track->locked) {
            continue;
        }
        auto overlaps = track->overlapping_clip(range);
        if (!overlaps) {
            return model_failure(std::move(overlaps.error()));
        }
        if (!*overlaps) {
            return Target{id, std::nullopt, 0};
        }
    }
    // No audio track has room: a new one after the last track.
    std::expected<TrackId, models::IdsExhausted> id = TrackId::next();
    while (id && timeline.track(*id) != nullptr) {
        id = TrackId::next();
    }
    if (!id) {
        return model_failure(ModelError(id.error()));
    }
    models::Track track =
        models::Track::make(*id, TrackKind::Audio, "A" + std::to_string(audio_tracks + 1));
    return Target{*id, std::move(track), timeline.order.size()};
}

std::expected<void, EngineError> check_source(const models::Project& project, ClipId clip_id,
                                              const models::Clip& clip,
                                              const models::Track& track) {
    const auto* media_ref = clip.media_source();
    if (media_ref == nullptr) {
        return invalid_parameter("extract audio requires a media-backed clip");
    }
    if (track.kind != TrackKind::Video) {
        return invalid_parameter(
            fmt::format("extract audio requires a clip on a video track (clip {} is on {})",
                        clip_id.to_string(), track.id.to_string()));
    }
    if (track.locked) {
        return invalid_parameter(
            fmt::format("source video track {} is locked", track.id.to_string()));
    }
    const models::MediaSource* media = project.find_media(media_ref->media);
    if (media == nullptr) {
        return model_failure(ModelError(me::UnknownMedia{media_ref->media}));
    }
    if (media->is_image || (media->width == 0 && media->has_audio)) {
        return invalid_parameter(
            fmt::format("clip {} does not reference video media", clip_id.to_string()));
    }
    if (!media->has_audio) {
        return invalid_parameter(
            fmt::format("clip {} has no audio stream to extract", clip_id.to_string()));
    }
    if (project.timeline.clip_has_linked_audio(clip_id)) {
        return invalid_parameter(
            fmt::format("clip {} already has extracted audio", clip_id.to_string()));
    }
    if (clip.link) {
        if (auto partner = link_partner(project.timeline, clip_id, *clip.link)) {
            return invalid_parameter(
                fmt::format("clip {} is linked to {}; unlink the group before extracting audio",
                            clip_id.to_string(), partner->to_string()));
        }
    }
    return {};
}

struct Step {
    std::string_view name;
    UndoEntryPtr entry;
};

}  // namespace

std::expected<CreatedClip, EngineError> extract_audio(EditContext& ctx, ClipId clip_id,
                                                      std::optional<TrackId> target_track) {
    const models::Timeline& timeline = ctx.project.timeline;
    const auto track_id = timeline.track_of_clip(clip_id);
    if (!track_id) {
        return model_failure(ModelError(me::UnknownClip{clip_id}));
    }
    const models::Track* track = timeline.track(*track_id);
    if (track == nullptr) {
        return model_failure(ModelError(me::UnknownTrack{*track_id}));
    }
    const models::Clip* clip = track->clip(clip_id);
    if (clip == nullptr) {
        return model_failure(ModelError(me::UnknownClip{clip_id}));
    }
    if (auto ok = check_source(ctx.project, clip_id, *clip, *track); !ok) {
        return std::unexpected(std::move(ok.error()));
    }
    auto target = pick_target(timeline, clip->timeline, target_track);
    if (!target) {
        return std::unexpected(std::move(target.error()));
    }
    auto audio = models::extracted_audio(*clip);
    while (audio && timeline.clip(audio->id) != nullptr) {
        audio = models::extracted_audio(*clip);
    }
    if (!audio) {
        return model_failure(std::move(audio.error()));
    }
    auto link = support::fresh_link_id(timeline);
    if (!link) {
        return std::unexpected(std::move(link.error()));
    }
    const ClipId audio_id = audio->id;

    std::vector<Step> steps;
    steps.reserve(3);
    if (target->created) {
        steps.push_back(
            {"extract_audio.track",
             std::make_unique<RestoreTrackEntry>(std::move(*target->created), target->position)});
    }
    steps.push_back({"extract_audio.clip",
                     std::make_unique<ReinsertClipEntry>(std::move(*audio), target->track)});
    steps.push_back(
        {"extract_audio.link", std::make_unique<LinkAssignmentsEntry>(std::vector<LinkAssignment>{
                                   {clip_id, *link}, {audio_id, *link}})});

    std::vector<UndoEntryPtr> inverses;
    inverses.reserve(steps.size());
    for (Step& s : steps) {
        std::optional<EngineError> failed = testing::compound_fault(s.name);
        if (!failed) {
            auto inverse = run_entry(std::move(s.entry), ctx);
            if (inverse) {
                inverses.push_back(std::move(*inverse));
                continue;
            }
            failed = std::move(inverse.error());
        }
        while (!inverses.empty()) {
            UndoEntryPtr back = std::move(inverses.back());
            inverses.pop_back();
            std::optional<EngineError> undo_failed =
                testing::compound_fault("extract_audio.rollback");
            if (!undo_failed) {
                auto ran = run_entry(std::move(back), ctx);
                if (!ran) {
                    undo_failed = std::move(ran.error());
                }
            }
            if (undo_failed) {
                log::module("tarvine_engine::action::edit::extract_audio")
                    .error("extract-audio rollback failed after {}: {}", failed->message(),
                           undo_failed->message());
                ctx.history.mark_inconsistent();
                break;
            }
        }
        return std::unexpected(std::move(*failed));
    }
    return CreatedClip{audio_id, std::make_unique<CompoundEntry>(std::move(inverses))};
}

}  // namespace tarvine::engine::action::edit
