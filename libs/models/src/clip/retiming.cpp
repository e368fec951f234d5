#include "tarvine/models/retiming.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tarvine/models/speed_curve.hpp"

namespace tarvine::models {

namespace {

__extension__ using i128 = __int128;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

std::int64_t saturate(i128 v) {
    if (v > kMax) {
        return kMax;
    }
    if (v < kMin) {
        return kMin;
    }
    return static_cast<std::int64_t>(v);
}

// f64 -> i64, halves away from zero, saturating, NaN to 0.
std::int64_t round_saturating(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    const double r = std::round(v);
    if (r >= 9223372036854775808.0) {
        return kMax;
    }
    if (r <= -9223372036854775808.0) {
        return kMin;
    }
    return static_cast<std::int64_t>(r);
}

}  // namespace

std::int64_t local_tick(const Clip& clip, std::int64_t t) noexcept {
    const i128 d = static_cast<i128>(t) - clip.timeline.start.value;
    const i128 m = std::max<i128>(static_cast<i128>(clip.timeline.duration.value) - 1, 0);
    return static_cast<std::int64_t>(std::clamp<i128>(d, 0, m));
}

double local_time(const Clip& clip, double x) noexcept {
    const double m = static_cast<double>(
        std::max<i128>(static_cast<i128>(clip.timeline.duration.value) - 1, 0));
    return std::min(m, std::max(0.0, x - static_cast<double>(clip.timeline.start.value)));
}

bool has_speed_curve(const Param<float>& curve) noexcept {
    const float* v = curve.constant_value();
    return v == nullptr || *v != 1.0F;
}

double speed_curve_span(const Clip& clip) noexcept {
    return speed_curve_progress(clip.speed_curve, 1.0);
}

std::expected<std::optional<core::RationalTime>, ModelError> source_time_at(
    const Clip& clip, core::RationalTime time) {
    const core::TimeRange& range = clip.timeline;
    if (time.rate != range.start.rate) {
        return std::unexpected(ModelError(model_error::RateMismatch{time.rate, range.start.rate}));
    }
    const clip_source::Media* media = clip.media_source();
    const i128 offset = static_cast<i128>(time.value) - range.start.value;
    if (offset < 0 || offset >= range.duration.value || media == nullptr) {
        return std::optional<core::RationalTime>{};
    }
    const core::TimeRange& source = media->source;
    if (clip.freeze_frame) {
        return std::optional{source.start};
    }
    if (offset > kMax) {
        return std::unexpected(ModelError(model_error::TimeOverflow{}));
    }
    const i128 last = std::max<i128>(static_cast<i128>(source.duration.value) - 1, 0);

    i128 m = 0;
    if (has_speed_curve(clip.speed_curve)) {
        double u = static_cast<double>(offset) /
                   static_cast<double>(std::max<std::int64_t>(range.duration.value, 1));
        const double span = speed_curve_progress(clip.speed_curve, 1.0);
        if (span > 0.0) {
            u = speed_curve_progress(clip.speed_curve, u) / span;
        }
        m = round_saturating(static_cast<double>(source.duration.value) * u);
    } else {
        if (clip.speed.num <= 0 || clip.speed.den <= 0) {
            return std::unexpected(ModelError::invalid_parameter("speed must be positive"));
        }
        const i128 scaled = offset * clip.speed.num / clip.speed.den;
        if (scaled > kMax) {
            return std::unexpected(ModelError(model_error::TimeOverflow{}));
        }
        m = core::RationalTime::rescale(static_cast<std::int64_t>(scaled), range.start.rate,
                                        source.start.rate);
    }
    const i128 lo = source.start.value;
    const i128 value = clip.reversed ? lo + last - m : lo + m;
    return std::optional{core::RationalTime{saturate(std::clamp(value, lo, lo + last)),
                                            source.start.rate}};
}

}  // namespace tarvine::models
