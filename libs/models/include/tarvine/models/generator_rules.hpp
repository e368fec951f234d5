#pragma once

// The value rules of generators (texts, shapes, stickers, Lottie animations)
// and the edits that change one text or shape parameter at a time. Every
// check refuses; none clamps.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tarvine/models/easing.hpp"
#include "tarvine/models/generator.hpp"
#include "tarvine/models/model_error.hpp"
#include "tarvine/models/param.hpp"
#include "tarvine/models/param_target.hpp"
#include "tarvine/models/shape.hpp"
#include "tarvine/models/text_style.hpp"

namespace tarvine::models {

// One row of the built-in text effect presets: the decorations a text style
// takes when it names the preset.
struct TextEffectPreset {
    std::string_view id;
    std::string_view label;
    std::optional<TextStroke> stroke;
    std::optional<TextShadow> shadow;
    std::optional<TextBackground> background;
};

// Every row, in table order ("neon", "shadow", "outline", "glow", "retro",
// "chrome").
[[nodiscard]] std::span<const TextEffectPreset> text_effect_presets();
// The row with exactly this id, or nullptr.
[[nodiscard]] const TextEffectPreset* text_effect_preset(std::string_view id);

// "{name} must be in {lower}..={upper}": finite and within both bounds.
[[nodiscard]] std::expected<void, ModelError> check_range(float v, float lower, float upper,
                                                          std::string_view name);
[[nodiscard]] std::expected<void, ModelError> check_letter_spacing(float v);
[[nodiscard]] std::expected<void, ModelError> check_shape_size(float v);
[[nodiscard]] std::expected<void, ModelError> check_corner_radius(float v);
[[nodiscard]] std::expected<void, ModelError> check_stroke_width(float v);
[[nodiscard]] std::expected<void, ModelError> check_star_inner_ratio(float v);

// The same rules over a whole parameter: the constant, or every keyframe
// value in tick order (the first failure is reported).
[[nodiscard]] std::expected<void, ModelError> check_text_size_param(const Param<float>& p);
[[nodiscard]] std::expected<void, ModelError> check_letter_spacing_param(const Param<float>& p);
[[nodiscard]] std::expected<void, ModelError> check_line_spacing_param(const Param<float>& p);
[[nodiscard]] std::expected<void, ModelError> check_text_stroke_width_param(const Param<float>& p);
[[nodiscard]] std::expected<void, ModelError> check_background_radius_param(const Param<float>& p);
[[nodiscard]] std::expected<void, ModelError> check_shadow_blur_param(const Param<float>& p);
[[nodiscard]] std::expected<void, ModelError> check_shadow_distance_param(const Param<float>& p);
[[nodiscard]] std::expected<void, ModelError> check_shape_size_param(const Param<float>& p);
[[nodiscard]] std::expected<void, ModelError> check_corner_radius_param(const Param<float>& p);
[[nodiscard]] std::expected<void, ModelError> check_stroke_width_param(const Param<float>& p);
[[nodiscard]] std::expected<void, ModelError> check_star_inner_ratio_param(const Param<float>& p);

[[nodiscard]] std::expected<void, ModelError> validate_text_style(const TextStyle& style);
[[nodiscard]] std::expected<void, ModelError> validate_shape_path(const ShapePath& path);
[[nodiscard]] std::expected<void, ModelError> validate_generator(const Generator& generator);

// Expands a text style's named effect preset into its stroke, shadow and
// background. Other generators, and styles without a preset, are left as
// they are; an unknown preset changes nothing.
[[nodiscard]] std::expected<void, ModelError> apply_text_effect_preset(Generator& generator);

// One text parameter of a text generator: checks, then writes.
[[nodiscard]] std::expected<void, ModelError> set_text_param(Generator& generator, TextParam param,
                                                             const ParamValue& value);
[[nodiscard]] std::expected<void, ModelError> set_text_param_keyframe(Generator& generator,
                                                                      TextParam param,
                                                                      std::int64_t tick,
                                                                      const ParamValue& value,
                                                                      Easing easing);
[[nodiscard]] std::expected<void, ModelError> remove_text_param_keyframe(Generator& generator,
                                                                         TextParam param,
                                                                         std::int64_t tick);

// One parameter of a shape generator.
[[nodiscard]] std::expected<void, ModelError> set_shape_param(Generator& generator, ShapeParam param,
                                                              const ParamValue& value);
[[nodiscard]] std::expected<void, ModelError> set_shape_param_keyframe(Generator& generator,
                                                                       ShapeParam param,
                                                                       std::int64_t tick,
                                                                       const ParamValue& value,
                                                                       Easing easing);
[[nodiscard]] std::expected<void, ModelError> remove_shape_param_keyframe(Generator& generator,
                                                                          ShapeParam param,
                                                                          std::int64_t tick);

// Moves every keyframe of a text or shape generator by `offset` ticks. On
// TimeOverflow the parameters before the failing one stay shifted: callers
// work on a copy.
[[nodiscard]] std::expected<void, ModelError> shift_keyframes(Generator& generator,
                                                              std::int64_t offset);

}  // namespace tarvine::models
