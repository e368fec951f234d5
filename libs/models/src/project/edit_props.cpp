// Clip property edits: crop and flips, volume and fades, beats, pitch lock,
// noise reduction, speed and speed curve. Each checks everything before it
// writes.

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "edit_support.hpp"
#include "tarvine/core/number_format.hpp"
#include "tarvine/models/project.hpp"
#include "tarvine/models/retiming.hpp"
#include "tarvine/models/speed_curve.hpp"
#include "tarvine/models/validators.hpp"

namespace tarvine::models {

using namespace edit_support;

namespace {

__extension__ using i128 = __int128;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// f64 -> i64 rounded half away from zero, saturating, NaN to 0; at least 1.
std::int64_t rounded_length(double v) {
    if (std::isnan(v)) {
        return 1;
    }
    const double r = std::round(v);
    if (r >= 9223372036854775808.0) {
        return kMax;
    }
    return std::max<std::int64_t>(r < 1.0 ? 1 : static_cast<std::int64_t>(r), 1);
}

// base × den / num truncated, at least 1, for a positive speed.
std::int64_t integer_length(std::int64_t base, core::Rational speed) {
    const i128 d = static_cast<i128>(base) * speed.den / speed.num;
    return static_cast<std::int64_t>(std::clamp<i128>(d, 1, kMax));
}

// base / s, or base itself when s is not positive.
std::int64_t scaled_length(std::int64_t base, double s) {
    if (!(s > 0.0)) {
        return std::max<std::int64_t>(base, 1);
    }
    return rounded_length(static_cast<double>(base) / s);
}

std::expected<const clip_source::Media*, ModelError> media_backed(const Clip& clip,
                                                                  std::string_view message) {
    const auto* media = clip.media_source();
    if (media == nullptr) {
        return invalid(std::string(message));
    }
    return media;
}

// The length of the clip's source range at the timeline rate.
std::int64_t source_length(const clip_source::Media& media, core::Rational rate) {
    return core::RationalTime::rescale(media.source.duration.value, media.source.duration.rate, rate);
}

std::expected<void, ModelError> check_no_overlap(const Track& track, const Clip& clip,
                                                 std::int64_t length, core::Rational rate) {
    const core::TimeRange range{clip.timeline.start, {length, rate}};
    auto overlap = track.overlapping_clip(range, clip.id);
    if (!overlap) {
        return std::unexpected(overlap.error());
    }
    if (*overlap) {
        return fail(model_error::ClipOverlap{track.id});
    }
    return {};
}

}  // namespace

std::optional<Clip> Project::remove_clip(ClipId clip) { return timeline.take_clip(clip); }

std::expected<void, ModelError> Project::set_clip_crop(ClipId clip_id, CropRect crop, bool flip_h,
                                                       bool flip_v,
                                                       std::optional<core::RationalTime> at) {
    if (auto ok = validate_crop(crop); !ok) {
        return ok;
    }
    auto track = find_track_of(timeline, clip_id);
    if (!track) {
        return std::unexpected(track.error());
    }
    if ((*track)->kind == TrackKind::Audio) {
        return fail(model_error::TrackKindMismatch{(*track)->id, TrackKind::Audio});
    }
    if (at) {
        if (auto ok = same_rate(timeline.frame_rate, at->rate); !ok) {
            return ok;
        }
    }
    auto clip = find_clip(timeline, clip_id);
    if (!clip) {
        return std::unexpected(clip.error());
    }
    Clip& c = **clip;
    if (at && c.crop.is_keyframed()) {
        c.crop.upsert_keyframe(local_tick(c, at->value), crop, Easing::linear());
    } else {
        c.crop.set_constant(crop);
    }
    c.flip_h = flip_h;
    c.flip_v = flip_v;
    return {};
}

std::expected<void, ModelError> Project::set_clip_audio(ClipId clip_id, std::optional<float> volume,
                                                        core::RationalTime fade_in,
                                                        core::RationalTime fade_out) {
    if (volume && !(std::isfinite(*volume) && *volume >= 0.0F && *volume <= 10.0F)) {
        return invalid("volume must be between 0 and 10");
    }
    if (auto ok = same_rate(timeline.frame_rate, fade_in.rate); !ok) {
        return ok;
    }
    if (auto ok = same_rate(timeline.frame_rate, fade_out.rate); !ok) {
        return ok;
    }
    auto clip = find_clip(timeline, clip_id);
    if (!clip) {
        return std::unexpected(clip.error());
    }
    Clip& c = **clip;
    if (auto ok = media_backed(c, "audio parameters require a media-backed clip"); !ok) {
        return std::unexpected(ok.error());
    }
    const std::int64_t duration = c.timeline.duration.value;
    if (auto ok = check_fade("fade_in", fade_in.value, duration); !ok) {
        return ok;
    }
    if (auto ok = check_fade("fade_out", fade_out.value, duration); !ok) {
        return ok;
    }
    if (volume) {
        c.volume.set_constant(*volume);
    }
    c.fade_in = fade_in.value;
    c.fade_out = fade_out.value;
    return {};
}

std::expected<std::vector<std::int64_t>, ModelError> Project::set_clip_beats(
    ClipId clip_id, std::vector<std::int64_t> beats) {
    auto clip = find_clip(timeline, clip_id);
    if (!clip) {
        return std::unexpected(clip.error());
    }
    auto backed = media_backed(**clip, "beats require a media-backed clip");
    if (!backed) {
        return std::unexpected(backed.error());
    }
    const core::TimeRange& source = (*backed)->source;
    const i128 lo = source.start.value;
    const i128 hi = lo + source.duration.value;
    std::erase_if(beats, [&](std::int64_t b) { return b < lo || b >= hi; });
    std::sort(beats.begin(), beats.end());
    beats.erase(std::unique(beats.begin(), beats.end()), beats.end());
    std::swap((*clip)->beats, beats);
    return beats;
}

std::expected<void, ModelError> Project::set_clip_pitch(ClipId clip_id, bool preserve) {
    auto clip = find_clip(timeline, clip_id);
    if (!clip) {
        return std::unexpected(clip.error());
    }
    if (auto ok = media_backed(**clip, "pitch lock requires a media-backed clip"); !ok) {
        return std::unexpected(ok.error());
    }
    (*clip)->preserve_pitch = preserve;
    return {};
}

std::expected<bool, ModelError> Project::set_clip_denoise(ClipId clip_id, bool enabled) {
    auto clip = find_clip(timeline, clip_id);
    if (!clip) {
        return std::unexpected(clip.error());
    }
    if (auto ok = media_backed(**clip, "noise reduction requires a media-backed clip"); !ok) {
        return std::unexpected(ok.error());
    }
    return std::exchange((*clip)->denoise, enabled);
}

std::expected<void, ModelError> Project::set_clip_speed(ClipId clip_id, std::int32_t num,
                                                        std::int32_t den, bool reversed) {
    if (num <= 0 || den <= 0) {
        return invalid("speed must be positive");
    }
    const auto track_id = timeline.track_of_clip(clip_id);
    Track* track = track_id ? timeline.track(*track_id) : nullptr;
    Clip* clip = track != nullptr ? track->clip(clip_id) : nullptr;
    if (clip == nullptr) {
        return fail(model_error::UnknownClip{clip_id});
    }
    if (clip->freeze_frame) {
        return invalid("freeze-frame clips cannot be retimed");
    }
    auto backed = media_backed(*clip, "speed requires a media-backed clip");
    if (!backed) {
        return std::unexpected(backed.error());
    }
    const core::Rational rate = timeline.frame_rate;
    const core::Rational speed{num, den};
    const std::int64_t base = source_length(**backed, rate);
    std::int64_t length = 0;
    if (has_speed_curve(clip->speed_curve)) {
        const double s = (static_cast<double>(num) / static_cast<double>(den)) *
                         speed_curve_progress(clip->speed_curve, 1.0);
        length = scaled_length(base, s);
    } else {
        length = integer_length(base, speed);
    }
    if (auto ok = check_no_overlap(*track, *clip, length, rate); !ok) {
        return ok;
    }
    clip->speed = speed;
    clip->reversed = reversed;
    clip->timeline = {{clip->timeline.start.value, rate}, {length, rate}};
    return {};
}

std::expected<void, ModelError> Project::set_speed_curve(ClipId clip_id,
                                                         std::optional<Param<float>> curve) {
    if (curve) {
        if (auto ok = curve->validate(); !ok) {
            return ok;
        }
        if (const auto* keys = curve->keyframes()) {
            for (const auto& k : *keys) {
                if (static_cast<std::uint64_t>(k.tick) > static_cast<std::uint64_t>(SPEED_CURVE_SCALE)) {
                    return invalid(fmt::format("speed ramp keyframe tick {} is outside 0..={}", k.tick,
                                               SPEED_CURVE_SCALE));
                }
            }
        }
        if (auto ok = validate_speed_curve(*curve); !ok) {
            return ok;
        }
    }
    const auto track_id = timeline.track_of_clip(clip_id);
    Track* track = track_id ? timeline.track(*track_id) : nullptr;
    Clip* clip = track != nullptr ? track->clip(clip_id) : nullptr;
    if (clip == nullptr) {
        return fail(model_error::UnknownClip{clip_id});
    }
    if (clip->freeze_frame) {
        return invalid("freeze-frame clips cannot use speed curves");
    }
    auto backed = media_backed(*clip, "speed ramps require a media-backed clip");
    if (!backed) {
        return std::unexpected(backed.error());
    }
    // A speed read from a file is not guaranteed positive; it is divided by
    // below.
    if (clip->speed.num <= 0 || clip->speed.den <= 0) {
        return invalid("speed must be positive");
    }
    const core::Rational rate = timeline.frame_rate;
    const std::int64_t base = source_length(**backed, rate);
    const double ratio =
        static_cast<double>(clip->speed.num) / static_cast<double>(clip->speed.den);
    Param<float> stored = curve ? std::move(*curve) : Param<float>(1.0F);
    std::int64_t length = 0;
    if (!has_speed_curve(stored)) {
        length = integer_length(base, clip->speed);
    } else {
        length = scaled_length(base, speed_curve_progress(stored, 1.0) * ratio);
    }
    if (auto ok = check_no_overlap(*track, *clip, length, rate); !ok) {
        return ok;
    }
    clip->speed_curve = std::move(stored);
    clip->timeline = {{clip->timeline.start.value, rate}, {length, rate}};
    return {};
}

}  // namespace tarvine::models
