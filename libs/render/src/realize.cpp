#include "realize.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <unordered_map>

#include "tarvine/compositor/upload.hpp"
#include "tarvine/core/overloaded.hpp"
#include "log.hpp"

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

std::optional<compositor::LutRef> lut_ref(Tables& tables, const std::optional<ItemLut>& lut) {
    if (!lut) {
        return std::nullopt;
    }
    const compositor::LutData* table = lut_for(tables, lut->path);
    if (table == nullptr) {
        return std::nullopt;
    }
    return compositor::LutRef{lut->path, table, lut->intensity};
}

// Per frame: how many video items of each media came before, so that two
// clips of one file at different times keep their own decoders.
using Slots = std::unordered_map<models::MediaId, std::uint32_t>;

std::expected<compositor::CompositorLayer, engine::RenderError> build_layer(const ResolvedItem& item, Tables& tables,
                                                                            const core::RgbaImage* raster,
                                                                            MediaAccess& media, Scene& scene,
                                                                            Slots& slots) {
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
            [&](const content::Video& v) -> Result {
                const std::uint32_t slot = slots[v.media]++;
                const auto start = std::chrono::steady_clock::now();
                auto frame = media.cache.video_frame(media.project, v.media, slot, v.source_time, media.seek);
                scene.decode_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                                       .count();
                if (!frame) {
                    return std::unexpected(std::move(frame.error()));
                }
                scene.frames.push_back(std::move(*frame));
                layer.source = compositor::source::Yuv{&scene.frames.back()};
                layer.uv_rect = item.uv_rect;
                layer.placement = placed(item.size[0], item.size[1]);
                return layer;
            },
            [&](const content::Image& i) -> Result {
                const auto start = std::chrono::steady_clock::now();
                auto image = media.cache.still_image(media.project, i.media);
                scene.decode_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                                       .count();
                if (!image) {
                    return std::unexpected(std::move(image.error()));
                }
                layer.source = compositor::source::Rgba{*image};
                layer.uv_rect = item.uv_rect;
                layer.placement = placed(item.size[0], item.size[1]);
                return layer;
            },
            [](const content::Sticker&) -> Result { return std::unexpected(unsupported("sticker rendering")); },
            [](const content::Lottie&) -> Result { return std::unexpected(unsupported("Lottie playback")); },
            [](const content::Text&) -> Result { return std::unexpected(unsupported("text rendering")); },
            [&](const content::Path&) -> Result {
                layer.source = compositor::source::Rgba{raster};
                const float w = static_cast<float>(raster->width);
                const float h = static_cast<float>(raster->height);
                layer.placement = item.raster_sized ? placed(w * item.size[0], h * item.size[1]) : placed(w, h);
                return layer;
            },
            [](const content::Transition&) -> Result { return std::unexpected(unsupported("transition compositing")); },
            [](const content::Adjustment&) -> Result { return std::unexpected(unsupported("the canvas pass")); },
        },
        item.content);
    if (!r) {
        return r;
    }
    layer = compositor::CompositorLayer::set_lut(std::move(layer), lut_ref(tables, item.lut));
    if (!item.motion_samples.empty()) {
        std::vector<compositor::LayerPlacement> samples;
        samples.reserve(item.motion_samples.size());
        for (const compositor::LayerPlacement& s : item.motion_samples) {
            samples.push_back(place(item, s.width, s.height, s.rotation, s.opacity, s.center_x, s.center_y));
        }
        layer = compositor::CompositorLayer::set_instances(std::move(layer), std::move(samples));
    }
    compositor::CompositorLayer plain = layer;
    plain.lut.reset();
    plain.effects.clear();
    plain.blend_mode = 0;
    plain.instances.clear();
    plain.shadow = {};
    plain.glow = {};
    plain.outline = {};
    plain.background = {};
    if (compositor::needs_offscreen(plain)) {
        return std::unexpected(unsupported("offscreen layer compositing"));
    }
    return layer;
}

// The layer of a drawable item; none for a path whose raster is empty.
std::expected<std::optional<compositor::CompositorLayer>, engine::RenderError> realise(const ResolvedItem& item,
                                                                                       Tables& tables, Scene& scene,
                                                                                       MediaAccess& media,
                                                                                       Slots& slots) {
    const core::RgbaImage* raster = nullptr;
    if (const auto* t = item.get<content::Text>()) {
        // A transition's side: always one raster.
        compositor::CompositorLayer common;
        common_block(common, item);
        auto layer = text_side_layer(tables.text, scene.images, item, *t, common,
                                     static_cast<float>(scene.canvas.width), static_cast<float>(scene.canvas.height));
        if (!layer) {
            return std::unexpected(std::move(layer.error()));
        }
        return std::optional(std::move(*layer));
    }
    if (const auto* path = item.get<content::Path>()) {
        std::vector<shapes::PathNode> nodes;
        nodes.reserve(path->points.size());
        for (const models::ShapePathPoint& p : path->points) {
            nodes.push_back({p.anchor.x, p.anchor.y, p.handle_in.x, p.handle_in.y, p.handle_out.x, p.handle_out.y});
        }
        shapes::ShapePaint paint;
        if (path->stroke) {
            paint.stroke = true;
            paint.stroke_color = path->stroke->color;
            paint.stroke_width = path->stroke->width;
        }
        paint.fill = path->fill.a != 0;
        paint.fill_color = path->fill;
        core::RgbaImage image = shapes::path::render_shape(tables.shapes, nodes, path->closed, paint, path->unit_scale);
        if (image.width == 0 || image.height == 0) {
            return std::nullopt;
        }
        raster = &scene.rasters.emplace_back(std::move(image));
    }
    auto layer = build_layer(item, tables, raster, media, scene, slots);
    if (!layer) {
        return std::unexpected(std::move(layer.error()));
    }
    return std::optional(std::move(*layer));
}

// Reads at most `limit` + 1 bytes, so an endless or huge file costs no more.
std::expected<std::string, std::string> read_bounded(const std::string& path, std::uint64_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::unexpected(std::string(std::strerror(errno)));
    }
    std::string text;
    char buf[65536];
    while (in) {
        in.read(buf, sizeof buf);
        text.append(buf, static_cast<std::size_t>(in.gcount()));
        if (text.size() > limit) {
            return std::unexpected(std::string("file is larger than 32 MiB"));
        }
    }
    if (in.bad()) {
        return std::unexpected(std::string("read error"));
    }
    return text;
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

const compositor::LutData* lut_for(Tables& tables, const std::string& path) {
    if (const auto it = tables.luts.find(path); it != tables.luts.end()) {
        return it->second ? &*it->second : nullptr;
    }
    auto text = read_bounded(path, kMaxLutFileBytes);
    if (!text) {
        log::media_cache().warn("LUT '{}' failed to read: {}", path, text.error());
        tables.luts.emplace(path, std::nullopt);
        return nullptr;
    }
    auto table = compositor::lut::parse_cube(*text);
    if (!table) {
        log::media_cache().warn("LUT '{}' failed to parse: {}", path, table.error().message());
        tables.luts.emplace(path, std::nullopt);
        return nullptr;
    }
    return &*tables.luts.emplace(path, std::move(*table)).first->second;
}

std::expected<Scene, engine::RenderError> build_scene(const ResolvedFrame& frame, Tables& tables, MediaAccess media) {
    Scene scene;
    scene.canvas = {frame.width, frame.height, frame.background};
    // Two layers and video frames at most per item (a transition's sides):
    // the vectors never reallocate, so the pointers into them hold.
    scene.layers.reserve(frame.items.size() * 2);
    scene.frames.reserve(frame.items.size() * 2);
    scene.items.reserve(frame.items.size());
    Slots slots;
    for (const ResolvedItem& item : frame.items) {
        if (item.is<content::Adjustment>()) {
            // An adjustment with nothing that changes pixels draws nothing.
            const auto effects = kept_effects(item.effects);
            const bool noop = std::all_of(effects.begin(), effects.end(), [](const compositor::EffectRef& e) {
                return compositor::effect_is_noop(e.effect_id, e.params);
            });
            compositor::item::CanvasPass pass;
            if (item.look.present != 0) {
                pass.grade = item.look.values;
            }
            const auto lut = lut_ref(tables, item.lut);
            if (lut && lut->intensity > 0.0F) {
                pass.lut = lut;
            }
            if (!pass.grade && !pass.lut && noop) {
                continue;
            }
            pass.effects = effects;
            scene.items.emplace_back(std::move(pass));
            continue;
        }
        if (const auto* t = item.get<content::Transition>()) {
            compositor::item::Transition step;
            step.kind = t->transition_id;
            step.progress = t->progress;
            for (auto [side, into] : {std::pair{&*t->outgoing, &step.outgoing}, std::pair{&*t->incoming, &step.incoming}}) {
                auto layer = realise(*side, tables, scene, media, slots);
                if (!layer) {
                    return std::unexpected(std::move(layer.error()));
                }
                if (*layer) {
                    *into = &scene.layers.emplace_back(std::move(**layer));
                }
            }
            scene.items.emplace_back(std::move(step));
            continue;
        }
        if (const auto* t = item.get<content::Text>()) {
            compositor::CompositorLayer common;
            common_block(common, item);
            common = compositor::CompositorLayer::set_lut(std::move(common), lut_ref(tables, item.lut));
            for (compositor::CompositorLayer& l :
                 text_layers(tables.text, scene.images, item, *t, common, static_cast<float>(frame.width),
                             static_cast<float>(frame.height))) {
                compositor::CompositorLayer plain = l;
                plain.lut.reset();
                if (compositor::needs_offscreen(plain)) {
                    return std::unexpected(unsupported("offscreen layer compositing"));
                }
                scene.items.emplace_back(std::in_place_type<compositor::item::Layer>,
                                         &scene.layers.emplace_back(std::move(l)));
            }
            continue;
        }
        auto layer = realise(item, tables, scene, media, slots);
        if (!layer) {
            return std::unexpected(std::move(layer.error()));
        }
        if (*layer) {
            scene.items.emplace_back(std::in_place_type<compositor::item::Layer>,
                                     &scene.layers.emplace_back(std::move(**layer)));
        }
    }
    return scene;
}

}  // namespace tarvine::render::realize
