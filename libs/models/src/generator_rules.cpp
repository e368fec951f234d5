#include "tarvine/models/generator_rules.hpp"

#include <array>
#include <cmath>
#include <variant>

#include <fmt/format.h>

#include "tarvine/core/number_format.hpp"
#include "tarvine/models/sticker_asset.hpp"
#include "tarvine/models/unicode_case.hpp"

namespace tarvine::models {

namespace {

using core::format_f32;

// 2^-23, the single-precision epsilon.
constexpr float kEpsilon = 1.1920929e-7F;

std::unexpected<ModelError> invalid(std::string message) {
    return std::unexpected(ModelError::invalid_parameter(std::move(message)));
}

template <class Check>
std::expected<void, ModelError> check_each(const Param<float>& p, Check check) {
    if (const float* v = p.constant_value()) {
        return check(*v);
    }
    for (const auto& k : *p.keyframes()) {
        if (auto ok = check(k.value); !ok) {
            return ok;
        }
    }
    return {};
}

std::expected<void, ModelError> check_text_size(float v) {
    return check_range(v, kEpsilon, 4096.0F, "text size");
}
std::expected<void, ModelError> check_line_spacing(float v) {
    return check_range(v, kEpsilon, 100.0F, "text line spacing");
}
std::expected<void, ModelError> check_text_stroke_width(float v) {
    return check_range(v, 0.0F, 512.0F, "text stroke width");
}
std::expected<void, ModelError> check_background_radius(float v) {
    return check_range(v, 0.0F, 1.0F, "text background radius");
}
std::expected<void, ModelError> check_shadow_blur(float v) {
    return check_range(v, 0.0F, 1.0F, "text shadow blur");
}
std::expected<void, ModelError> check_shadow_distance(float v) {
    return check_range(v, 0.0F, 4096.0F, "text shadow distance");
}

// Runs the checks in order and stops at the first failure.
template <class... Checks>
std::expected<void, ModelError> first_failure(Checks&&... checks) {
    std::expected<void, ModelError> result;
    ((result = checks(), result.has_value()) && ...);
    return result;
}

const std::array<TextEffectPreset, 6>& preset_table() {
    auto stroke = [](Rgba c, float w) { return TextStroke{Param<Rgba>(c), Param<float>(w)}; };
    auto shadow = [](Rgba c, float blur, float distance) {
        return TextShadow{Param<Rgba>(c), Param<float>(blur), Param<float>(distance)};
    };
    static const std::array<TextEffectPreset, 6> table = {{
        {"neon", "Neon", stroke({57, 255, 20, 255}, 4.0F), shadow({57, 255, 20, 200}, 0.35F, 0.0F),
         std::nullopt},
        {"shadow", "Shadow", std::nullopt, shadow({0, 0, 0, 230}, 0.15F, 8.0F), std::nullopt},
        {"outline", "Outline", stroke({0, 0, 0, 255}, 8.0F), std::nullopt, std::nullopt},
        {"glow", "Glow", std::nullopt, shadow({255, 255, 255, 220}, 0.4F, 0.0F), std::nullopt},
        {"retro", "Retro", stroke({255, 140, 60, 255}, 5.0F), shadow({120, 40, 160, 255}, 0.05F, 10.0F),
         std::nullopt},
        {"chrome", "Chrome", stroke({230, 230, 240, 255}, 3.0F), shadow({40, 60, 90, 200}, 0.2F, 6.0F),
         std::nullopt},
    }};
    return table;
}

// The parameter a TextParam addresses, or the missing-record message.
using ParamRef = std::variant<Param<float>*, Param<Rgba>*>;

std::expected<ParamRef, ModelError> text_param_ref(TextStyle& s, TextParam p) {
    auto need = [](bool present, std::string_view what) -> std::expected<void, ModelError> {
        if (present) {
            return {};
        }
        return invalid(fmt::format("text has no {} — set one via SetGenerator first", what));
    };
    switch (p) {
        case TextParam::Size: return ParamRef{&s.size};
        case TextParam::Fill: return ParamRef{&s.fill};
        case TextParam::LetterSpacing: return ParamRef{&s.letter_spacing};
        case TextParam::LineSpacing: return ParamRef{&s.line_spacing};
        case TextParam::StrokeWidth:
        case TextParam::StrokeColor:
            if (auto ok = need(s.stroke.has_value(), "stroke"); !ok) {
                return std::unexpected(ok.error());
            }
            return p == TextParam::StrokeWidth ? ParamRef{&s.stroke->width} : ParamRef{&s.stroke->rgba};
        case TextParam::ShadowBlur:
        case TextParam::ShadowDistance:
        case TextParam::ShadowColor:
            if (auto ok = need(s.shadow.has_value(), "shadow"); !ok) {
                return std::unexpected(ok.error());
            }
            if (p == TextParam::ShadowColor) {
                return ParamRef{&s.shadow->rgba};
            }
            return p == TextParam::ShadowBlur ? ParamRef{&s.shadow->blur} : ParamRef{&s.shadow->distance};
        case TextParam::BackgroundColor:
        case TextParam::BackgroundRadius:
            if (auto ok = need(s.background.has_value(), "background"); !ok) {
                return std::unexpected(ok.error());
            }
            return p == TextParam::BackgroundColor ? ParamRef{&s.background->rgba}
                                                   : ParamRef{&s.background->radius};
    }
    return invalid("unknown text parameter");
}

std::expected<void, ModelError> check_text_scalar(TextParam p, float v) {
    switch (p) {
        case TextParam::Size: return check_text_size(v);
        case TextParam::LetterSpacing: return check_letter_spacing(v);
        case TextParam::LineSpacing: return check_line_spacing(v);
        case TextParam::StrokeWidth: return check_text_stroke_width(v);
        case TextParam::ShadowBlur: return check_shadow_blur(v);
        case TextParam::ShadowDistance: return check_shadow_distance(v);
        case TextParam::BackgroundRadius: return check_background_radius(v);
        default: return {};
    }
}

std::expected<ParamRef, ModelError> shape_param_ref(generator::Shape& g, ShapeParam p) {
    switch (p) {
        case ShapeParam::Width: return ParamRef{&g.width};
        case ShapeParam::Height: return ParamRef{&g.height};
        case ShapeParam::CornerRadius: return ParamRef{&g.corner_radius};
        case ShapeParam::Fill: return ParamRef{&g.rgba};
        case ShapeParam::InnerRatio:
            if (auto* star = std::get_if<shape::Star>(&g.shape)) {
                return ParamRef{&star->inner_ratio};
            }
            return invalid("inner_ratio applies only to star shapes");
        case ShapeParam::StrokeColor:
        case ShapeParam::StrokeWidth:
            if (!g.stroke) {
                return invalid("shape has no stroke — set one via SetGenerator first");
            }
            return p == ShapeParam::StrokeColor ? ParamRef{&g.stroke->rgba} : ParamRef{&g.stroke->width};
    }
    return invalid("unknown shape parameter");
}

std::expected<void, ModelError> check_shape_scalar(ShapeParam p, float v) {
    switch (p) {
        case ShapeParam::Width:
        case ShapeParam::Height: return check_shape_size(v);
        case ShapeParam::CornerRadius: return check_corner_radius(v);
        case ShapeParam::InnerRatio: return check_star_inner_ratio(v);
        case ShapeParam::StrokeWidth: return check_stroke_width(v);
        default: return {};
    }
}

// Writes a checked value: the constant, or a keyframe when a tick is given.
template <class Check>
std::expected<void, ModelError> write_value(const ParamRef& ref, const ParamValue& value,
                                            std::optional<std::int64_t> tick, Easing easing,
                                            Check check_scalar) {
    if (auto* scalar = std::get_if<Param<float>*>(&ref)) {
        const float* v = std::get_if<float>(&value);
        if (v == nullptr) {
            return invalid("expected a scalar value");
        }
        if (auto ok = check_scalar(*v); !ok) {
            return ok;
        }
        if (tick) {
            (*scalar)->upsert_keyframe(*tick, *v, easing);
        } else {
            (*scalar)->set_constant(*v);
        }
        return {};
    }
    auto* color = std::get<Param<Rgba>*>(ref);
    const Rgba* c = std::get_if<Rgba>(&value);
    if (c == nullptr) {
        return invalid("expected a color value");
    }
    if (tick) {
        color->upsert_keyframe(*tick, *c, easing);
    } else {
        color->set_constant(*c);
    }
    return {};
}

bool remove_at(const ParamRef& ref, std::int64_t tick) {
    return std::visit([tick](auto* p) { return p->remove_keyframe(tick); }, ref);
}

std::expected<void, ModelError> set_text(Generator& g, TextParam param, const ParamValue& value,
                                         std::optional<std::int64_t> tick, Easing easing) {
    auto* text = g.get<generator::Text>();
    if (text == nullptr) {
        return invalid("text parameters apply only to text generator clips");
    }
    auto ref = text_param_ref(text->style, param);
    if (!ref) {
        return std::unexpected(ref.error());
    }
    return write_value(*ref, value, tick, easing,
                       [param](float v) { return check_text_scalar(param, v); });
}

std::expected<void, ModelError> set_shape(Generator& g, ShapeParam param, const ParamValue& value,
                                          std::optional<std::int64_t> tick, Easing easing) {
    auto* shape_gen = g.get<generator::Shape>();
    if (shape_gen == nullptr) {
        return invalid("shape parameters apply only to shape generator clips");
    }
    auto ref = shape_param_ref(*shape_gen, param);
    if (!ref) {
        return std::unexpected(ref.error());
    }
    return write_value(*ref, value, tick, easing,
                       [param](float v) { return check_shape_scalar(param, v); });
}

template <class T>
std::expected<void, ModelError> shift(Param<T>& p, std::int64_t offset) {
    return p.shift_ticks(offset);
}

}  // namespace

std::span<const TextEffectPreset> text_effect_presets() { return preset_table(); }

const TextEffectPreset* text_effect_preset(std::string_view id) {
    for (const auto& row : preset_table()) {
        if (row.id == id) {
            return &row;
        }
    }
    return nullptr;
}

std::expected<void, ModelError> check_range(float v, float lower, float upper, std::string_view name) {
    if (std::isfinite(v) && lower <= v && v <= upper) {
        return {};
    }
    return invalid(fmt::format("{} must be in {}..={}", name, format_f32(lower), format_f32(upper)));
}

std::expected<void, ModelError> check_letter_spacing(float v) {
    if (std::isfinite(v) && -4096.0F <= v && v <= 4096.0F) {
        return {};
    }
    return invalid(
        "text letter spacing must be finite and within -4096..=4096 reference px");
}

std::expected<void, ModelError> check_shape_size(float v) {
    if (std::isfinite(v) && v > 0.0F && v <= 8192.0F) {
        return {};
    }
    return invalid("shape size must be positive and at most 8192 reference px");
}

std::expected<void, ModelError> check_corner_radius(float v) {
    if (std::isfinite(v) && 0.0F <= v && v <= 8192.0F) {
        return {};
    }
    return invalid("corner radius must be in 0..=8192 reference px");
}

std::expected<void, ModelError> check_stroke_width(float v) {
    if (std::isfinite(v) && 0.0F <= v && v <= 512.0F) {
        return {};
    }
    return invalid("stroke width must be in 0..=512 reference px");
}

std::expected<void, ModelError> check_star_inner_ratio(float v) {
    if (std::isfinite(v) && 0.0F <= v && v <= 1.0F) {
        return {};
    }
    return invalid("star inner_ratio must be in 0..=1");
}

std::expected<void, ModelError> check_text_size_param(const Param<float>& p) {
    return check_each(p, check_text_size);
}
std::expected<void, ModelError> check_letter_spacing_param(const Param<float>& p) {
    return check_each(p, check_letter_spacing);
}
std::expected<void, ModelError> check_line_spacing_param(const Param<float>& p) {
    return check_each(p, check_line_spacing);
}
std::expected<void, ModelError> check_text_stroke_width_param(const Param<float>& p) {
    return check_each(p, check_text_stroke_width);
}
std::expected<void, ModelError> check_background_radius_param(const Param<float>& p) {
    return check_each(p, check_background_radius);
}
std::expected<void, ModelError> check_shadow_blur_param(const Param<float>& p) {
    return check_each(p, check_shadow_blur);
}
std::expected<void, ModelError> check_shadow_distance_param(const Param<float>& p) {
    return check_each(p, check_shadow_distance);
}
std::expected<void, ModelError> check_shape_size_param(const Param<float>& p) {
    return check_each(p, check_shape_size);
}
std::expected<void, ModelError> check_corner_radius_param(const Param<float>& p) {
    return check_each(p, check_corner_radius);
}
std::expected<void, ModelError> check_stroke_width_param(const Param<float>& p) {
    return check_each(p, check_stroke_width);
}
std::expected<void, ModelError> check_star_inner_ratio_param(const Param<float>& p) {
    return check_each(p, check_star_inner_ratio);
}

std::expected<void, ModelError> validate_text_style(const TextStyle& s) {
    auto structure = [](const auto& p) { return [&p] { return p.validate(); }; };
    if (auto ok = first_failure(structure(s.size), structure(s.fill), structure(s.letter_spacing),
                                structure(s.line_spacing), [&] { return check_text_size_param(s.size); },
                                [&] { return check_letter_spacing_param(s.letter_spacing); },
                                [&] { return check_line_spacing_param(s.line_spacing); });
        !ok) {
        return ok;
    }
    if (s.stroke) {
        if (auto ok = first_failure(structure(s.stroke->rgba), structure(s.stroke->width),
                                    [&] { return check_text_stroke_width_param(s.stroke->width); });
            !ok) {
            return ok;
        }
    }
    if (s.background) {
        if (auto ok = first_failure(structure(s.background->rgba), structure(s.background->radius),
                                    [&] { return check_background_radius_param(s.background->radius); });
            !ok) {
            return ok;
        }
    }
    if (s.shadow) {
        return first_failure(structure(s.shadow->rgba), structure(s.shadow->blur),
                             structure(s.shadow->distance),
                             [&] { return check_shadow_blur_param(s.shadow->blur); },
                             [&] { return check_shadow_distance_param(s.shadow->distance); });
    }
    return {};
}

std::expected<void, ModelError> validate_shape_path(const ShapePath& path) {
    if (path.points.size() < 2) {
        return invalid("shape path needs at least 2 points");
    }
    auto ok = [](Vec2 v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::fabs(v.x) <= 8192.0F &&
               std::fabs(v.y) <= 8192.0F;
    };
    for (const auto& p : path.points) {
        if (!ok(p.anchor) || !ok(p.handle_in) || !ok(p.handle_out)) {
            return invalid("shape path coordinate out of range (|v| <= 8192)");
        }
    }
    return {};
}

std::expected<void, ModelError> validate_generator(const Generator& generator) {
    if (const auto* text = generator.get<generator::Text>()) {
        return validate_text_style(text->style);
    }
    if (const auto* sticker = generator.get<generator::Sticker>()) {
        if (sticker->asset.empty() || sticker_asset(sticker->asset) != nullptr) {
            return {};
        }
        return invalid(fmt::format("unknown sticker '{}'", sticker->asset));
    }
    if (const auto* lottie = generator.get<generator::Lottie>()) {
        if (unicode_is_blank(lottie->path)) {
            return invalid("empty lottie path");
        }
        if (lottie->width == 0 || lottie->height == 0) {
            return invalid("lottie intrinsic size must be non-zero");
        }
        return {};
    }
    const auto* g = generator.get<generator::Shape>();
    if (g == nullptr) {
        return {};
    }
    if (const auto* polygon = std::get_if<shape::Polygon>(&g->shape)) {
        if (polygon->sides < 3 || polygon->sides > 20) {
            return invalid("polygon sides must be in 3..=20");
        }
    } else if (const auto* star = std::get_if<shape::Star>(&g->shape)) {
        if (star->points < 3 || star->points > 20) {
            return invalid("star points must be in 3..=20");
        }
        if (auto ok = first_failure([&] { return star->inner_ratio.validate(); },
                                    [&] { return check_star_inner_ratio_param(star->inner_ratio); });
            !ok) {
            return ok;
        }
    } else if (const auto* path = std::get_if<shape::Path>(&g->shape)) {
        if (auto ok = validate_shape_path(path->path); !ok) {
            return ok;
        }
    }
    auto structure = [](const auto& p) { return [&p] { return p.validate(); }; };
    if (auto ok = first_failure(structure(g->rgba), structure(g->width),
                                [&] { return check_shape_size_param(g->width); }, structure(g->height),
                                [&] { return check_shape_size_param(g->height); },
                                structure(g->corner_radius),
                                [&] { return check_corner_radius_param(g->corner_radius); });
        !ok) {
        return ok;
    }
    if (g->stroke) {
        return first_failure(structure(g->stroke->rgba), structure(g->stroke->width),
                             [&] { return check_stroke_width_param(g->stroke->width); });
    }
    return {};
}

std::expected<void, ModelError> apply_text_effect_preset(Generator& generator) {
    auto* text = generator.get<generator::Text>();
    if (text == nullptr || !text->style.effect_preset) {
        return {};
    }
    const TextEffectPreset* preset = text_effect_preset(*text->style.effect_preset);
    if (preset == nullptr) {
        return invalid(fmt::format("unknown text effect '{}'", *text->style.effect_preset));
    }
    text->style.stroke = preset->stroke;
    text->style.shadow = preset->shadow;
    text->style.background = preset->background;
    return {};
}

std::expected<void, ModelError> set_text_param(Generator& generator, TextParam param,
                                               const ParamValue& value) {
    return set_text(generator, param, value, std::nullopt, Easing::linear());
}

std::expected<void, ModelError> set_text_param_keyframe(Generator& generator, TextParam param,
                                                        std::int64_t tick, const ParamValue& value,
                                                        Easing easing) {
    if (auto ok = easing.validate(); !ok) {
        return ok;
    }
    return set_text(generator, param, value, tick, easing);
}

std::expected<void, ModelError> remove_text_param_keyframe(Generator& generator, TextParam param,
                                                           std::int64_t tick) {
    auto* text = generator.get<generator::Text>();
    if (text == nullptr) {
        return invalid("text parameters apply only to text generator clips");
    }
    auto ref = text_param_ref(text->style, param);
    if (!ref) {
        return std::unexpected(ref.error());
    }
    if (!remove_at(*ref, tick)) {
        return invalid(fmt::format("no {} keyframe at tick {}", to_string(param), tick));
    }
    return {};
}

std::expected<void, ModelError> set_shape_param(Generator& generator, ShapeParam param,
                                                const ParamValue& value) {
    return set_shape(generator, param, value, std::nullopt, Easing::linear());
}

std::expected<void, ModelError> set_shape_param_keyframe(Generator& generator, ShapeParam param,
                                                         std::int64_t tick, const ParamValue& value,
                                                         Easing easing) {
    if (auto ok = easing.validate(); !ok) {
        return ok;
    }
    return set_shape(generator, param, value, tick, easing);
}

std::expected<void, ModelError> remove_shape_param_keyframe(Generator& generator, ShapeParam param,
                                                            std::int64_t tick) {
    auto* shape_gen = generator.get<generator::Shape>();
    if (shape_gen == nullptr) {
        return invalid("shape parameters apply only to shape generator clips");
    }
    auto ref = shape_param_ref(*shape_gen, param);
    if (!ref) {
        return std::unexpected(ref.error());
    }
    if (!remove_at(*ref, tick)) {
        return invalid(fmt::format("no {} keyframe at tick {}", to_string(param), tick));
    }
    return {};
}

std::expected<void, ModelError> shift_keyframes(Generator& generator, std::int64_t offset) {
    auto s = [offset](auto& p) { return [&p, offset] { return shift(p, offset); }; };
    if (auto* text = generator.get<generator::Text>()) {
        TextStyle& st = text->style;
        if (auto ok = first_failure(s(st.size), s(st.fill), s(st.letter_spacing), s(st.line_spacing));
            !ok) {
            return ok;
        }
        if (st.stroke) {
            if (auto ok = first_failure(s(st.stroke->rgba), s(st.stroke->width)); !ok) {
                return ok;
            }
        }
        if (st.background) {
            if (auto ok = first_failure(s(st.background->rgba), s(st.background->radius)); !ok) {
                return ok;
            }
        }
        if (st.shadow) {
            return first_failure(s(st.shadow->rgba), s(st.shadow->blur), s(st.shadow->distance));
        }
        return {};
    }
    if (auto* g = generator.get<generator::Shape>()) {
        if (auto ok = first_failure(s(g->rgba), s(g->width), s(g->height), s(g->corner_radius)); !ok) {
            return ok;
        }
        if (auto* star = std::get_if<shape::Star>(&g->shape)) {
            if (auto ok = shift(star->inner_ratio, offset); !ok) {
                return ok;
            }
        }
        if (g->stroke) {
            return first_failure(s(g->stroke->rgba), s(g->stroke->width));
        }
    }
    return {};
}

}  // namespace tarvine::models
