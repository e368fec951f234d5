#pragma once

// The pieces the parameter edits of a project dispatch through: look
// parameters by address, mask easing presets, and the effect and generator
// of a clip as edit targets.

#include <cstdint>
#include <expected>
#include <optional>

#include "tarvine/models/clip.hpp"
#include "tarvine/models/mask.hpp"
#include "tarvine/models/model_error.hpp"
#include "tarvine/models/param.hpp"
#include "tarvine/models/param_target.hpp"

namespace tarvine::models {

// The f32 parameter a non-mask look address names; refused when the record
// that holds it (filter, LUT, chroma key) is absent, and for mask addresses.
[[nodiscard]] std::expected<Param<float>*, ModelError> look_param_mut(Clip& clip, LookParam param);

// A value for a non-mask look address: finite and inside its range.
[[nodiscard]] std::expected<void, ModelError> check_look_value(LookParam param, float value);

// Applies an easing preset to one of the mask's geometry parameters; each
// value the preset would store must pass the parameter's rule.
[[nodiscard]] std::expected<void, ModelError> apply_mask_easing_preset(std::optional<Mask>& mask,
                                                                       LookParam param,
                                                                       std::int64_t tick,
                                                                       EasingPreset preset);

[[nodiscard]] std::expected<EffectInstance*, ModelError> effect_mut(Clip& clip, std::uint32_t index);
[[nodiscard]] std::expected<Generator*, ModelError> generator_mut(Clip& clip);
[[nodiscard]] std::expected<float, ModelError> expect_scalar(const ParamValue& value);

}  // namespace tarvine::models
