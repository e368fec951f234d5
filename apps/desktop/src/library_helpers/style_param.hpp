#pragma once

// Inspector edits of a clip's layer styles (shadow, glow, outline, background).

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "tarvine/models/layer_styles.hpp"

namespace tarvine::desktop {

// A value as the inspector hands it over: a number, a pair or a colour.
using StyleValue = std::variant<float, models::Vec2, models::Rgba>;

namespace library_helpers {

// Sets one layer-style parameter to a constant, creating its style with the
// defaults when the clip has none yet. "style_shadow_offset_x" and "_y" set
// one component and keep the other (sampled at `tick`). Refused edits (false)
// leave `styles` untouched.
bool apply_style_param(models::LayerStyles& styles, std::string_view key, const StyleValue& value,
                       std::int64_t tick);

}  // namespace library_helpers
}  // namespace tarvine::desktop
