#pragma once

// Where a clip row's picture is drawn on the canvas, and which rows have a
// picture at all. Pure, for the canvas handlers and the anchor
// compensation.

#include <cstdint>
#include <string_view>

#include "timeline/clip_row.hpp"

namespace tarvine::desktop::timeline_ui {

struct ClipPlacement {
    float centre_x = 0.0F;  // canvas pixels
    float centre_y = 0.0F;
    float width = 0.0F;
    float height = 0.0F;
    float rotation = 0.0F;  // radians
    float opacity = 0.0F;   // 0..1
    bool operator==(const ClipPlacement&) const = default;
};

// The row's content size (media fitted inside the canvas; a generated
// clip's measured size unless it is cropped, else the canvas), scaled,
// turned about the anchor and moved to the position; a text clip is also
// moved by its alignment against the canvas edges.
[[nodiscard]] ClipPlacement place_clip_on_canvas(const ClipRow& row, std::uint32_t canvas_width,
                                                 std::uint32_t canvas_height) noexcept;

// Media, and the generated kinds that draw a picture ("text", "rect",
// "solid", "ellipse", "sticker"); effect, filter and adjustment layers and
// an empty kind without media do not.
[[nodiscard]] bool clip_is_visual(std::string_view kind, std::string_view media_id) noexcept;

// Degrees to radians, as the canvas rules compute it.
inline constexpr float kDegreesToRadians = 0.017453292F;

}  // namespace tarvine::desktop::timeline_ui
