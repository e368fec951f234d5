// Split and trim: the edits that change where a clip sits and which stretch
// of its media it plays.

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "edit_support.hpp"
#include "tarvine/models/clip_ops.hpp"
#include "tarvine/models/clip_timing.hpp"
#include "tarvine/models/effect_params.hpp"
#include "tarvine/models/generator_rules.hpp"
#include "tarvine/models/project.hpp"
#include "tarvine/models/retiming.hpp"
#include "tarvine/models/speed_curve.hpp"
#include "tarvine/models/sticker_asset.hpp"

namespace tarvine::models {

using namespace edit_support;

namespace {

__extension__ using i128 = __int128;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

bool fits_i64(i128 v) { return v >= kMin && v <= kMax; }

// One second at the rate in ticks, the period of a looping animation.
std::int64_t combo_phase(core::Rational rate) {
    if (rate.num == 0) {
        return kMax;
    }
    const double r = std::round(static_cast<double>(rate.num) / static_cast<double>(rate.den));
    if (std::isnan(r)) {
        return 1;
    }
    if (r >= 9223372036854775808.0) {
        return kMax;
    }
    return std::max<std::int64_t>(r <= -9223372036854775808.0 ? kMin : static_cast<std::int64_t>(r), 1);
}

}  // namespace

std::expected<void, ModelError> check_split(const Clip& clip, std::int64_t left, std::int64_t right,
                                            core::Rational rate) {
    if (clip.fade_in > left) {
        return invalid("cannot split inside a clip's fade-in");
    }
    if (clip.fade_out > right) {
        return invalid("cannot split inside a clip's fade-out");
    }
    if (clip.animation_combo) {
        const std::int64_t phase = combo_phase(rate);
        if (left % phase != 0) {
            return invalid(fmt::format(
                "cannot split a combo-animated clip away from its {}-tick phase boundary", phase));
        }
    } else {
        const std::int64_t whole = half_period_frames(clip.timeline.duration.value, rate.num, rate.den);
        if (clip.animation_in && half_period_frames(left, rate.num, rate.den) != whole) {
            return invalid("split would retime the clip's entrance animation");
        }
        if (clip.animation_out && half_period_frames(right, rate.num, rate.den) != whole) {
            return invalid("split would retime the clip's exit animation");
        }
    }
    if (const Generator* g = clip.generator()) {
        if (const auto* sticker = g->get<generator::Sticker>()) {
            const StickerAsset* asset = sticker_asset(sticker->asset);
            if (asset != nullptr && asset->animated) {
                return invalid("cannot split an animated sticker without an animation-time offset");
            }
        } else if (g->is<generator::Lottie>()) {
            return invalid("cannot split a Lottie clip without an animation-time offset");
        }
    }
    return {};
}

std::expected<void, ModelError> shift_keyframes(Clip& clip, std::int64_t delta) {
    if (auto ok = clip.transform.shift_keyframes(delta); !ok) {
        return ok;
    }
    if (auto ok = clip.volume.shift_ticks(delta); !ok) {
        return ok;
    }
    if (auto ok = clip.pan.shift_ticks(delta); !ok) {
        return ok;
    }
    if (auto ok = clip.crop.shift_ticks(delta); !ok) {
        return ok;
    }
    for (auto& effect : clip.effects) {
        if (auto ok = shift_keyframes(effect, delta); !ok) {
            return ok;
        }
    }
    if (Generator* g = clip.generator()) {
        return shift_keyframes(*g, delta);
    }
    return {};
}

std::expected<ClipId, ModelError> Project::split_clip(ClipId clip_id, core::RationalTime at) {
    const Clip* stored = timeline.clip(clip_id);
    if (stored == nullptr) {
        return fail(model_error::UnknownClip{clip_id});
    }
    const Clip original = *stored;
    const core::Rational rate = timeline.frame_rate;
    if (auto ok = same_rate(rate, at.rate); !ok) {
        return std::unexpected(ok.error());
    }
    const i128 start = original.timeline.start.value;
    const i128 dur = original.timeline.duration.value;
    const i128 left128 = static_cast<i128>(at.value) - start;
    const i128 right128 = start + dur - at.value;
    if (left128 <= 0 || right128 <= 0 || !fits_i64(left128) || !fits_i64(right128)) {
        return fail(model_error::InvalidTimeRange{});
    }
    const auto left = static_cast<std::int64_t>(left128);
    const auto right = static_cast<std::int64_t>(right128);
    if (auto ok = check_split(original, left, right, rate); !ok) {
        return std::unexpected(ok.error());
    }
    auto curves = speed_curve_split(original.speed_curve,
                                    static_cast<double>(left) / static_cast<double>(dur));
    if (!curves) {
        return std::unexpected(curves.error());
    }

    std::optional<core::TimeRange> left_source;
    std::optional<core::TimeRange> right_source;
    if (const auto* content = original.media_source()) {
        const MediaSource* media_item = find_media(content->media);
        if (media_item == nullptr) {
            return fail(model_error::UnknownMedia{content->media});
        }
        const core::Rational media_rate = media_item->frame_rate;
        const core::TimeRange& src = content->source;
        if (original.freeze_frame) {
            left_source = right_source = core::TimeRange{{src.start.value, media_rate}, {1, media_rate}};
        } else {
            if (src.duration.value < 2) {
                return fail(model_error::InvalidTimeRange{});
            }
            auto at_source = source_time_at(original, at);
            if (!at_source) {
                return std::unexpected(at_source.error());
            }
            auto prev_source = source_time_at(original, {at.value - 1, at.rate});
            if (!prev_source) {
                return std::unexpected(prev_source.error());
            }
            if (!*at_source || !*prev_source) {
                return fail(model_error::InvalidTimeRange{});
            }
            const i128 s_at = (*at_source)->value;
            const i128 s_prev = (*prev_source)->value;
            const bool advancing = original.reversed ? s_prev > s_at : s_prev < s_at;
            if (!advancing) {
                return fail(model_error::InvalidTimeRange{});
            }
            const i128 src_start = src.start.value;
            const i128 src_end = src_start + src.duration.value;
            const i128 k = original.reversed ? src_end - s_at - 1 : s_at - src_start;
            if (k <= 0 || src.duration.value - k <= 0) {
                return fail(model_error::InvalidTimeRange{});
            }
            const auto make = [&](i128 s, i128 d) {
                return core::TimeRange{{static_cast<std::int64_t>(s), media_rate},
                                       {static_cast<std::int64_t>(d), media_rate}};
            };
            if (original.reversed) {
                left_source = make(src_end - k, k);
                right_source = make(src_start, src.duration.value - k);
            } else {
                left_source = make(src_start, k);
                right_source = make(src_start + k, src.duration.value - k);
            }
        }
    }

    auto right_id = ClipId::next();
    if (!right_id) {
        return std::unexpected(ModelError(right_id.error()));
    }
    Clip right_part = original;
    right_part.id = *right_id;
    right_part.timeline = {{at.value, rate}, {right, rate}};
    right_part.link.reset();
    if (right_source) {
        std::get<clip_source::Media>(right_part.content).source = *right_source;
    }
    if (auto ok = shift_keyframes(right_part, -left); !ok) {
        return std::unexpected(ok.error());
    }
    right_part.speed_curve = std::move(curves->second);
    right_part.fade_in = 0;
    if (!right_part.animation_combo) {
        right_part.animation_in.reset();
    }

    const auto track_id = timeline.track_of_clip(clip_id);
    Clip* left_part = timeline.clip(clip_id);
    if (!track_id || left_part == nullptr) {
        return fail(model_error::UnknownClip{clip_id});
    }
    left_part->timeline = {{original.timeline.start.value, rate}, {left, rate}};
    left_part->fade_out = 0;
    if (!left_part->animation_combo) {
        left_part->animation_out.reset();
    }
    if (left_source) {
        std::get<clip_source::Media>(left_part->content).source = *left_source;
    }
    left_part->speed_curve = std::move(curves->first);

    auto inserted = timeline.insert_clip(*track_id, std::move(right_part));
    if (!inserted) {
        // The right part did not fit the track (a neighbour at another
        // rate): put the stored clip back so the failed split changes nothing.
        *timeline.clip(clip_id) = original;
    }
    return inserted;
}

std::expected<void, ModelError> Project::trim_clip(ClipId clip_id, core::TimeRange range) {
    if (range.duration.value <= 0) {
        return fail(model_error::InvalidTimeRange{});
    }
    const auto track_id = timeline.track_of_clip(clip_id);
    Track* track = track_id ? timeline.track(*track_id) : nullptr;
    Clip* clip = track != nullptr ? track->clip(clip_id) : nullptr;
    if (clip == nullptr) {
        return fail(model_error::UnknownClip{clip_id});
    }
    if (auto ok = same_rate(timeline.frame_rate, range.start.rate); !ok) {
        return ok;
    }
    if (auto ok = same_range_rates(range); !ok) {
        return ok;
    }
    auto overlap = track->overlapping_clip(range, clip_id);
    if (!overlap) {
        return std::unexpected(overlap.error());
    }
    if (*overlap) {
        return fail(model_error::ClipOverlap{track->id});
    }

    std::optional<core::TimeRange> new_source;
    if (const auto* content = clip->media_source()) {
        const core::TimeRange& src = content->source;
        if (clip->freeze_frame) {
            new_source = core::TimeRange{src.start, {1, src.duration.rate}};
        } else {
            const MediaSource* media_item = find_media(content->media);
            if (media_item == nullptr) {
                return fail(model_error::UnknownMedia{content->media});
            }
            if (clip->speed.num <= 0 || clip->speed.den <= 0) {
                return invalid("speed must be positive");
            }
            const i128 shift0 = static_cast<i128>(range.start.value) - clip->timeline.start.value;
            if (!fits_i64(shift0)) {
                return fail(model_error::TimeOverflow{});
            }
            const core::Rational media_rate = media_item->frame_rate;
            const i128 shift_media = core::RationalTime::rescale(static_cast<std::int64_t>(shift0),
                                                                 timeline.frame_rate, media_rate);
            const i128 length_media =
                core::RationalTime::rescale(range.duration.value, range.duration.rate, media_rate);
            const i128 shift = shift_media * clip->speed.num / clip->speed.den;
            const i128 n = std::max<i128>(length_media * clip->speed.num / clip->speed.den, 1);
            const i128 src_start = src.start.value;
            i128 start = clip->reversed ? src_start + src.duration.value - shift - n : src_start + shift;
            if (media_item->is_image) {
                start = std::max<i128>(start, 0);
            } else if (start < 0 || start + n > media_item->duration.value) {
                return fail(model_error::SourceOutOfBounds{});
            }
            if (!fits_i64(start) || !fits_i64(n)) {
                return fail(model_error::TimeOverflow{});
            }
            new_source = core::TimeRange{{static_cast<std::int64_t>(start), media_rate},
                                         {static_cast<std::int64_t>(n), media_rate}};
        }
    }
    clip->timeline = range;
    if (new_source) {
        std::get<clip_source::Media>(clip->content).source = *new_source;
    }
    return {};
}

}  // namespace tarvine::models
