#include "text_realize.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "log.hpp"
#include "realize.hpp"
#include "tarvine/text/effects.hpp"

namespace tarvine::render::realize {
namespace {

std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

class SipHash13 {
public:
    void write(const void* data, std::size_t n) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            tail_ |= std::uint64_t{p[i]} << (8 * (len_ % 8));
            ++len_;
            if (len_ % 8 == 0) {
                block(tail_);
                tail_ = 0;
            }
        }
    }
    template <class T>
    void put(const T& v) {
        write(&v, sizeof v);
    }
    void put_str(const std::string& s) {
        put(static_cast<std::uint64_t>(s.size()));
        write(s.data(), s.size());
    }
    std::uint64_t finish() {
        block(tail_ | (std::uint64_t{len_ & 0xFFU} << 56U));
        v2_ ^= 0xFF;
        for (int i = 0; i < 3; ++i) {
            round();
        }
        return v0_ ^ v1_ ^ v2_ ^ v3_;
    }

private:
    void round() {
        v0_ += v1_;
        v1_ = rotl(v1_, 13);
        v1_ ^= v0_;
        v0_ = rotl(v0_, 32);
        v2_ += v3_;
        v3_ = rotl(v3_, 16);
        v3_ ^= v2_;
        v0_ += v3_;
        v3_ = rotl(v3_, 21);
        v3_ ^= v0_;
        v2_ += v1_;
        v1_ = rotl(v1_, 17);
        v1_ ^= v2_;
        v2_ = rotl(v2_, 32);
    }
    void block(std::uint64_t m) {
        v3_ ^= m;
        round();
        v0_ ^= m;
    }
    // The zero key.
    std::uint64_t v0_ = 0x736f6d6570736575ULL;
    std::uint64_t v1_ = 0x646f72616e646f6dULL;
    std::uint64_t v2_ = 0x6c7967656e657261ULL;
    std::uint64_t v3_ = 0x7465646279746573ULL;
    std::uint64_t tail_ = 0;
    std::uint64_t len_ = 0;
};

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

core::RgbaImage image_of(text::GlyphSprite s) {
    return core::RgbaImage{std::move(s.pixels), s.width, s.height};
}

}  // namespace

std::uint64_t atlas_key(const std::string& text, const text::TextRenderParams& p) {
    SipHash13 h;
    h.put_str(text);
    h.put_str(p.family);
    h.put(static_cast<std::uint8_t>(p.wrap_width.has_value()));
    h.put(p.wrap_width ? bits(*p.wrap_width) : 0U);
    h.put(static_cast<std::uint8_t>(p.shadow.has_value()));
    if (p.shadow) {
        h.put(p.shadow->rgba);
        h.put(bits(p.shadow->blur));
        h.put(bits(p.shadow->distance));
    }
    h.put(static_cast<std::uint8_t>(p.stroke.has_value()));
    if (p.stroke) {
        h.put(p.stroke->rgba);
        h.put(bits(p.stroke->width));
    }
    h.put(static_cast<std::uint8_t>(p.background.has_value()));
    if (p.background) {
        h.put(p.background->rgba);
        h.put(bits(p.background->radius));
    }
    h.put(bits(p.font_size));
    h.put(bits(p.line_height));
    h.put(p.fill);
    h.put(bits(p.letter_spacing));
    h.put(static_cast<std::uint8_t>(p.bold));
    h.put(static_cast<std::uint8_t>(p.italic));
    h.put(static_cast<std::uint8_t>(p.underline));
    h.put(static_cast<std::uint8_t>(p.align_h));
    h.put(static_cast<std::uint8_t>(p.align_v));
    return h.finish();
}

compositor::LayerPlacement place_text_block(const ResolvedItem& item, const text::TextRenderParams& p, float bw,
                                            float bh, float canvas_w, float canvas_h) {
    const float gx = item.raster_sized ? item.size[0] : 1.0F;
    const float gy = item.raster_sized ? item.size[1] : 1.0F;
    const float sw = bw * gx;
    const float sh = bh * gy;
    compositor::LayerPlacement out =
        place(item, sw, sh, item.rotation, item.opacity, item.position[0], item.position[1]);
    switch (p.align_h) {
        case text::TextAlignH::Left: out.center_x += (sw - canvas_w) / 2.0F; break;
        case text::TextAlignH::Center: break;
        case text::TextAlignH::Right: out.center_x += (canvas_w - sw) / 2.0F; break;
    }
    switch (p.align_v) {
        case text::TextAlignV::Top: out.center_y += (sh - canvas_h) / 2.0F; break;
        case text::TextAlignV::Middle: break;
        case text::TextAlignV::Bottom: out.center_y += (canvas_h - sh) / 2.0F; break;
    }
    return out;
}

namespace {

// The finished raster, or 0 x 0; a block too large for the device's textures
// is reported once per text.
core::RgbaImage finished_raster(TextContext& ctx, const content::Text& text) {
    core::RgbaImage img = text::render_text_layer(ctx.system, text.text, text.params);
    if (img.width == 0 || img.height == 0) {
        const text::TextLayout l = text::layout(ctx.system, text.text, text.params);
        if (l.width != 0 && l.height != 0) {
            const std::uint64_t m = text::effects::effect_margin(text.params);
            const std::uint64_t key = atlas_key(text.text, text.params);
            if (ctx.warned.insert(key).second) {
                log::realize().warn("text raster {}x{} exceeds the {} px texture limit", l.width + 2 * m,
                                    l.height + 2 * m, ctx.system.max_raster_side());
            }
        }
    }
    return img;
}

compositor::CompositorLayer raster_layer(SceneImages& images, core::RgbaImage img, const ResolvedItem& item,
                                         const text::TextRenderParams& params,
                                         const compositor::CompositorLayer& common, float cw, float ch) {
    compositor::CompositorLayer layer = common;
    images.rasters.push_back(std::move(img));
    const core::RgbaImage& stored = images.rasters.back();
    layer.source = compositor::source::Rgba{&stored};
    layer.uv_rect = item.uv_rect;
    layer.placement = place_text_block(item, params, static_cast<float>(stored.width),
                                       static_cast<float>(stored.height), cw, ch);
    return layer;
}

}  // namespace

std::vector<compositor::CompositorLayer> text_layers(TextContext& ctx, SceneImages& images, const ResolvedItem& item,
                                                     const content::Text& text,
                                                     const compositor::CompositorLayer& common, float cw, float ch) {
    std::vector<compositor::CompositorLayer> out;
    const text::TextRenderParams& params = text.params;
    if (!text.animation) {
        core::RgbaImage img = finished_raster(ctx, text);
        if (img.width != 0 && img.height != 0) {
            out.push_back(raster_layer(images, std::move(img), item, params, common, cw, ch));
        }
        return out;
    }

    const std::uint64_t key = atlas_key(text.text, params);
    auto cached = ctx.animated.find(key);
    if (cached == ctx.animated.end()) {
        if (ctx.animated.size() >= 64) {
            ctx.animated.clear();
        }
        const text::TextLayout layout = text::layout(ctx.system, text.text, params);
        cached = ctx.animated.emplace(key, text::layout_with_effects(layout, params)).first;
    }
    if (cached->second.width == 0 || cached->second.height == 0) {
        return out;
    }
    text::AnimatedTextRaster run = cached->second;
    const std::vector<GlyphMotion> motions = text.animation->glyph_motions(run.sprites.size());
    const float gx = item.raster_sized ? item.size[0] : 1.0F;
    const float gy = item.raster_sized ? item.size[1] : 1.0F;
    const auto bw = static_cast<float>(run.width);
    const auto bh = static_cast<float>(run.height);
    const compositor::LayerPlacement block = place_text_block(item, params, bw, bh, cw, ch);
    const float ox = block.center_x - block.width / 2.0F;
    const float oy = block.center_y - block.height / 2.0F;

    if (run.underlay) {
        // Box and underline beneath the glyphs, with the item's own look but
        // not its layer styles.
        compositor::CompositorLayer under = common;
        under.shadow = {};
        under.glow = {};
        under.outline = {};
        under.background = {};
        images.rasters.push_back(std::move(*run.underlay));
        const core::RgbaImage& img = images.rasters.back();
        under.source = compositor::source::Rgba{&img};
        const float uw = static_cast<float>(img.width) * gx;
        const float uh = static_cast<float>(img.height) * gy;
        under.placement = {ox + run.underlay_x * gx + uw / 2.0F, oy + run.underlay_y * gy + uh / 2.0F, uw, uh,
                           item.rotation, item.opacity};
        out.push_back(std::move(under));
    }

    std::vector<compositor::GlyphInstance> instances;
    std::vector<core::RgbaImage> bitmaps;
    bitmaps.reserve(run.sprites.size());
    for (std::size_t i = 0; i < run.sprites.size(); ++i) {
        text::GlyphSprite& s = run.sprites[i];
        if (s.width != 0 && s.height != 0 && i < motions.size()) {
            const GlyphMotion& m = motions[i];
            const float w = static_cast<float>(s.width) * gx;
            const float h = static_cast<float>(s.height) * gy;
            const float ncx = ox + s.x * gx + w / 2.0F;
            const float ncy = oy + s.y * gy + h / 2.0F;
            const float pivot_y = oy + s.baseline * gy;
            const float opacity = std::clamp(item.opacity * m.opacity, 0.0F, 1.0F);
            // A glyph faded out or shrunk to nothing draws nothing; the run may
            // then be empty on the first or last frame of an animation.
            if (opacity > 0.0F && m.scale * w > 0.0F && m.scale * h > 0.0F) {
                instances.push_back({ncx + m.offset_x * gx, pivot_y + m.scale * (ncy - pivot_y) + m.offset_y * gy,
                                     m.scale * w, m.scale * h, static_cast<std::uint32_t>(i),
                                     item.rotation + m.rotation, opacity});
            }
        }
        bitmaps.push_back(image_of(std::move(s)));
    }
    if (instances.empty()) {
        return out;
    }
    compositor::CompositorLayer glyphs = common;
    images.glyph_runs.push_back(std::move(bitmaps));
    glyphs.source = compositor::source::Glyphs{images.glyph_runs.back(), std::move(instances), key};
    glyphs.uv_rect = {0.0F, 0.0F, 1.0F, 1.0F};
    glyphs.placement = block;
    // Every instance already carries the item's opacity.
    glyphs.placement.opacity = 1.0F;
    out.push_back(std::move(glyphs));
    return out;
}

std::expected<compositor::CompositorLayer, engine::RenderError> text_side_layer(
    TextContext& ctx, SceneImages& images, const ResolvedItem& item, const content::Text& text,
    const compositor::CompositorLayer& common, float cw, float ch) {
    core::RgbaImage img = finished_raster(ctx, text);
    if (img.width == 0 || img.height == 0) {
        return std::unexpected(engine::RenderError{engine::RenderError::Unsupported{"empty text layer"}});
    }
    return raster_layer(images, std::move(img), item, text.params, common, cw, ch);
}

}  // namespace tarvine::render::realize
