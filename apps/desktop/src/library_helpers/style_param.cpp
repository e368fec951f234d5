#include "library_helpers/style_param.hpp"

#include <utility>

#include "wire_inspector/param_keys.hpp"

namespace tarvine::desktop {
namespace library_helpers {
namespace {

constexpr models::Rgba kBlack{0, 0, 0, 255};
constexpr models::Rgba kWhite{255, 255, 255, 255};

void ensure_block(models::LayerStyles& s, models::StyleParam p) {
    using models::StyleParam;
    switch (p) {
        case StyleParam::ShadowColor:
        case StyleParam::ShadowOffset:
        case StyleParam::ShadowBlur:
            if (!s.shadow) s.shadow = models::LayerShadow{models::Rgba{0, 0, 0, 128}, models::Vec2{4.0F, 4.0F}, 8.0F};
            return;
        case StyleParam::GlowColor:
        case StyleParam::GlowRadius:
        case StyleParam::GlowIntensity:
            if (!s.glow) s.glow = models::LayerGlow{kWhite, 12.0F, 1.0F};
            return;
        case StyleParam::OutlineColor:
        case StyleParam::OutlineWidth:
            if (!s.outline) s.outline = models::LayerOutline{kWhite, 4.0F};
            return;
        case StyleParam::BackgroundColor:
        case StyleParam::BackgroundPadding:
        case StyleParam::BackgroundRadius:
            if (!s.background) s.background = models::LayerBackground{kBlack, 12.0F, 0.0F};
            return;
    }
}

models::ParamValue to_param_value(const StyleValue& v) {
    return std::visit([](const auto& x) -> models::ParamValue { return x; }, v);
}

bool value_fits(wire_inspector::KeyValueKind kind, const StyleValue& v) {
    using wire_inspector::KeyValueKind;
    switch (kind) {
        case KeyValueKind::Scalar: return std::holds_alternative<float>(v);
        case KeyValueKind::Vec2: return std::holds_alternative<models::Vec2>(v);
        case KeyValueKind::Color: return std::holds_alternative<models::Rgba>(v);
        case KeyValueKind::Rect:
        case KeyValueKind::Scale: return false;  // no style key has these
    }
    return false;
}

}  // namespace

bool apply_style_param(models::LayerStyles& styles, std::string_view key, const StyleValue& value,
                       std::int64_t tick) {
    std::string_view resolved = key;
    StyleValue v = value;
    const bool x_axis = key == "style_shadow_offset_x";
    if (x_axis || key == "style_shadow_offset_y") {
        const float* n = std::get_if<float>(&value);
        if (n == nullptr) return false;
        models::Vec2 current{4.0F, 4.0F};
        if (styles.shadow) current = styles.shadow->offset.value_at_tick(tick);
        (x_axis ? current.x : current.y) = *n;
        resolved = "style_shadow_offset";
        v = current;
    }
    const wire_inspector::ParamKey* row = wire_inspector::find_param_key(resolved);
    if (row == nullptr) return false;
    const auto* style = std::get_if<models::param_target::Style>(&row->target);
    if (style == nullptr || !value_fits(row->kind, v)) return false;
    // Worked on a copy: a value the style's own rules refuse leaves no
    // half-made block behind.
    models::LayerStyles next = styles;
    ensure_block(next, style->param);
    if (!next.set_param_constant(style->param, to_param_value(v))) return false;
    styles = std::move(next);
    return true;
}

}  // namespace library_helpers
}  // namespace tarvine::desktop
