#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "tarvine/models/model_error.hpp"
#include "tarvine/models/param.hpp"

namespace tarvine::models {

// A speed curve's keyframe ticks are thousandths of its clip's length: 0 is
// the clip's start and 1000 its end, whatever the clip's duration.
inline constexpr std::int64_t SPEED_CURVE_SCALE = 1000;

// Source progress over the first fraction x of a clip: the integral of the
// curve's speed from 0 to x (x clamped to 0..=1, NaN read as 0). The
// constant 1 gives x. Allocates nothing.
[[nodiscard]] double speed_curve_progress(const Param<float>& curve, double x) noexcept;

// Every speed of the curve (its constant, or each keyframe value) finite and
// within 0.05..=100: "speed ramp value {} must be within 0.05..=100".
[[nodiscard]] std::expected<void, ModelError> validate_speed_curve(const Param<float>& curve);

// The keyframes of a named speed ramp ("ramp_up", "ramp_down", "montage",
// "hero", "bullet", "jump_cut", "flash_in", "flash_out"); exact,
// case-sensitive names.
[[nodiscard]] std::optional<std::vector<Keyframe<float>>> speed_ramp_preset(std::string_view name);

// The curves of the two parts of a clip cut at fraction x (0 < x < 1), each
// renormalised to its own 0..=1000. A constant curve stays as it is.
[[nodiscard]] std::expected<std::pair<Param<float>, Param<float>>, ModelError> speed_curve_split(
    const Param<float>& curve, double x);

// The curve of the part of a keyframed curve's clip between the fractions
// from and to, renormalised to 0..=1000. Speeds are sampled, not rescaled.
[[nodiscard]] std::expected<Param<float>, ModelError> speed_curve_subrange(
    const Param<float>& curve, double from, double to);

}  // namespace tarvine::models
