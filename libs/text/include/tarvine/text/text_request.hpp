#pragma once

// The request through which the renderer asks the text system for a laid-out
// or rasterised text block, and its conversion from a text clip's style.

#include <cstdint>
#include <optional>
#include <string>

#include "tarvine/models/generator.hpp"

namespace tarvine::text {

using TextAlignH = models::TextAlignH;
using TextAlignV = models::TextAlignV;

struct TextShadowParams {
    std::uint32_t rgba = 0;
    float blur = 0.0F;      // fraction (0..1) of the font size
    float distance = 0.0F;  // px, applied on x and y after division by sqrt 2
    bool operator==(const TextShadowParams&) const = default;
};

struct TextStrokeParams {
    std::uint32_t rgba = 0;
    float width = 0.0F;  // px
    bool operator==(const TextStrokeParams&) const = default;
};

struct TextBackgroundParams {
    std::uint32_t rgba = 0;
    float radius = 0.0F;  // corner roundness, fraction 0..1
    bool operator==(const TextBackgroundParams&) const = default;
};

// Sizes are output pixels; colours are packed RGBA8 with red in the lowest
// byte.
struct TextRenderParams {
    std::string family;  // empty: the font database's generic sans-serif family
    std::optional<float> wrap_width;  // absent: no wrapping
    std::optional<TextShadowParams> shadow;
    std::optional<TextStrokeParams> stroke;
    std::optional<TextBackgroundParams> background;
    float font_size = 0.0F;
    float line_height = 0.0F;  // baseline to baseline
    std::uint32_t fill = 0xFFFFFFFFU;
    float letter_spacing = 0.0F;  // px added to every advance
    bool bold = false;
    bool italic = false;
    bool underline = false;
    TextAlignH align_h = TextAlignH::Center;
    TextAlignV align_v = TextAlignV::Middle;  // not used by layout; places the result
    bool operator==(const TextRenderParams&) const = default;
};

// The text to draw and how.
struct TextRequest {
    std::string text;  // after the style's case transform
    TextRenderParams params;
    bool operator==(const TextRequest&) const = default;
};

[[nodiscard]] constexpr std::uint32_t pack_rgba(models::Rgba c) {
    return static_cast<std::uint32_t>(c.r) | (static_cast<std::uint32_t>(c.g) << 8U) |
           (static_cast<std::uint32_t>(c.b) << 16U) | (static_cast<std::uint32_t>(c.a) << 24U);
}

// A text clip's request at a clip-local tick on a canvas: sizes authored for a
// 1080-high canvas are scaled by height / 1080, font size, line height and
// letter spacing to whole quarter pixels. None when the cased text is blank.
[[nodiscard]] std::optional<TextRequest> text_request(const models::generator::Text& text,
                                                      double local_tick,
                                                      std::uint32_t canvas_width,
                                                      std::uint32_t canvas_height);

}  // namespace tarvine::text
