// Builders of new clips from an existing media clip: a freeze frame and the
// extracted audio. Neither touches a project; the engine places the result.

#include <algorithm>
#include <cmath>
#include <limits>

#include "tarvine/models/clip_ops.hpp"
#include "tarvine/models/retiming.hpp"

namespace tarvine::models {

namespace {

__extension__ using i128 = __int128;

std::unexpected<ModelError> invalid(const char* message) {
    return std::unexpected(ModelError::invalid_parameter(message));
}

std::unexpected<ModelError> rate_mismatch(core::Rational expected, core::Rational got) {
    return std::unexpected(ModelError(model_error::RateMismatch{expected, got}));
}

}  // namespace

std::expected<Clip, ModelError> freeze_frame_at(const Clip& clip, core::RationalTime at,
                                                core::TimeRange range) {
    const auto* media = clip.media_source();
    if (media == nullptr) {
        return invalid("freeze frame requires a media-backed clip");
    }
    if (clip.freeze_frame) {
        return invalid("clip is already a freeze frame");
    }
    const core::TimeRange& source = media->source;
    if (at.rate != source.start.rate) {
        return rate_mismatch(source.start.rate, at.rate);
    }
    if (range.start.rate != clip.timeline.start.rate) {
        return rate_mismatch(clip.timeline.start.rate, range.start.rate);
    }
    if (range.duration.rate != range.start.rate) {
        return rate_mismatch(range.start.rate, range.duration.rate);
    }
    const auto source_end = source.end();
    if (!source_end) {
        return std::unexpected(ModelError(source_end.error()));
    }
    if (!at.rate.valid() || !range.start.rate.valid() || range.duration.value <= 0 ||
        at.value < source.start.value || at.value >= source_end->value) {
        return std::unexpected(ModelError(model_error::InvalidTimeRange{}));
    }
    if (auto end = range.end(); !end) {
        return std::unexpected(ModelError(end.error()));
    }
    auto id = ClipId::next();
    if (!id) {
        return std::unexpected(ModelError(id.error()));
    }

    const std::int64_t t = local_tick(clip, range.start.value);
    Clip frozen = clip;
    frozen.id = *id;
    frozen.link.reset();
    frozen.content = clip_source::Media{media->media, {at, {1, at.rate}}};
    frozen.timeline = range;
    frozen.freeze_frame = true;
    frozen.transform.set_constant(clip.transform.sample_tick(t));
    frozen.crop.set_constant(clip.crop.value_at_tick(t));
    for (auto& effect : frozen.effects) {
        for (auto& [name, param] : effect.params) {
            param.set_constant(param.value_at_tick(t));
        }
    }
    frozen.speed = {1, 1};
    frozen.reversed = false;
    frozen.speed_curve.set_constant(1.0F);
    frozen.preserve_pitch = true;
    frozen.volume.set_constant(1.0F);
    frozen.pan.set_constant(0.0F);
    frozen.denoise = false;
    frozen.beats.clear();
    frozen.fade_in = 0;
    frozen.fade_out = 0;
    frozen.animation_in.reset();
    frozen.animation_out.reset();
    frozen.animation_combo.reset();
    frozen.audio_role.reset();
    frozen.replaceable.reset();
    frozen.text_editable = false;
    return frozen;
}

std::expected<Clip, ModelError> extracted_audio(const Clip& clip) {
    const auto* media = clip.media_source();
    if (media == nullptr) {
        return invalid("audio extraction requires a media-backed clip");
    }
    if (clip.freeze_frame) {
        return invalid("freeze-frame clips are silent");
    }
    auto id = ClipId::next();
    if (!id) {
        return std::unexpected(ModelError(id.error()));
    }
    Clip audio = Clip::make(*id, *media, clip.timeline);
    audio.speed = clip.speed;
    audio.reversed = clip.reversed;
    audio.speed_curve = clip.speed_curve;
    audio.preserve_pitch = clip.preserve_pitch;
    audio.volume = clip.volume;
    audio.pan = clip.pan;
    audio.denoise = clip.denoise;
    audio.fade_in = clip.fade_in;
    audio.fade_out = clip.fade_out;
    audio.beats = clip.beats;
    audio.audio_role = AudioRole::Extracted;
    audio.freeze_frame = false;
    return audio;
}

std::vector<std::int64_t> timeline_beats(const Clip& clip) {
    std::vector<std::int64_t> marks;
    const auto* media = clip.media_source();
    if (media == nullptr || media->source.duration.value < 1 || clip.beats.empty()) {
        return marks;
    }
    const double s = static_cast<double>(media->source.start.value);
    const double d = static_cast<double>(media->source.duration.value);
    const std::int64_t t0 = clip.timeline.start.value;
    const double length = static_cast<double>(clip.timeline.duration.value);
    const i128 lo = media->source.start.value;
    const i128 hi = lo + media->source.duration.value;
    marks.reserve(clip.beats.size());
    for (const std::int64_t b : clip.beats) {
        if (b < lo || b >= hi) {
            continue;
        }
        double f = (static_cast<double>(b) - s) / d;
        if (clip.reversed) {
            f = 1.0 - f;
        }
        const double r = std::round(f * length);
        std::int64_t offset = 0;
        if (r >= 9223372036854775808.0) {
            offset = std::numeric_limits<std::int64_t>::max();
        } else if (r <= -9223372036854775808.0) {
            offset = std::numeric_limits<std::int64_t>::min();
        } else if (!std::isnan(r)) {
            offset = static_cast<std::int64_t>(r);
        }
        const i128 mark = static_cast<i128>(t0) + offset;
        marks.push_back(static_cast<std::int64_t>(
            std::clamp<i128>(mark, std::numeric_limits<std::int64_t>::min(),
                                 std::numeric_limits<std::int64_t>::max())));
    }
    std::sort(marks.begin(), marks.end());
    return marks;
}

}  // namespace tarvine::models
