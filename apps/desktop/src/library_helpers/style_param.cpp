#include "library_helpers/style_param.hpp"

#include <array>
#include <utility>

namespace tarvine::desktop {
namespace wire_inspector {
namespace {

struct KeyRow {
    std::string_view key;
    models::StyleParam param;
    ValueKind kind;
};

using models::StyleParam;
constexpr std::array<KeyRow, 11> kStyleKeys = {{
    {"style_shadow_color", StyleParam::ShadowColor, ValueKind::Color},
    {"style_shadow_offset", StyleParam::ShadowOffset, ValueKind::Pair},
    {"style_shadow_blur", StyleParam::ShadowBlur, ValueKind::Number},
    {"style_glow_color", StyleParam::GlowColor, ValueKind::Color},
    {"style_glow_radius", StyleParam::GlowRadius, ValueKind::Number},
    {"style_glow_intensity", StyleParam::GlowIntensity, ValueKind::Number},
    {"style_outline_color", StyleParam::OutlineColor, ValueKind::Color},
    {"style_outline_width", StyleParam::OutlineWidth, ValueKind::Number},
    {"style_background_color", StyleParam::BackgroundColor, ValueKind::Color},
    {"style_background_padding", StyleParam::BackgroundPadding, ValueKind::Number},
    {"style_background_radius", StyleParam::BackgroundRadius, ValueKind::Number},
}};

ValueKind kind_of(const StyleValue& v) {
    if (std::holds_alternative<float>(v)) return ValueKind::Number;
    if (std::holds_alternative<models::Vec2>(v)) return ValueKind::Pair;
    return ValueKind::Color;
}

}  // namespace

std::optional<ParsedParam> parse_param_key(std::string_view key, const StyleValue& value) {
    for (const auto& row : kStyleKeys) {
        if (row.key != key) continue;
        if (kind_of(value) != row.kind) return std::nullopt;
        return ParsedParam{row.param, row.kind, value};
    }
    return std::nullopt;
}

}  // namespace wire_inspector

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
    const auto parsed = wire_inspector::parse_param_key(resolved, v);
    if (!parsed) return false;
    // Worked on a copy: a value the style's own rules refuse leaves no
    // half-made block behind.
    models::LayerStyles next = styles;
    ensure_block(next, parsed->param);
    if (!next.set_param_constant(parsed->param, to_param_value(parsed->value))) return false;
    styles = std::move(next);
    return true;
}

}  // namespace library_helpers
}  // namespace tarvine::desktop
