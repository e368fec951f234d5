#pragma once

#include <cstdint>
#include <expected>
#include <string_view>

#include "tarvine/models/catalog.hpp"
#include "tarvine/models/look.hpp"
#include "tarvine/models/mask.hpp"
#include "tarvine/models/model_error.hpp"
#include "tarvine/models/param.hpp"

namespace tarvine::models {

// Value checks that edits run before they store a value. Nothing is clamped:
// a value outside its range is refused with InvalidParameter. Every float
// must first be finite.
//
// The whole-parameter checks take a constant or every keyframe value in tick
// order and report the first failure; an empty keyframe list passes (it is
// Param::validate's to refuse). The single-value forms are the same rules
// for one value, for edits that check before writing one value (and for the
// rule of an easing-preset expansion).

using Check = std::expected<void, ModelError>;

// "{name} = {v} out of range [0, 1]"
[[nodiscard]] Check check_unit_value(float v, std::string_view name);
[[nodiscard]] Check check_unit_param(const Param<float>& p, std::string_view name);
// Param::validate, then check_unit_param.
[[nodiscard]] Check check_unit_param_checked(const Param<float>& p, std::string_view name);

// "{name} = {v} out of range [{min}, {max}]"
[[nodiscard]] Check check_range_value(float v, std::string_view name, float min, float max);
[[nodiscard]] Check check_range_param(const Param<float>& p, std::string_view name, float min,
                                      float max);

// "{name} = {v} out of range [0, 4]"
[[nodiscard]] Check check_zero_to_four_value(float v, std::string_view name);
[[nodiscard]] Check check_zero_to_four_param(const Param<float>& p, std::string_view name);

// "{name} = {v} must be finite and >= 0" (negative zero passes).
[[nodiscard]] Check check_non_negative_value(float v, std::string_view name);
[[nodiscard]] Check check_non_negative_param(const Param<float>& p, std::string_view name);

// "{name} = [{x}, {y}] must be finite"
[[nodiscard]] Check check_finite_vec2_value(Vec2 v, std::string_view name);
[[nodiscard]] Check check_finite_vec2_param(const Param<Vec2>& p, std::string_view name);

// Against an effect parameter's catalogue range: "{name} = {v} out of range
// [{min}, {max}]" and, per component, "{name}[{i}] = {v} out of range [..]".
[[nodiscard]] Check check_effect_scalar_value(float v, const EffectParamDef& def);
[[nodiscard]] Check check_effect_scalar_param(const Param<float>& p, const EffectParamDef& def);
[[nodiscard]] Check check_effect_vec2_value(Vec2 v, const EffectParamDef& def);
[[nodiscard]] Check check_effect_vec2_param(const Param<Vec2>& p, const EffectParamDef& def);

// The speed-curve rule (validate_speed_curve) lives with the speed curves.

[[nodiscard]] Check check_mask_center_value(Vec2 v);
[[nodiscard]] Check check_mask_center_param(const Param<Vec2>& p);
[[nodiscard]] Check check_mask_size_value(Vec2 v);
[[nodiscard]] Check check_mask_size_param(const Param<Vec2>& p);
[[nodiscard]] Check check_mask_rotation_value(float v);
[[nodiscard]] Check check_mask_rotation_param(const Param<float>& p);

// Every parameter of the mask: Param::validate then its value rule, in the
// order feather, center, size, rotation, roundness.
[[nodiscard]] Check validate_mask(const Mask& mask);
[[nodiscard]] Check validate_crop(const CropRect& crop);
[[nodiscard]] Check validate_motion_blur(const MotionBlur& blur);

// A fade of `value` ticks on a clip of `duration` ticks: "{name} must be ≥ 0",
// "{name} ({value} ticks) is longer than the clip ({duration} ticks)".
[[nodiscard]] Check check_fade(std::string_view name, std::int64_t value, std::int64_t duration);

// -1..=1: "pan must be between -1 and 1"
[[nodiscard]] Check check_pan(float v);
// 0..=10: "volume must be between 0 and 10"
[[nodiscard]] Check check_volume(float v);

}  // namespace tarvine::models
