// Media pool management, clip placement and the layout edits of a project.

#include <algorithm>
#include <filesystem>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "edit_support.hpp"
#include "tarvine/models/clip_ops.hpp"
#include "tarvine/models/generator_rules.hpp"
#include "tarvine/models/project.hpp"

namespace tarvine::models {

using namespace edit_support;

namespace {

__extension__ using i128 = __int128;

// Path components with "." (after the first) and empty elements left out,
// so "a/./b" and "a//b" compare equal to "a/b".
std::vector<std::filesystem::path> components(const std::filesystem::path& p) {
    std::vector<std::filesystem::path> out;
    for (const auto& part : p) {
        if (part.empty() || (part == "." && !out.empty())) {
            continue;
        }
        out.push_back(part);
    }
    return out;
}

bool fits_i64(i128 v) {
    return v >= std::numeric_limits<std::int64_t>::min() &&
           v <= std::numeric_limits<std::int64_t>::max();
}

// The source range checks shared by add_clip and replace_clip_source.
std::expected<void, ModelError> check_source(const MediaSource& media, const core::TimeRange& source) {
    if (auto ok = same_rate(media.frame_rate, source.start.rate); !ok) {
        return ok;
    }
    return same_range_rates(source);
}

std::expected<void, ModelError> check_source_bounds(const MediaSource& media,
                                                    const core::TimeRange& source) {
    if (source.duration.value < 1) {
        return fail(model_error::InvalidTimeRange{});
    }
    const i128 end = static_cast<i128>(source.start.value) + source.duration.value;
    if (source.start.value < 0 || (!media.is_image && end > media.duration.value)) {
        return fail(model_error::SourceOutOfBounds{});
    }
    return {};
}

}  // namespace

bool same_file_path(const std::filesystem::path& a, const std::filesystem::path& b) {
    if (components(a) == components(b)) {
        return true;
    }
    std::error_code ec;
    const auto ca = std::filesystem::canonical(a, ec);
    if (ec) {
        return false;
    }
    const auto cb = std::filesystem::canonical(b, ec);
    if (ec) {
        return false;
    }
    return components(ca) == components(cb);
}

std::optional<MediaId> Project::find_media_by_path(const std::filesystem::path& path) const {
    for (const auto& [media_id, source] : media) {
        if (same_file_path(source.path, path)) {
            return media_id;
        }
    }
    return std::nullopt;
}

std::expected<MediaSource, ModelError> Project::remove_media(MediaId media_id) {
    for (const TrackId track_id : timeline.order) {
        const Track* track = timeline.track(track_id);
        if (track == nullptr) {
            continue;
        }
        for (const auto& [clip_id, clip] : track->clips) {
            const auto* source = clip.media_source();
            if (source != nullptr && source->media == media_id) {
                return fail(model_error::MediaInUse{media_id});
            }
        }
    }
    auto it = media.find(media_id);
    if (it == media.end()) {
        return fail(model_error::UnknownMedia{media_id});
    }
    MediaSource removed = std::move(it->second);
    media.erase(it);
    return removed;
}

std::expected<ClipId, ModelError> Project::add_clip(TrackId track, MediaId media_id,
                                                    core::TimeRange source,
                                                    core::RationalTime start) {
    const MediaSource* source_media = find_media(media_id);
    if (source_media == nullptr) {
        return fail(model_error::UnknownMedia{media_id});
    }
    if (auto ok = check_source(*source_media, source); !ok) {
        return std::unexpected(ok.error());
    }
    const core::Rational rate = timeline.frame_rate;
    if (auto ok = same_rate(rate, start.rate); !ok) {
        return std::unexpected(ok.error());
    }
    if (auto ok = check_source_bounds(*source_media, source); !ok) {
        return std::unexpected(ok.error());
    }
    const std::int64_t length = std::max<std::int64_t>(
        core::RationalTime::rescale(source.duration.value, source.duration.rate, rate), 1);
    auto new_id = ClipId::next();
    if (!new_id) {
        return std::unexpected(ModelError(new_id.error()));
    }
    Clip clip = Clip::make(*new_id, clip_source::Media{media_id, source},
                           {{start.value, rate}, {length, rate}});
    return timeline.insert_clip(track, std::move(clip));
}

std::expected<ClipId, ModelError> Project::add_generated_clip(TrackId track, Generator generator,
                                                              core::TimeRange range) {
    if (auto ok = same_rate(timeline.frame_rate, range.start.rate); !ok) {
        return std::unexpected(ok.error());
    }
    if (auto ok = same_range_rates(range); !ok) {
        return std::unexpected(ok.error());
    }
    if (range.duration.value < 1) {
        return fail(model_error::InvalidTimeRange{});
    }
    if (auto ok = apply_text_effect_preset(generator); !ok) {
        return std::unexpected(ok.error());
    }
    if (auto ok = validate_generator(generator); !ok) {
        return std::unexpected(ok.error());
    }
    auto new_id = ClipId::next();
    if (!new_id) {
        return std::unexpected(ModelError(new_id.error()));
    }
    return timeline.insert_clip(track, Clip::make(*new_id, std::move(generator), range));
}

std::expected<ClipId, ModelError> Project::duplicate_clip(ClipId clip_id, TrackId track_id,
                                                          core::RationalTime start) {
    if (auto ok = same_rate(timeline.frame_rate, start.rate); !ok) {
        return std::unexpected(ok.error());
    }
    if (start.value < 0) {
        return fail(model_error::InvalidTimeRange{});
    }
    const Clip* source = timeline.clip(clip_id);
    if (source == nullptr) {
        return fail(model_error::UnknownClip{clip_id});
    }
    const Track* target = timeline.track(track_id);
    if (target == nullptr) {
        return fail(model_error::UnknownTrack{track_id});
    }
    if (!accepts(target->kind, source->content)) {
        return fail(model_error::TrackKindMismatch{track_id, target->kind});
    }
    const core::TimeRange range{start, source->timeline.duration};
    auto overlap = target->overlapping_clip(range);
    if (!overlap) {
        return std::unexpected(overlap.error());
    }
    if (*overlap) {
        return fail(model_error::ClipOverlap{track_id});
    }
    auto new_id = ClipId::next();
    if (!new_id) {
        return std::unexpected(ModelError(new_id.error()));
    }
    Clip copy = *source;
    copy.id = *new_id;
    copy.timeline.start = start;
    copy.link.reset();
    return timeline.insert_clip(track_id, std::move(copy));
}

std::expected<void, ModelError> Project::set_generator(ClipId clip_id, Generator generator) {
    auto found = find_track_and_clip(timeline, clip_id);
    if (!found) {
        return std::unexpected(found.error());
    }
    auto [track, clip] = *found;
    if (clip->is_media()) {
        return fail(model_error::TrackKindMismatch{track->id, track->kind});
    }
    if (auto ok = apply_text_effect_preset(generator); !ok) {
        return ok;
    }
    if (auto ok = validate_generator(generator); !ok) {
        return ok;
    }
    if (!accepts(track->kind, ClipSource{generator})) {
        return fail(model_error::TrackKindMismatch{track->id, track->kind});
    }
    clip->content = std::move(generator);
    return {};
}

std::expected<void, ModelError> Project::replace_clip_source(ClipId clip_id, MediaId media_id,
                                                             core::TimeRange source) {
    auto found = find_track_and_clip(timeline, clip_id);
    if (!found) {
        return std::unexpected(found.error());
    }
    auto [track, clip] = *found;
    if (clip->freeze_frame) {
        return invalid("cannot replace the media of a freeze-frame clip");
    }
    const MediaSource* source_media = find_media(media_id);
    if (source_media == nullptr) {
        return fail(model_error::UnknownMedia{media_id});
    }
    if (auto ok = check_source(*source_media, source); !ok) {
        return ok;
    }
    if (auto ok = check_source_bounds(*source_media, source); !ok) {
        return ok;
    }
    if (track->kind != TrackKind::Video && track->kind != TrackKind::Audio) {
        return fail(model_error::TrackKindMismatch{track->id, track->kind});
    }
    clip->content = clip_source::Media{media_id, source};
    return {};
}

std::expected<void, ModelError> Project::set_clip_replaceable(ClipId clip_id,
                                                              std::optional<Replaceable> replaceable) {
    if (!replaceable) {
        auto clip = find_clip(timeline, clip_id);
        if (!clip) {
            return std::unexpected(clip.error());
        }
        (*clip)->replaceable.reset();
        return {};
    }
    auto found = find_track_and_clip(timeline, clip_id);
    if (!found) {
        return std::unexpected(found.error());
    }
    auto [track, clip] = *found;
    if (!clip->is_media()) {
        return invalid("replaceable slots apply only to media clips");
    }
    const TrackKind want =
        replaceable->accepts == SlotMedia::AudioOnly ? TrackKind::Audio : TrackKind::Video;
    if (track->kind != want) {
        return invalid(fmt::format("a {} slot cannot sit on a {} track",
                                   to_string(replaceable->accepts), to_string(track->kind)));
    }
    clip->replaceable = std::move(replaceable);
    return {};
}

std::expected<void, ModelError> Project::set_clip_text_editable(ClipId clip_id, bool editable) {
    auto clip = find_clip(timeline, clip_id);
    if (!clip) {
        return std::unexpected(clip.error());
    }
    const Generator* g = (*clip)->generator();
    if (g == nullptr || !g->is<generator::Text>()) {
        return invalid("text editability applies only to text generator clips");
    }
    (*clip)->text_editable = editable;
    return {};
}

std::expected<std::optional<core::RationalTime>, ModelError> Project::shift_track_clips(
    TrackId track_id, core::RationalTime at, core::RationalTime delta) {
    const core::Rational rate = timeline.frame_rate;
    if (auto ok = same_rate(rate, at.rate); !ok) {
        return std::unexpected(ok.error());
    }
    if (auto ok = same_rate(rate, delta.rate); !ok) {
        return std::unexpected(ok.error());
    }
    if (delta.value == 0) {
        return fail(model_error::InvalidTimeRange{});
    }
    Track* track = timeline.track(track_id);
    if (track == nullptr) {
        return fail(model_error::UnknownTrack{track_id});
    }
    std::optional<std::int64_t> first;
    i128 before_end = 0;
    for (const auto& [other_id, clip] : track->clips) {
        const std::int64_t start = clip.timeline.start.value;
        if (start >= at.value) {
            first = first ? std::min(*first, start) : start;
        } else {
            before_end = std::max(before_end, static_cast<i128>(start) + clip.timeline.duration.value);
        }
    }
    if (!first) {
        return std::optional<core::RationalTime>{};
    }
    const i128 new_first = static_cast<i128>(*first) + delta.value;
    if (new_first < 0) {
        return fail(model_error::InvalidTimeRange{});
    }
    if (delta.value < 0 && new_first < before_end) {
        return fail(model_error::ClipOverlap{track_id});
    }
    // Every moved clip is checked before any moves, so a refusal leaves the
    // whole track as it was.
    for (const auto& [other_id, clip] : track->clips) {
        if (clip.timeline.start.value < at.value) {
            continue;
        }
        if (auto ok = same_rate(rate, clip.timeline.start.rate); !ok) {
            return std::unexpected(ok.error());
        }
        if (!fits_i64(static_cast<i128>(clip.timeline.start.value) + delta.value)) {
            return fail(model_error::TimeOverflow{});
        }
    }
    for (auto& [other_id, clip] : track->clips) {
        if (clip.timeline.start.value >= at.value) {
            clip.timeline.start = {clip.timeline.start.value + delta.value, rate};
        }
    }
    return std::optional{core::RationalTime{static_cast<std::int64_t>(new_first), rate}};
}

std::expected<Clip, ModelError> Project::ripple_delete_clip(ClipId clip_id) {
    const auto track_id = timeline.track_of_clip(clip_id);
    if (!track_id) {
        return fail(model_error::UnknownClip{clip_id});
    }
    Track* track = timeline.track(*track_id);
    const Clip* removed = track != nullptr ? track->clip(clip_id) : nullptr;
    if (removed == nullptr) {
        return fail(model_error::UnknownClip{clip_id});
    }
    const std::int64_t start = removed->timeline.start.value;
    const core::RationalTime length = removed->timeline.duration;
    // Check every clip that will move before taking anything out.
    for (const auto& [other_id, clip] : track->clips) {
        if (other_id == clip_id || clip.timeline.start.value < start) {
            continue;
        }
        if (auto ok = same_rate(length.rate, clip.timeline.start.rate); !ok) {
            return std::unexpected(ok.error());
        }
        if (!fits_i64(static_cast<i128>(clip.timeline.start.value) - length.value)) {
            return fail(model_error::TimeOverflow{});
        }
    }
    std::optional<Clip> taken = timeline.take_clip(clip_id);
    if (!taken) {
        return fail(model_error::UnknownClip{clip_id});
    }
    for (auto& [other_id, clip] : track->clips) {
        if (clip.timeline.start.value >= start) {
            clip.timeline.start = {clip.timeline.start.value - length.value, length.rate};
        }
    }
    return std::move(*taken);
}

std::expected<void, ModelError> Project::move_clip(ClipId clip_id, TrackId target_id,
                                                   core::RationalTime start) {
    const core::Rational rate = timeline.frame_rate;
    if (auto ok = same_rate(rate, start.rate); !ok) {
        return ok;
    }
    if (start.value < 0) {
        return fail(model_error::InvalidTimeRange{});
    }
    const auto current_id = timeline.track_of_clip(clip_id);
    if (!current_id) {
        return fail(model_error::UnknownClip{clip_id});
    }
    Clip* clip = timeline.clip(clip_id);
    if (clip == nullptr) {
        return fail(model_error::UnknownClip{clip_id});
    }
    Track* target = timeline.track(target_id);
    if (target == nullptr) {
        return fail(model_error::UnknownTrack{target_id});
    }
    if (!accepts(target->kind, clip->content)) {
        return fail(model_error::TrackKindMismatch{target_id, target->kind});
    }
    const bool same_track = *current_id == target_id;
    const core::TimeRange range{{start.value, rate}, {clip->timeline.duration.value, rate}};
    auto overlap = target->overlapping_clip(
        range, same_track ? std::optional<ClipId>(clip_id) : std::nullopt);
    if (!overlap) {
        return std::unexpected(overlap.error());
    }
    if (*overlap) {
        return fail(model_error::ClipOverlap{target_id});
    }
    if (same_track) {
        clip->timeline = range;
        return {};
    }
    std::optional<Clip> taken = timeline.take_clip(clip_id);
    if (!taken) {
        return fail(model_error::UnknownClip{clip_id});
    }
    taken->timeline = range;
    auto inserted = timeline.insert_clip(target_id, std::move(*taken));
    if (!inserted) {
        return std::unexpected(inserted.error());
    }
    return {};
}

}  // namespace tarvine::models
