#pragma once

// Text items into compositor layers: one finished raster, or a glyph run
// moved per character with an underlay for what spans the whole block.

#include <cstdint>
#include <deque>
#include <expected>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tarvine/compositor/layer.hpp"
#include "tarvine/engine/render_types.hpp"
#include "tarvine/render/resolved.hpp"
#include "tarvine/text/text_system.hpp"

namespace tarvine::render::realize {

// The renderer's text system and the texts already warned about as too
// large for the device's textures.
struct TextContext {
    text::TextSystem system;
    std::unordered_set<std::uint64_t> warned;
    // Per-character sprites with their stroke and shadow, by atlas key, so an
    // animated title is rasterised once and only its instances move; emptied
    // whole at 64 entries like the text system's caches.
    std::unordered_map<std::uint64_t, text::AnimatedTextRaster> animated;
};

// Pixels the layers of a scene point at; deques keep their addresses.
struct SceneImages {
    std::deque<core::RgbaImage> rasters;
    std::deque<std::vector<core::RgbaImage>> glyph_runs;
};

// 64-bit SipHash-1-3 with a zero key over the text and every field of its
// request: equal text and style give equal atlas keys.
[[nodiscard]] std::uint64_t atlas_key(const std::string& text, const text::TextRenderParams& params);

// The placement of a text block of raster size (bw, bh): scaled by the item's
// pair, centred by the anchor, shifted by the alignment on the canvas axes.
[[nodiscard]] compositor::LayerPlacement place_text_block(const ResolvedItem& item, const text::TextRenderParams& p,
                                                          float bw, float bh, float canvas_w, float canvas_h);

// The layers of a text item in a scene, bottom first: none when it has no ink.
// `common` holds the item's mask, key, grade, styles, effects and blend mode.
[[nodiscard]] std::vector<compositor::CompositorLayer> text_layers(TextContext& ctx, SceneImages& images,
                                                                   const ResolvedItem& item,
                                                                   const content::Text& text,
                                                                   const compositor::CompositorLayer& common,
                                                                   float canvas_w, float canvas_h);

// A text inside a transition: always one raster; "empty text layer" when it has no ink.
[[nodiscard]] std::expected<compositor::CompositorLayer, engine::RenderError> text_side_layer(
    TextContext& ctx, SceneImages& images, const ResolvedItem& item, const content::Text& text,
    const compositor::CompositorLayer& common, float canvas_w, float canvas_h);

}  // namespace tarvine::render::realize
