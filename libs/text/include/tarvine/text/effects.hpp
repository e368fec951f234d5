#pragma once

// Decorations of a laid-out text block, painted on the CPU over byte masks:
// background box, drop shadow, outline stroke and underline.

#include <cstdint>
#include <vector>

#include "tarvine/core/image.hpp"
#include "tarvine/text/text_system.hpp"

namespace tarvine::text::effects {

// The transparent border the decorations need around the layout box (0..4096).
[[nodiscard]] std::uint32_t effect_margin(const TextRenderParams& params);

// Straight RGBA of (layout + 2 margin) squared; the layout box at (margin, margin).
// A size past `max_side` on either axis gives 0 x 0.
[[nodiscard]] core::RgbaImage rasterize(const TextLayout& layout, const TextRenderParams& params,
                                        std::uint32_t max_side = 0xFFFFFFFFU);

struct PixelRect {
    std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open, image pixels
    bool operator==(const PixelRect&) const = default;
};

[[nodiscard]] std::vector<PixelRect> underline_rects(const TextLayout& layout, float font_size,
                                                     std::uint32_t margin, std::uint32_t width,
                                                     std::uint32_t height);

}  // namespace tarvine::text::effects
