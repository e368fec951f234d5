#pragma once

// An effect instance read and edited through its catalogue definition. The
// instance stores only the parameters that were set; every other parameter
// takes the catalogue default. Edits address a parameter by its index in the
// definition and check everything before their single store.

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "tarvine/models/easing.hpp"
#include "tarvine/models/effect_instance.hpp"
#include "tarvine/models/model_error.hpp"
#include "tarvine/models/param_target.hpp"
#include "tarvine/models/values.hpp"

namespace tarvine::models {

// Every stored name belongs to the definition and sits in the map of its
// kind, and every stored value is within the definition's range.
[[nodiscard]] std::expected<void, ModelError> validate_effect_instance(const EffectInstance& instance);

// A parameter's value at a fractional clip-local tick, with the catalogue
// default when the instance does not store it; none for an unknown effect,
// an unknown name or a parameter of another kind.
[[nodiscard]] std::optional<float> scalar_param_at(const EffectInstance& instance,
                                                   std::string_view name, double time);
[[nodiscard]] std::optional<Vec2> vec2_param_at(const EffectInstance& instance,
                                                std::string_view name, double time);
[[nodiscard]] std::optional<Rgba> color_param_at(const EffectInstance& instance,
                                                 std::string_view name, double time);

[[nodiscard]] std::expected<void, ModelError> set_param_constant(EffectInstance& instance,
                                                                 std::uint32_t index,
                                                                 const ParamValue& value);
[[nodiscard]] std::expected<void, ModelError> set_scalar_param(EffectInstance& instance,
                                                               std::uint32_t index, float value);
[[nodiscard]] std::expected<void, ModelError> set_vec2_param(EffectInstance& instance,
                                                             std::uint32_t index, Vec2 value);
[[nodiscard]] std::expected<void, ModelError> set_color_param(EffectInstance& instance,
                                                              std::uint32_t index, Rgba value);

[[nodiscard]] std::expected<void, ModelError> set_param_keyframe(EffectInstance& instance,
                                                                 std::uint32_t index,
                                                                 std::int64_t tick,
                                                                 const ParamValue& value,
                                                                 Easing easing);
[[nodiscard]] std::expected<void, ModelError> set_scalar_keyframe(EffectInstance& instance,
                                                                  std::uint32_t index,
                                                                  std::int64_t tick, float value,
                                                                  Easing easing);
[[nodiscard]] std::expected<void, ModelError> set_vec2_keyframe(EffectInstance& instance,
                                                                std::uint32_t index,
                                                                std::int64_t tick, Vec2 value,
                                                                Easing easing);
[[nodiscard]] std::expected<void, ModelError> set_color_keyframe(EffectInstance& instance,
                                                                 std::uint32_t index,
                                                                 std::int64_t tick, Rgba value,
                                                                 Easing easing);

[[nodiscard]] std::expected<void, ModelError> remove_param_keyframe(EffectInstance& instance,
                                                                    std::uint32_t index,
                                                                    std::int64_t tick);

// Moves every keyframe of the instance by `offset` ticks. On TimeOverflow the
// entries before the failing one stay shifted: callers work on a copy.
[[nodiscard]] std::expected<void, ModelError> shift_keyframes(EffectInstance& instance,
                                                              std::int64_t offset);

}  // namespace tarvine::models
