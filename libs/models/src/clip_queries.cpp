#include "tarvine/models/clip_queries.hpp"

#include <algorithm>

namespace tarvine::models {

namespace {
__extension__ using i128 = __int128;
}  // namespace

std::expected<const Clip*, ModelError> clip_at(const Track& track, core::RationalTime time) {
    for (const auto& [id, clip] : track.clips) {
        if (clip.timeline.start.rate != time.rate) {
            return std::unexpected(
                ModelError(model_error::RateMismatch{time.rate, clip.timeline.start.rate}));
        }
        const i128 start = clip.timeline.start.value;
        if (start <= time.value && time.value < start + clip.timeline.duration.value) {
            return &clip;
        }
    }
    return nullptr;
}

float clip_gain_at(std::int64_t t, std::int64_t duration, const Param<float>& volume,
                   std::int64_t fade_in, std::int64_t fade_out) noexcept {
    float g = volume.value_at(static_cast<double>(t));
    if (fade_in > 0 && t < fade_in) {
        g *= static_cast<float>(std::max<std::int64_t>(t, 0)) / static_cast<float>(fade_in);
    }
    if (fade_out > 0) {
        const i128 r = static_cast<i128>(duration) - t;
        if (r < fade_out) {
            g *= static_cast<float>(std::max<i128>(r, 0)) / static_cast<float>(fade_out);
        }
    }
    return g;
}

namespace {

template <class HasLinkedAudio>
ClipRowFlags row_flags(const Project& project, const Clip& clip, TrackKind track_kind,
                       HasLinkedAudio has_linked_audio) {
    const bool audio = track_kind == TrackKind::Audio;
    const bool frozen = clip.freeze_frame;
    const auto* media = clip.media_source();
    const bool is_media = media != nullptr;
    const Generator* g = clip.generator();
    auto extractable = [&] {
        if (!is_media || track_kind != TrackKind::Video || frozen) {
            return false;
        }
        const MediaSource* source = project.find_media(media->media);
        return source != nullptr && !source->is_image && source->width != 0 && source->has_audio &&
               !has_linked_audio();
    };
    return {
        !audio,
        !audio,
        audio && !frozen,
        is_media && !frozen,
        g != nullptr && g->is<generator::Text>(),
        g != nullptr && g->is<generator::Shape>(),
        !audio,
        !audio,
        true,
        is_media && !frozen,
        true,
        extractable(),
    };
}

}  // namespace

ClipRowFlags clip_row_flags(const Project& project, const Clip& clip, TrackKind track_kind) {
    return row_flags(project, clip, track_kind,
                     [&] { return project.timeline.clip_has_linked_audio(clip.id); });
}

AudioLinks audio_links(const Timeline& timeline) {
    AudioLinks out;
    for (const TrackId id : timeline.order) {
        const Track* track = timeline.track(id);
        if (track == nullptr || track->kind != TrackKind::Audio) {
            continue;
        }
        for (const auto& [clip_id, clip] : track->clips) {
            if (clip.link) {
                out.links.insert(*clip.link);
            }
        }
    }
    return out;
}

ClipRowFlags clip_row_flags(const Project& project, const Clip& clip, TrackKind track_kind,
                            const AudioLinks& links) {
    return row_flags(project, clip, track_kind,
                     [&] { return clip.link.has_value() && links.links.contains(*clip.link); });
}

}  // namespace tarvine::models
