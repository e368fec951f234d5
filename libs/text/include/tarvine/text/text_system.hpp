#pragma once

// The renderer's handle on fonts and text: the fonts installed on the machine
// (through fontconfig), shaping and line layout, and the two result caches.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvine/core/image.hpp"
#include "tarvine/text/text_request.hpp"

namespace tarvine::text {

// One character cluster: a base letter with its marks, or a ligature.
struct GlyphSprite {
    std::vector<std::uint8_t> pixels;  // straight RGBA8, width * height * 4
    std::uint32_t width = 0;           // both 0 for a cluster without ink (a space)
    std::uint32_t height = 0;
    std::uint32_t text_start = 0;  // byte range of the cluster in the whole text
    std::uint32_t text_end = 0;
    std::uint32_t line = 0;  // visual line, counting wrapped lines
    float x = 0.0F;          // top-left relative to the layout box
    float y = 0.0F;
    float baseline = 0.0F;  // the line's baseline relative to the top of the layout box
    bool operator==(const GlyphSprite&) const = default;
};

struct TextLayout {
    std::vector<GlyphSprite> sprites;  // by line, then by text offset
    std::uint32_t width = 0;           // union of all glyph images
    std::uint32_t height = 0;
    bool operator==(const TextLayout&) const = default;
};

struct AnimatedTextRaster {
    std::vector<GlyphSprite> sprites;  // each with its own stroke and shadow painted in
    std::optional<core::RgbaImage> underlay;
    float underlay_x = 0.0F;  // top-left of the underlay relative to the layout box
    float underlay_y = 0.0F;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct TextCacheStats {
    std::uint64_t layout_hits = 0;
    std::uint64_t layout_misses = 0;
    std::uint64_t raster_hits = 0;
    std::uint64_t raster_misses = 0;
    std::size_t layout_entries = 0;
    std::size_t raster_entries = 0;
};

// Fonts are loaded once, when the system is made; a font installed later is
// seen only by systems made afterwards. One thread at a time.
class TextSystem {
public:
    TextSystem();
    ~TextSystem();
    TextSystem(const TextSystem&) = delete;
    TextSystem& operator=(const TextSystem&) = delete;
    TextSystem(TextSystem&&) noexcept;
    TextSystem& operator=(TextSystem&&) noexcept;

    [[nodiscard]] TextCacheStats cache_stats() const;

    // The largest raster side the consumer can take (the GPU's largest 2-D
    // texture); a finished block larger than this on either axis comes back
    // 0 x 0 instead of allocating masks nobody can upload.
    void set_max_raster_side(std::uint32_t side);
    [[nodiscard]] std::uint32_t max_raster_side() const;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// Shapes, lays out and paints the clusters in the fill colour.
[[nodiscard]] TextLayout layout(TextSystem& system, std::string_view text, const TextRenderParams& params);

// The finished block with every decoration; the layout box's top-left lies at
// (margin, margin). Text without ink gives 0 x 0.
[[nodiscard]] core::RgbaImage render_text_layer(TextSystem& system, std::string_view text,
                                                const TextRenderParams& params);

// Per-character sprites for an animated title, and beneath them an underlay
// holding what spans the whole block: the background box and the underline.
[[nodiscard]] AnimatedTextRaster layout_with_effects(const TextLayout& layout, const TextRenderParams& params);

// The first family name of every installed face, sorted bytewise, each once.
[[nodiscard]] std::vector<std::string> catalog_fonts();

}  // namespace tarvine::text
