#pragma once

#include <cstdint>
#include <expected>
#include <optional>

#include "tarvine/models/easing.hpp"
#include "tarvine/models/model_error.hpp"
#include "tarvine/models/param.hpp"
#include "tarvine/models/param_target.hpp"

namespace tarvine::models {

struct LayerShadow {
    Param<Rgba> rgba;
    Param<Vec2> offset;
    Param<float> blur;
    bool operator==(const LayerShadow&) const = default;
    [[nodiscard]] std::expected<void, ModelError> validate() const;
};

struct LayerGlow {
    Param<Rgba> rgba;
    Param<float> radius;
    Param<float> intensity;
    bool operator==(const LayerGlow&) const = default;
    [[nodiscard]] std::expected<void, ModelError> validate() const;
};

struct LayerOutline {
    Param<Rgba> rgba;
    Param<float> width;
    bool operator==(const LayerOutline&) const = default;
    [[nodiscard]] std::expected<void, ModelError> validate() const;
};

struct LayerBackground {
    Param<Rgba> rgba;
    Param<float> padding;
    Param<float> radius;
    bool operator==(const LayerBackground&) const = default;
    [[nodiscard]] std::expected<void, ModelError> validate() const;
};

// Shadow, glow, outline and background drawn with a clip's picture. A clip
// without styles holds the value with all four absent.
struct LayerStyles {
    std::optional<LayerShadow> shadow;
    std::optional<LayerGlow> glow;
    std::optional<LayerOutline> outline;
    std::optional<LayerBackground> background;
    bool operator==(const LayerStyles&) const = default;

    [[nodiscard]] bool empty() const {
        return !shadow && !glow && !outline && !background;
    }

    // Each present style in the order shadow, glow, outline, background;
    // within a style each field's Param::validate, then its value rule.
    [[nodiscard]] std::expected<void, ModelError> validate() const;

    // The addressed parameter of the right kind, or InvalidParameter (wrong
    // kind, or its style absent).
    [[nodiscard]] std::expected<Param<Rgba>*, ModelError> color_param(StyleParam p);
    [[nodiscard]] std::expected<Param<Vec2>*, ModelError> vec2_param(StyleParam p);
    [[nodiscard]] std::expected<Param<float>*, ModelError> scalar_param(StyleParam p);

    // Value kind and value rule are checked before the style's presence.
    [[nodiscard]] std::expected<void, ModelError> set_param_constant(StyleParam p,
                                                                     const ParamValue& value);
    [[nodiscard]] std::expected<void, ModelError> set_param_keyframe(StyleParam p,
                                                                     std::int64_t tick,
                                                                     const ParamValue& value,
                                                                     Easing easing);
    [[nodiscard]] std::expected<void, ModelError> remove_param_keyframe(StyleParam p,
                                                                        std::int64_t tick);
};

// The style key a parameter belongs to: "shadow", "glow", "outline", "background".
[[nodiscard]] std::string_view style_key(StyleParam p);

}  // namespace tarvine::models
