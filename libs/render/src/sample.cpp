// One clip turned into one resolved item: transform, look, styles and
// content, all sampled at the clip-local tick.

#include <algorithm>
#include <cmath>

#include "tarvine/core/overloaded.hpp"
#include "tarvine/models/catalog.hpp"
#include "tarvine/models/effect_params.hpp"
#include "tarvine/models/project.hpp"
#include "tarvine/models/retiming.hpp"
#include "tarvine/models/sticker_asset.hpp"
#include "tarvine/render/resolve.hpp"
#include "tarvine/shapes/polygon.hpp"

namespace tarvine::render::resolve {
namespace {

constexpr float kDegToRad = 0.017453292F;

Rgba8 rgba8(models::Rgba c) { return Rgba8{c.r, c.g, c.b, c.a}; }

float clamp_finite(float v, float lo, float hi) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0F;
}

ItemStyles sample_styles(const models::LayerStyles& st, const engine::TransformSample& t, float height,
                         double lt) {
    ItemStyles out;
    if (st.empty()) {
        return out;
    }
    const float s = std::sqrt(std::abs(t.scale[0] * t.scale[1])) * height / 1080.0F;
    out.shadow = 0;
    if (st.shadow) {
        out.shadow = 1;
        const models::Vec2 off = st.shadow->offset.value_at(lt);
        out.shadow_offset = {off.x * s, off.y * s};
        out.shadow_color = rgba8(st.shadow->rgba.value_at(lt));
        out.shadow_blur = st.shadow->blur.value_at(lt) * s;
    }
    if (st.glow) {
        out.glow = 1;
        out.glow_color = rgba8(st.glow->rgba.value_at(lt));
        out.glow_radius = st.glow->radius.value_at(lt) * s;
        out.glow_intensity = st.glow->intensity.value_at(lt);
    }
    if (st.outline) {
        out.outline = 1;
        out.outline_color = rgba8(st.outline->rgba.value_at(lt));
        out.outline_width = st.outline->width.value_at(lt) * s;
    }
    if (st.background) {
        out.background = 1;
        out.background_color = rgba8(st.background->rgba.value_at(lt));
        out.background_padding = st.background->padding.value_at(lt) * s;
        out.background_radius = st.background->radius.value_at(lt) * s;
    }
    return out;
}

std::optional<ItemLut> sample_lut(const models::Clip& clip, double lt) {
    if (!clip.lut) {
        return std::nullopt;
    }
    const float i = clip.lut->intensity.value_at(lt);
    if (!(i > 0.0F)) {
        return std::nullopt;
    }
    return ItemLut{clip.lut->path, i};
}

void make_full_canvas(ResolvedItem& item, float w, float h) {
    item.position = {w / 2.0F, h / 2.0F};
    item.anchor = {0.5F, 0.5F};
    item.uv_rect = {0.0F, 0.0F, 1.0F, 1.0F};
    item.size = {w, h};
    item.rotation = 0.0F;
    item.opacity = 1.0F;
    item.mask.reset();
    item.styles = ItemStyles{};
    item.chroma_key.reset();
    item.blend_mode = 0;
}

// Analytic shapes become SDF layers (a plain rectangle a solid fill); free
// paths are rasterised later at the canvas's unit scale.
std::optional<ResolvedItem> shape_item(ResolvedItem item, const models::generator::Shape& g,
                                       const engine::TransformSample& t, float height, double lt) {
    const float d = height / 1080.0F;
    const float sx = t.scale[0];
    const float sy = t.scale[1];
    const float unit = std::sqrt(std::abs(sx * sy));
    std::optional<compositor::SdfStroke> stroke;
    if (g.stroke) {
        stroke = compositor::SdfStroke{rgba8(g.stroke->rgba.value_at(lt)),
                                       std::max(g.stroke->width.value_at(lt) * unit * d, 0.0F)};
    }
    const Rgba8 fill = rgba8(g.rgba.value_at(lt));
    item.mask.reset();
    item.chroma_key.reset();
    item.styles = ItemStyles{};
    item.blend_mode = 0;

    if (const auto* path = std::get_if<models::shape::Path>(&g.shape)) {
        if (path->path.points.size() < 2) {
            return std::nullopt;
        }
        item.content = content::Path{path->path.points, path->path.closed, stroke, fill, d};
        item.raster_sized = true;
        item.size = {sx, sy};
        return item;
    }
    const float w = sx * g.width.value_at(lt) * d;
    const float h = sy * g.height.value_at(lt) * d;
    if (!(w > 0.0F) || !(h > 0.0F)) {
        return std::nullopt;
    }
    const float r = std::max(unit * d * g.corner_radius.value_at(lt), 0.0F);
    item.raster_sized = false;
    if (std::holds_alternative<models::shape::Rectangle>(g.shape) && !stroke && r == 0.0F) {
        item.content = content::SolidColor{fill};
        item.size = {w, h};
        return item;
    }
    compositor::SdfShape shape;
    using compositor::SdfKind;
    std::visit(overloaded{
                   [&](const models::shape::Rectangle&) { shape = {SdfKind::RoundedRect, r, 0, 0}; },
                   [&](const models::shape::Ellipse&) { shape = {SdfKind::Ellipse, r, 0, 0}; },
                   [&](const models::shape::Polygon& p) { shape = shapes::polygon_params(p.sides, r); },
                   [&](const models::shape::Star& s) {
                       const float inner = s.inner_ratio.value_at(lt);
                       shape = {SdfKind::Star, r, s.points,
                                std::isnan(inner) ? 0.0F : std::clamp(inner, 0.0F, 1.0F)};
                   },
                   [&](const models::shape::Line&) { shape = {SdfKind::Line, r, 0, 0}; },
                   [&](const models::shape::Arrow&) { shape = {SdfKind::Arrow, r, 0, 0}; },
                   [&](const models::shape::Heart&) { shape = {SdfKind::Heart, r, 0, 0}; },
                   [&](const models::shape::Path&) {},
               },
               g.shape);
    const float m = stroke ? 2.0F + stroke->width / 2.0F : 2.0F;
    item.content = content::Shape{stroke, shape, fill, m};
    item.size = {w + 2.0F * m, h + 2.0F * m};
    return item;
}

std::optional<ResolvedItem> generator_item(ResolvedItem item, const models::Clip& clip,
                                           const models::Generator& gen,
                                           const engine::TransformSample& t, float width,
                                           float height, std::int64_t lt, double lf, double seconds,
                                           core::Rational rate) {
    const float sh = height / 1080.0F;
    const float sx = t.scale[0];
    const float sy = t.scale[1];
    const double ltd = static_cast<double>(lt);
    return std::visit(
        overloaded{
            [&](const models::generator::SolidColor& g) -> std::optional<ResolvedItem> {
                item.content = content::SolidColor{rgba8(g.rgba)};
                item.size = {width * sx, height * sy};
                return item;
            },
            [&](const models::generator::Shape& g) -> std::optional<ResolvedItem> {
                return shape_item(std::move(item), g, t, height, ltd);
            },
            [&](const models::generator::Sticker& g) -> std::optional<ResolvedItem> {
                const models::StickerAsset* asset = models::sticker_asset(g.asset);
                if (asset == nullptr) {
                    return std::nullopt;
                }
                item.content = content::Sticker{g.asset, seconds};
                item.size = {static_cast<float>(asset->width) * sx * sh,
                             static_cast<float>(asset->height) * sy * sh};
                return item;
            },
            [&](const models::generator::Lottie& g) -> std::optional<ResolvedItem> {
                item.content = content::Lottie{g.path, seconds};
                item.size = {static_cast<float>(g.width) * sx * sh,
                             static_cast<float>(g.height) * sy * sh};
                return item;
            },
            [&](const models::generator::Text& g) -> std::optional<ResolvedItem> {
                auto request = text::text_request(g, ltd, static_cast<std::uint32_t>(width),
                                                  static_cast<std::uint32_t>(height));
                if (!request) {
                    return std::nullopt;
                }
                item.content = content::Text{std::move(request->text), std::move(request->params),
                                             text_animation(clip, lt, lf, rate)};
                item.raster_sized = true;
                item.size = {sx, sy};
                return item;
            },
            [&](const models::generator::Effect&) -> std::optional<ResolvedItem> {
                if (item.effects.empty() && !item.lut) {
                    return std::nullopt;
                }
                item.look = ItemLook{};
                item.content = content::Adjustment{};
                make_full_canvas(item, width, height);
                return item;
            },
            [&](const auto&) -> std::optional<ResolvedItem> {  // filter and adjustment layers
                if (item.look.present == 0 && !item.lut) {
                    return std::nullopt;
                }
                item.effects.clear();
                item.content = content::Adjustment{};
                make_full_canvas(item, width, height);
                return item;
            },
        },
        gen.value);
}

}  // namespace

compositor::GradeValues filter_look(std::string_view id) {
    compositor::GradeValues f;
    if (id == "warm") {
        f.brightness = 0.05F;
        f.temperature = 0.4F;
    } else if (id == "cool") {
        f.temperature = -0.4F;
    } else if (id == "mono") {
        f.saturation = -1.0F;
        f.contrast = 0.1F;
    } else if (id == "fade") {
        f.saturation = -0.2F;
        f.brightness = 0.1F;
        f.contrast = -0.3F;
    } else if (id == "noir") {
        f.saturation = -1.0F;
        f.brightness = -0.05F;
        f.contrast = 0.35F;
    } else if (id == "chrome") {
        f.saturation = 0.1F;
        f.brightness = 0.05F;
        f.contrast = 0.25F;
    } else if (id == "sunset") {
        f.temperature = 0.5F;
        f.tint = 0.1F;
        f.saturation = 0.15F;
    } else if (id == "forest") {
        f.tint = -0.25F;
        f.saturation = 0.2F;
        f.brightness = 0.03F;
    } else if (id == "vivid") {
        f.saturation = 0.45F;
        f.contrast = 0.15F;
    } else if (id == "berry") {
        f.temperature = -0.1F;
        f.tint = 0.35F;
        f.saturation = 0.25F;
    }
    return f;
}

ItemLook sample_look(const models::Filter* filter, const models::ColorAdjustments& a, double lt) {
    float i = 0.0F;
    compositor::GradeValues f;
    if (filter != nullptr) {
        i = clamp_finite(filter->intensity.value_at(lt), 0.0F, 1.0F);
        f = filter_look(filter->id);
    }
    const auto mix = [&](const models::Param<float>& p, float delta, float lo) {
        const float ak = clamp_finite(p.value_at(lt), lo, 1.0F);
        return clamp_finite(ak + delta * i, lo, 1.0F);
    };
    ItemLook look;
    auto& v = look.values;
    v.brightness = mix(a.brightness, f.brightness, -1.0F);
    v.contrast = mix(a.contrast, f.contrast, -1.0F);
    v.saturation = mix(a.saturation, f.saturation, -1.0F);
    v.exposure = mix(a.exposure, f.exposure, -1.0F);
    v.temperature = mix(a.temperature, f.temperature, -1.0F);
    v.tint = mix(a.tint, f.tint, -1.0F);
    v.hue = mix(a.hue, f.hue, -1.0F);
    v.highlights = mix(a.highlights, f.highlights, -1.0F);
    v.shadows = mix(a.shadows, f.shadows, -1.0F);
    v.sharpness = mix(a.sharpness, f.sharpness, 0.0F);
    v.vignette = mix(a.vignette, f.vignette, 0.0F);
    look.present = v.any() ? 1U : 0U;
    return look;
}

std::optional<SampledEffect> sample_effect(const models::EffectInstance& effect, double lt) {
    const models::EffectDef* def = models::effect_def(effect.effect_id);
    if (def == nullptr) {
        return std::nullopt;
    }
    SampledEffect out{effect.effect_id, {}};
    out.values.reserve(def->params.size() * 2);
    for (const models::EffectParamDef& p : def->params) {
        switch (p.kind) {
            case models::EffectParamKind::Scalar:
                out.values.push_back(models::scalar_param_at(effect, p.name, lt).value_or(p.default_value));
                break;
            case models::EffectParamKind::Vec2: {
                const models::Vec2 v = models::vec2_param_at(effect, p.name, lt)
                                           .value_or(models::Vec2{p.default_vec2[0], p.default_vec2[1]});
                out.values.push_back(v.x);
                out.values.push_back(v.y);
                break;
            }
            case models::EffectParamKind::Color: {
                const auto& dc = p.default_color;
                const models::Rgba c = models::color_param_at(effect, p.name, lt)
                                           .value_or(models::Rgba{dc[0], dc[1], dc[2], dc[3]});
                for (std::uint8_t b : {c.r, c.g, c.b, c.a}) {
                    out.values.push_back(static_cast<float>(b) / 255.0F);
                }
                break;
            }
        }
    }
    return out;
}

std::expected<std::optional<ResolvedItem>, engine::RenderError> sample_params(
    const models::Project& project, const models::Clip& clip, std::int64_t tick, float width,
    float height, const engine::LiveOverrides& overrides) {
    using Result = std::expected<std::optional<ResolvedItem>, engine::RenderError>;
    const core::Rational rate = project.timeline.frame_rate;
    const std::int64_t lt = models::local_tick(clip, tick);
    const double lf = models::local_time(clip, static_cast<double>(tick));
    const double ltd = static_cast<double>(lt);

    engine::TransformSample t;
    if (overrides.transform && overrides.transform->clip == clip.id) {
        t = overrides.transform->transform;
    } else {
        t = engine::transform_sample(clip.transform.sample(ltd));
        apply_animation_presets(t, clip, lt, lf, rate);
    }

    ResolvedItem item;
    item.clip = clip.id;

    const models::CropRect crop = clip.crop.value_at(ltd);
    float left = crop.x;
    float right = crop.x + crop.w;
    float top = crop.y;
    float bottom = crop.y + crop.h;
    if (clip.flip_h) {
        std::swap(left, right);
    }
    if (clip.flip_v) {
        std::swap(top, bottom);
    }
    item.uv_rect = {left, top, right, bottom};

    item.effects.reserve(clip.effects.size());
    for (const models::EffectInstance& e : clip.effects) {
        if (auto s = sample_effect(e, ltd)) {
            item.effects.push_back(std::move(*s));
        }
    }

    if (overrides.look_adjust != nullptr && overrides.look_clip == clip.id) {
        item.look = sample_look(overrides.look_filter, *overrides.look_adjust, ltd);
    } else {
        item.look = sample_look(clip.filter ? &*clip.filter : nullptr, clip.adjust, ltd);
    }
    item.lut = sample_lut(clip, ltd);

    if (clip.mask) {
        const models::Mask& m = *clip.mask;
        const models::Vec2 c = m.center.value_at(ltd);
        const models::Vec2 s = m.size.value_at(ltd);
        item.mask = ItemMask{{c.x, c.y}, {s.x, s.y}, m.feather.value_at(ltd),
                             m.rotation.value_at(ltd) * kDegToRad, m.roundness.value_at(ltd),
                             static_cast<std::uint8_t>(m.kind), m.invert};
    }
    if (clip.chroma_key) {
        item.chroma_key = ItemChromaKey{clip.chroma_key->strength.value_at(ltd),
                                        clip.chroma_key->shadow.value_at(ltd), clip.chroma_key->rgb};
    }

    const models::LayerStyles& styles = overrides.styles != nullptr && overrides.styles_clip == clip.id
                                            ? *overrides.styles
                                            : clip.styles;
    const ItemStyles sampled_styles = sample_styles(styles, t, height, ltd);
    item.styles = sampled_styles;

    item.opacity = std::clamp(t.opacity, 0.0F, 1.0F);
    item.rotation = t.rotation * kDegToRad;
    item.position = {(t.position[0] + 0.5F) * width, (t.position[1] + 0.5F) * height};
    item.anchor = {t.anchor[0], t.anchor[1]};
    item.blend_mode = static_cast<std::uint8_t>(clip.blend_mode);

    if (const auto* media_ref = clip.media_source()) {
        const models::MediaSource* media = project.find_media(media_ref->media);
        if (media == nullptr) {
            return Result{std::nullopt};
        }
        if (media->is_image) {
            item.content = content::Image{media->id};
        } else if (media->width > 0 || !media->has_audio) {
            auto source = models::source_time_at(clip, core::RationalTime{tick, rate});
            if (!source) {
                return std::unexpected(engine::RenderError{engine::RenderError::Model{source.error()}});
            }
            if (!*source) {
                return Result{std::nullopt};
            }
            item.content = content::Video{**source, media->id};
        } else {
            return Result{std::nullopt};
        }
        const auto mw = static_cast<float>(media->width);
        const auto mh = static_cast<float>(media->height);
        const float fit = media->width == 0 || media->height == 0 ? 1.0F : std::min(width / mw, height / mh);
        item.size = {mw * fit * t.scale[0], mh * fit * t.scale[1]};
        return Result{std::move(item)};
    }

    const models::Generator& gen = overrides.generator != nullptr && overrides.generator_clip == clip.id
                                       ? *overrides.generator
                                       : *clip.generator();
    const double seconds =
        rate.num == 0 ? 0.0 : ltd * static_cast<double>(rate.den) / static_cast<double>(rate.num);
    auto made = generator_item(std::move(item), clip, gen, t, width, height, lt, lf, seconds, rate);
    if (made && !made->is<content::Adjustment>()) {
        made->styles = sampled_styles;
        made->blend_mode = static_cast<std::uint8_t>(clip.blend_mode);
    }
    return Result{std::move(made)};
}

}  // namespace tarvine::render::resolve
