#pragma once

// Checks of the look records a clip carries (LUT, filter, colour
// adjustments, animation references, chroma key values) and the text case
// the renderer applies before layout.

#include <expected>
#include <string>
#include <string_view>

#include "tarvine/models/catalog.hpp"
#include "tarvine/models/look.hpp"
#include "tarvine/models/model_error.hpp"
#include "tarvine/models/param.hpp"
#include "tarvine/models/text_style.hpp"

namespace tarvine::models {

// A non-blank path and an intensity in [0, 1].
[[nodiscard]] std::expected<void, ModelError> validate_lut(const Lut& lut);
// A catalogue filter id and an intensity in [0, 1].
[[nodiscard]] std::expected<void, ModelError> validate_filter(const Filter& filter);
// Each of the eleven adjustments in field order: structure, then its range.
[[nodiscard]] std::expected<void, ModelError> validate_color_adjustments(const ColorAdjustments& a);
// Strength, then shadow: structure and [0, 1].
[[nodiscard]] std::expected<void, ModelError> validate_chroma_key(const Param<float>& strength,
                                                                  const Param<float>& shadow);

// The reference with the numbers the preset offers checked and the others
// set to 1.
[[nodiscard]] std::expected<AnimationRef, ModelError> normalize_animation_ref(
    const AnimationRef& ref, const AnimationPreset& preset);

// The text as a text style's case shows it (full Unicode case mappings).
[[nodiscard]] std::string apply_text_case(TextCase text_case, std::string_view text);

}  // namespace tarvine::models
