// Relinking a media item to another file.
//
// The item keeps its id, so every clip that plays it follows it to the new
// file. Clips address their media in ticks of the media's own rate, so a
// relink to a file of another rate converts each clip's source range (and
// its beat marks) to that rate; a clip whose range the new file cannot
// cover refuses the whole relink before anything changes.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include <fmt/format.h>

#include "tarvine/engine/media_actions.hpp"
#include "tarvine/models/project.hpp"

namespace tarvine::engine {
namespace {

__extension__ using i128 = __int128;

struct PlannedClip {
    models::Clip* clip;
    core::TimeRange source;
    std::vector<std::int64_t> beats;
};

std::int64_t to_rate(std::int64_t ticks, core::Rational from, core::Rational to) {
    return core::RationalTime::rescale(ticks, from, to);
}

// The clip's range in ticks of `rate`. Both ends are converted, so clips cut
// from one another keep abutting in the source.
core::TimeRange convert_range(const core::TimeRange& range, core::Rational rate) {
    const core::Rational from = range.start.rate;
    const i128 end = static_cast<i128>(range.start.value) + range.duration.value;
    const std::int64_t start = to_rate(range.start.value, from, rate);
    const std::int64_t last = end > std::numeric_limits<std::int64_t>::max()
                                  ? std::numeric_limits<std::int64_t>::max()
                                  : to_rate(static_cast<std::int64_t>(end), from, rate);
    const std::int64_t length = std::max<std::int64_t>(last - start, 1);
    return {{start, rate}, {length, rate}};
}

std::vector<std::int64_t> convert_beats(const std::vector<std::int64_t>& beats, core::Rational from,
                                        core::Rational to) {
    std::vector<std::int64_t> out;
    out.reserve(beats.size());
    for (const std::int64_t beat : beats) {
        out.push_back(to_rate(beat, from, to));
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

bool covers(const models::MediaSource& media, const core::TimeRange& range) {
    if (range.start.value < 0) {
        return false;
    }
    if (media.is_image) {
        return true;
    }
    return static_cast<i128>(range.start.value) + range.duration.value <= media.duration.value;
}

// Every clip that plays `media`, tracks in timeline order and clips by start,
// so that a refusal names the same clip every time.
std::vector<models::Clip*> clips_playing(models::Project& project, models::MediaId media) {
    std::vector<models::Clip*> out;
    for (const models::TrackId track_id : project.timeline.order) {
        models::Track* track = project.timeline.track(track_id);
        if (track == nullptr) {
            continue;
        }
        for (const models::Clip* sorted : track->clips_sorted()) {
            models::Clip* clip = track->clip(sorted->id);
            const auto* source = clip->media_source();
            if (source != nullptr && source->media == media) {
                out.push_back(clip);
            }
        }
    }
    return out;
}

RelinkedClip snapshot(const models::Clip& clip) {
    return {clip.id, clip.media_source()->source, clip.beats};
}

void write_source(models::Clip& clip, core::TimeRange source, std::vector<std::int64_t> beats) {
    std::get<models::clip_source::Media>(clip.content).source = source;
    clip.beats = std::move(beats);
}

}  // namespace

std::expected<UndoEntryPtr, EngineError> RestoreRelinkEntry::run(EditContext& ctx) {
    models::Project& project = ctx.project;
    const models::MediaSource* current = project.find_media(media_.id);
    if (current == nullptr) {
        return std::unexpected(
            EngineError(models::ModelError(models::model_error::UnknownMedia{media_.id})));
    }
    std::vector<models::Clip*> targets;
    targets.reserve(clips_.size());
    for (const RelinkedClip& kept : clips_) {
        models::Clip* clip = project.clip(kept.clip);
        if (clip == nullptr) {
            return std::unexpected(
                EngineError(models::ModelError(models::model_error::UnknownClip{kept.clip})));
        }
        const auto* source = clip->media_source();
        if (source == nullptr || source->media != media_.id) {
            return std::unexpected(EngineError(models::ModelError::invalid_parameter(
                fmt::format("clip {} no longer plays {}", kept.clip.to_string(),
                            media_.id.to_string()))));
        }
        targets.push_back(clip);
    }
    models::MediaSource replaced = *current;
    std::vector<RelinkedClip> replaced_clips;
    replaced_clips.reserve(clips_.size());
    for (std::size_t i = 0; i < clips_.size(); ++i) {
        replaced_clips.push_back(snapshot(*targets[i]));
        write_source(*targets[i], clips_[i].source, std::move(clips_[i].beats));
    }
    const models::MediaId id = media_.id;
    project.add_media(std::move(media_));
    if (ctx.stale_media != nullptr) {
        ctx.stale_media->push_back(id);
    }
    return std::make_unique<RestoreRelinkEntry>(std::move(replaced), std::move(replaced_clips));
}

namespace action {

std::expected<UndoEntryPtr, EngineError> relink_media(EditContext& ctx, models::MediaId media,
                                                      std::filesystem::path path) {
    models::Project& project = ctx.project;
    if (project.find_media(media) == nullptr) {
        return std::unexpected(
            EngineError(models::ModelError(models::model_error::UnknownMedia{media})));
    }
    auto canonical = import::canonical_path(path);
    if (!canonical) {
        return std::unexpected(std::move(canonical.error()));
    }
    auto probed = import::probe_media_source(*canonical);
    if (!probed) {
        return std::unexpected(std::move(probed.error()));
    }

    std::vector<PlannedClip> plan;
    for (models::Clip* clip : clips_playing(project, media)) {
        const core::TimeRange& old_range = clip->media_source()->source;
        const core::TimeRange range = convert_range(old_range, probed->frame_rate);
        if (!covers(*probed, range)) {
            return std::unexpected(EngineError(models::ModelError::invalid_parameter(fmt::format(
                "cannot relink {}: the new file does not cover the source range of clip {} "
                "(ticks {} to {} at {}/{}; the file has {} ticks)",
                media.to_string(), clip->id.to_string(), range.start.value,
                static_cast<long long>(static_cast<i128>(range.start.value) + range.duration.value),
                probed->frame_rate.num, probed->frame_rate.den, probed->duration.value))));
        }
        plan.push_back(
            {clip, range, convert_beats(clip->beats, old_range.start.rate, probed->frame_rate)});
    }

    models::MediaSource* item = nullptr;
    if (auto it = project.media.find(media); it != project.media.end()) {
        item = &it->second;
    }
    if (item == nullptr) {
        std::fputs("entry checked above; nothing removes it in between\n", stderr);
        std::abort();
    }
    std::vector<RelinkedClip> before;
    before.reserve(plan.size());
    for (PlannedClip& planned : plan) {
        before.push_back(snapshot(*planned.clip));
        write_source(*planned.clip, planned.source, std::move(planned.beats));
    }
    models::MediaSource old = std::move(*item);
    item->id = media;
    item->path = std::move(*canonical);
    item->width = probed->width;
    item->height = probed->height;
    item->frame_rate = probed->frame_rate;
    item->duration = probed->duration;
    item->has_audio = probed->has_audio;
    item->is_image = probed->is_image;
    return std::make_unique<RestoreRelinkEntry>(std::move(old), std::move(before));
}

}  // namespace action
}  // namespace tarvine::engine
