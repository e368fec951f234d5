#pragma once

// How a timeline position maps onto a clip: its clip-local tick, and the
// source time a media clip shows there through speed, speed curve, reversal
// and freeze frames. These run for every clip of every rendered frame and
// allocate nothing.

#include <cstdint>
#include <expected>
#include <optional>

#include "tarvine/core/time.hpp"
#include "tarvine/models/clip.hpp"
#include "tarvine/models/model_error.hpp"

namespace tarvine::models {

// Timeline tick t as a tick inside the clip: t - start clamped to
// 0..=max(duration - 1, 0).
[[nodiscard]] std::int64_t local_tick(const Clip& clip, std::int64_t t) noexcept;
// The same for a fractional timeline tick.
[[nodiscard]] double local_time(const Clip& clip, double x) noexcept;

// The source time a media clip shows at a timeline time, at the source
// range's rate; none outside the clip or for a generated clip. A time at
// another rate than the clip's is RateMismatch. A stored speed whose
// numerator or denominator is not positive is refused ("speed must be
// positive") rather than divided by.
[[nodiscard]] std::expected<std::optional<core::RationalTime>, ModelError> source_time_at(
    const Clip& clip, core::RationalTime time);

// The average speed over the whole clip: the progress of its speed curve at 1.
[[nodiscard]] double speed_curve_span(const Clip& clip) noexcept;

// True when the curve plays at other than normal speed (keyframed, or a
// constant other than 1), which makes the speed curve, not `speed`, rule.
[[nodiscard]] bool has_speed_curve(const Param<float>& curve) noexcept;

}  // namespace tarvine::models
