#include "tarvine/models/layer_styles.hpp"

#include <fmt/format.h>

#include <cmath>

#include "tarvine/core/number_format.hpp"
#include "tarvine/models/validators.hpp"

namespace tarvine::models {

namespace {

using core::format_f32;

std::unexpected<ModelError> invalid(std::string message) {
    return std::unexpected(ModelError::invalid_parameter(std::move(message)));
}

enum class Kind { Color, Vec2, Scalar };

Kind kind_of_style(StyleParam p) {
    switch (p) {
        case StyleParam::ShadowColor:
        case StyleParam::GlowColor:
        case StyleParam::OutlineColor:
        case StyleParam::BackgroundColor: return Kind::Color;
        case StyleParam::ShadowOffset: return Kind::Vec2;
        default: return Kind::Scalar;
    }
}

std::unexpected<ModelError> no_style(StyleParam p) {
    return invalid(fmt::format("clip has no {} layer style", style_key(p)));
}

// The value kind and value rule of a parameter, before its style is looked at.
Check check_style_value(StyleParam p, const ParamValue& value) {
    switch (kind_of_style(p)) {
        case Kind::Color:
            if (!std::holds_alternative<Rgba>(value)) return invalid("expected a color value");
            return {};
        case Kind::Vec2: {
            const Vec2* v = std::get_if<Vec2>(&value);
            if (v == nullptr) return invalid("expected a vec2 value");
            if (!std::isfinite(v->x) || !std::isfinite(v->y)) {
                return invalid(fmt::format("style parameter ShadowOffset = [{}, {}] must be finite",
                                           format_f32(v->x), format_f32(v->y)));
            }
            return {};
        }
        case Kind::Scalar: {
            const float* s = std::get_if<float>(&value);
            if (s == nullptr) return invalid("expected a scalar value");
            const bool ok = p == StyleParam::GlowIntensity
                                ? std::isfinite(*s) && *s >= 0.0F && *s <= 4.0F
                                : std::isfinite(*s) && *s >= 0.0F;
            if (!ok) {
                return invalid(fmt::format("style parameter {} = {} is out of range", to_string(p),
                                           format_f32(*s)));
            }
            return {};
        }
    }
    return {};
}

}  // namespace

std::string_view style_key(StyleParam p) {
    switch (p) {
        case StyleParam::ShadowColor:
        case StyleParam::ShadowOffset:
        case StyleParam::ShadowBlur: return "shadow";
        case StyleParam::GlowColor:
        case StyleParam::GlowRadius:
        case StyleParam::GlowIntensity: return "glow";
        case StyleParam::OutlineColor:
        case StyleParam::OutlineWidth: return "outline";
        default: return "background";
    }
}

Check LayerShadow::validate() const {
    if (auto ok = rgba.validate(); !ok) return ok;
    if (auto ok = offset.validate(); !ok) return ok;
    if (auto ok = check_finite_vec2_param(offset, "layer shadow offset"); !ok) return ok;
    if (auto ok = blur.validate(); !ok) return ok;
    return check_non_negative_param(blur, "layer shadow blur");
}

Check LayerGlow::validate() const {
    if (auto ok = rgba.validate(); !ok) return ok;
    if (auto ok = radius.validate(); !ok) return ok;
    if (auto ok = check_non_negative_param(radius, "layer glow radius"); !ok) return ok;
    if (auto ok = intensity.validate(); !ok) return ok;
    return check_zero_to_four_param(intensity, "layer glow intensity");
}

Check LayerOutline::validate() const {
    if (auto ok = rgba.validate(); !ok) return ok;
    if (auto ok = width.validate(); !ok) return ok;
    return check_non_negative_param(width, "layer outline width");
}

Check LayerBackground::validate() const {
    if (auto ok = rgba.validate(); !ok) return ok;
    if (auto ok = padding.validate(); !ok) return ok;
    if (auto ok = check_non_negative_param(padding, "layer background padding"); !ok) return ok;
    if (auto ok = radius.validate(); !ok) return ok;
    return check_non_negative_param(radius, "layer background radius");
}

Check LayerStyles::validate() const {
    if (shadow) {
        if (auto ok = shadow->validate(); !ok) return ok;
    }
    if (glow) {
        if (auto ok = glow->validate(); !ok) return ok;
    }
    if (outline) {
        if (auto ok = outline->validate(); !ok) return ok;
    }
    if (background) {
        if (auto ok = background->validate(); !ok) return ok;
    }
    return {};
}

std::expected<Param<Rgba>*, ModelError> LayerStyles::color_param(StyleParam p) {
    switch (p) {
        case StyleParam::ShadowColor:
            if (!shadow) return no_style(p);
            return &shadow->rgba;
        case StyleParam::GlowColor:
            if (!glow) return no_style(p);
            return &glow->rgba;
        case StyleParam::OutlineColor:
            if (!outline) return no_style(p);
            return &outline->rgba;
        case StyleParam::BackgroundColor:
            if (!background) return no_style(p);
            return &background->rgba;
        default: return invalid(fmt::format("style parameter {} is not a color", to_string(p)));
    }
}

std::expected<Param<Vec2>*, ModelError> LayerStyles::vec2_param(StyleParam p) {
    if (p != StyleParam::ShadowOffset) {
        return invalid(fmt::format("style parameter {} is not a vec2", to_string(p)));
    }
    if (!shadow) return no_style(p);
    return &shadow->offset;
}

std::expected<Param<float>*, ModelError> LayerStyles::scalar_param(StyleParam p) {
    switch (p) {
        case StyleParam::ShadowBlur:
            if (!shadow) return no_style(p);
            return &shadow->blur;
        case StyleParam::GlowRadius:
            if (!glow) return no_style(p);
            return &glow->radius;
        case StyleParam::GlowIntensity:
            if (!glow) return no_style(p);
            return &glow->intensity;
        case StyleParam::OutlineWidth:
            if (!outline) return no_style(p);
            return &outline->width;
        case StyleParam::BackgroundPadding:
            if (!background) return no_style(p);
            return &background->padding;
        case StyleParam::BackgroundRadius:
            if (!background) return no_style(p);
            return &background->radius;
        default: return invalid(fmt::format("style parameter {} is not a scalar", to_string(p)));
    }
}

namespace {

// Looks the (already checked) parameter up by its kind and hands it with the
// value to `write`.
template <class Write>
Check write_style_param(LayerStyles& styles, StyleParam p, const ParamValue& value,
                        Write&& write) {
    switch (kind_of_style(p)) {
        case Kind::Color: {
            auto param = styles.color_param(p);
            if (!param) return std::unexpected(param.error());
            write(**param, std::get<Rgba>(value));
            return {};
        }
        case Kind::Vec2: {
            auto param = styles.vec2_param(p);
            if (!param) return std::unexpected(param.error());
            write(**param, std::get<Vec2>(value));
            return {};
        }
        case Kind::Scalar: {
            auto param = styles.scalar_param(p);
            if (!param) return std::unexpected(param.error());
            write(**param, std::get<float>(value));
            return {};
        }
    }
    return {};
}

}  // namespace

Check LayerStyles::set_param_constant(StyleParam p, const ParamValue& value) {
    if (auto ok = check_style_value(p, value); !ok) return ok;
    return write_style_param(*this, p, value, [](auto& param, const auto& v) {
        param.set_constant(v);
    });
}

Check LayerStyles::set_param_keyframe(StyleParam p, std::int64_t tick, const ParamValue& value,
                                      Easing easing) {
    if (auto ok = easing.validate(); !ok) return ok;
    if (auto ok = check_style_value(p, value); !ok) return ok;
    return write_style_param(*this, p, value, [&](auto& param, const auto& v) {
        param.upsert_keyframe(tick, v, easing);
    });
}

Check LayerStyles::remove_param_keyframe(StyleParam p, std::int64_t tick) {
    bool removed = false;
    switch (kind_of_style(p)) {
        case Kind::Color: {
            auto param = color_param(p);
            if (!param) return std::unexpected(param.error());
            removed = (*param)->remove_keyframe(tick);
            break;
        }
        case Kind::Vec2: {
            auto param = vec2_param(p);
            if (!param) return std::unexpected(param.error());
            removed = (*param)->remove_keyframe(tick);
            break;
        }
        case Kind::Scalar: {
            auto param = scalar_param(p);
            if (!param) return std::unexpected(param.error());
            removed = (*param)->remove_keyframe(tick);
            break;
        }
    }
    if (!removed) {
        return invalid(fmt::format("no {} keyframe at tick {}", to_string(p), tick));
    }
    return {};
}

}  // namespace tarvine::models
