#pragma once

// Our own text engine over fontconfig, FreeType, HarfBuzz and ICU: face
// matching with fallback, bidi runs, shaping, line breaking and glyph images.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tarvine/text/text_request.hpp"

namespace tarvine::text::detail {

struct Face;

struct GlyphKey {
    std::uint32_t face = 0;
    std::uint32_t glyph = 0;
    std::uint32_t size_bits = 0;
    std::uint32_t subpixel = 0;  // quarter pixels of x, 0..3
    bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
    std::size_t operator()(const GlyphKey& k) const noexcept;
};

enum class GlyphKind : std::uint8_t { Coverage, Color };

struct GlyphImage {
    std::int32_t left = 0;  // placement: left of the pen, top above the baseline
    std::int32_t top = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    GlyphKind kind = GlyphKind::Coverage;
    std::vector<std::uint8_t> data;  // 1 byte a pixel (coverage) or straight RGBA
};

struct PlacedGlyph {
    std::int32_t x = 0;  // integer pen pixel on the canvas of the buffer
    std::int32_t y = 0;
    GlyphKey key;
    float pen_x = 0.0F;
    std::uint32_t text_start = 0;  // bytes in the whole text
    std::uint32_t text_end = 0;
};

struct VisualLine {
    float width = 0.0F;
    float top = 0.0F;
    float baseline = 0.0F;
    std::vector<PlacedGlyph> glyphs;
};

struct BufferRequest {
    std::string_view text;
    std::string family;
    float font_size = 1.0F;
    float line_height = 1.0F;
    float letter_spacing = 0.0F;  // px added to each cluster's advance
    bool bold = false;
    bool italic = false;
    TextAlignH align = TextAlignH::Left;
    std::optional<float> width;
};

// Byte ranges [start, end) of the paragraphs of a text, split at \n, \r\n and \r.
std::vector<std::pair<std::uint32_t, std::uint32_t>> split_paragraphs(std::string_view text);

class FontEngine {
public:
    FontEngine();
    ~FontEngine();
    FontEngine(const FontEngine&) = delete;
    FontEngine& operator=(const FontEngine&) = delete;

    std::vector<VisualLine> lay_out(const BufferRequest& request);
    const GlyphImage* glyph_image(const GlyphKey& key);

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace tarvine::text::detail
