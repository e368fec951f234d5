#include "realize.hpp"

#include <algorithm>
#include <cmath>

#include "tarvine/compositor/upload.hpp"
#include "tarvine/core/overloaded.hpp"

namespace tarvine::render::realize {
namespace {

engine::RenderError unsupported(std::string what) {
    return engine::RenderError{engine::RenderError::Unsupported{std::move(what) + " is not built yet"}};
}

compositor::Rgba8 rgba8(Rgba8 c) { return c; }

// The effects the renderer's catalogue knows, with their sampled values.
std::vector<compositor::EffectRef> kept_effects(const std::vector<SampledEffect>& effects) {
    static constexpr std::string_view kKnown[] = {"gaussian_blur", "vignette", "sharpen", "pixelate",
                                                  "glitch", "chromatic_aberration", "grain", "glow",
                                                  "zoom_blur", "mirror", "color_overlay", "duotone"};
    std::vector<compositor::EffectRef> out;
    for (const SampledEffect& e : effects) {
        if (std::find(std::begin(kKnown), std::end(kKnown), e.effect_id) != std::end(kKnown)) {
            out.push_back({e.effect_id, e.values});
        }
    }
    return out;
}

// Mask, chroma key, grade, styles, effects and blend mode from the item.
void common_block(compositor::CompositorLayer& layer, const ResolvedItem& item) {
    if (item.mask) {
        const ItemMask& m = *item.mask;
        compositor::LayerMask lm;
        lm.center = m.center;
        // Below 0.001 the mask's division blows up; NaN passes through.
        lm.size = {m.size[0] < 0.001F ? 0.001F : m.size[0], m.size[1] < 0.001F ? 0.001F : m.size[1]};
        lm.kind = m.kind;
        lm.feather = m.feather;
        lm.invert = m.invert ? 1U : 0U;
        lm.rotation = m.rotation;
        lm.roundness = m.roundness;
        layer.mask = lm;
    }
    if (item.chroma_key) {
        const ItemChromaKey& k = *item.chroma_key;
        layer.chroma_key = compositor::LayerChromaKey{
            {k.key[0] / 255.0F, k.key[1] / 255.0F, k.key[2] / 255.0F}, k.strength, k.shadow};
    }
    const ItemStyles& s = item.styles;
    if (s.any()) {
        layer.shadow = {s.shadow == 1, s.shadow_offset[0], s.shadow_offset[1], rgba8(s.shadow_color), s.shadow_blur};
        layer.glow = {s.glow, rgba8(s.glow_color), s.glow_radius, s.glow_intensity};
        layer.outline = {s.outline, rgba8(s.outline_color), s.outline_width};
        layer.background = {s.background == 1, rgba8(s.background_color), s.background_padding,
                            s.background_radius};
    }
    layer.effects = kept_effects(item.effects);
    layer.blend_mode = item.blend_mode;
    layer = compositor::CompositorLayer::set_grade(
        std::move(layer), item.look.present != 0 ? std::optional(item.look.values) : std::nullopt);
}

std::expected<compositor::CompositorLayer, engine::RenderError> build_layer(const ResolvedItem& item) {
    using Result = std::expected<compositor::CompositorLayer, engine::RenderError>;
    compositor::CompositorLayer layer;
    common_block(layer, item);
    const auto placed = [&](float w, float h) {
        return place(item, w, h, item.rotation, item.opacity, item.position[0], item.position[1]);
    };
    Result r = std::visit(
        overloaded{
            [&](const content::SolidColor& c) -> Result {
                layer.source = compositor::source::Solid{c.color};
                layer.placement = placed(item.size[0], item.size[1]);
                return layer;
            },
            [&](const content::Shape& s) -> Result {
                const float w = item.size[0];
                const float h = item.size[1];
                layer.source = compositor::source::Sdf{
                    s.stroke, s.shape, {std::max(w / 2.0F - s.margin, 0.0F), std::max(h / 2.0F - s.margin, 0.0F)},
                    s.fill};
                layer.placement = placed(w, h);
                return layer;
            },
            [](const content::Video&) -> Result { return std::unexpected(unsupported("video decoding")); },
            [](const content::Image&) -> Result { return std::unexpected(unsupported("still image decoding")); },
            [](const content::Sticker&) -> Result { return std::unexpected(unsupported("sticker rendering")); },
            [](const content::Lottie&) -> Result { return std::unexpected(unsupported("Lottie playback")); },
            [](const content::Text&) -> Result { return std::unexpected(unsupported("text rendering")); },
            [](const content::Path&) -> Result { return std::unexpected(unsupported("path rendering")); },
            [](const content::Transition&) -> Result { return std::unexpected(unsupported("transition compositing")); },
            [](const content::Adjustment&) -> Result { return std::unexpected(unsupported("the canvas pass")); },
        },
        item.content);
    if (!r) {
        return r;
    }
    if (item.lut) {
        return std::unexpected(unsupported("LUT loading"));
    }
    if (!item.motion_samples.empty()) {
        std::vector<compositor::LayerPlacement> samples;
        samples.reserve(item.motion_samples.size());
        for (const compositor::LayerPlacement& s : item.motion_samples) {
            samples.push_back(place(item, s.width, s.height, s.rotation, s.opacity, s.center_x, s.center_y));
        }
        layer = compositor::CompositorLayer::set_instances(std::move(layer), std::move(samples));
    }
    if (compositor::needs_offscreen(layer)) {
        return std::unexpected(unsupported("offscreen layer compositing"));
    }
    return layer;
}

}  // namespace

compositor::LayerPlacement place(const ResolvedItem& item, float w, float h, float rotation, float opacity, float px,
                                 float py) {
    const float dx = w * (0.5F - item.anchor[0]);
    const float dy = h * (0.5F - item.anchor[1]);
    compositor::LayerPlacement p{px, py, w, h, rotation, opacity};
    if (dx != 0.0F || dy != 0.0F) {
        const float c = std::cos(rotation);
        const float s = std::sin(rotation);
        p.center_x = px + dx * c - dy * s;
        p.center_y = py + dx * s + dy * c;
    }
    return p;
}

std::expected<Scene, engine::RenderError> build_scene(const ResolvedFrame& frame) {
    Scene scene;
    scene.canvas = {frame.width, frame.height, frame.background};
    scene.layers.reserve(frame.items.size());
    for (const ResolvedItem& item : frame.items) {
        if (item.is<content::Adjustment>()) {
            // An adjustment with nothing that changes pixels draws nothing.
            const auto effects = kept_effects(item.effects);
            const bool noop = std::all_of(effects.begin(), effects.end(), [](const compositor::EffectRef& e) {
                return compositor::effect_is_noop(e.effect_id, e.params);
            });
            if (item.look.present == 0 && !item.lut && noop) {
                continue;
            }
            return std::unexpected(unsupported("the canvas pass"));
        }
        auto layer = build_layer(item);
        if (!layer) {
            return std::unexpected(std::move(layer.error()));
        }
        scene.layers.push_back(std::move(*layer));
    }
    scene.items.reserve(scene.layers.size());
    for (const compositor::CompositorLayer& l : scene.layers) {
        scene.items.emplace_back(std::in_place_type<compositor::item::Layer>, &l);
    }
    return scene;
}

}  // namespace tarvine::render::realize
