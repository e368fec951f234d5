#pragma once

// Size changes of a resolved frame (preview downscale, export fit) and the
// pixel helpers of the frame entry points. Pure functions.

#include <cstdint>
#include <optional>
#include <span>

#include "tarvine/render/resolved.hpp"

namespace tarvine::render {

// The preview factor for a W x H canvas in a max_w x max_h box: below 1 when
// the frame must shrink; none when it renders at canvas size (a zero side is
// no limit, and frames never grow).
[[nodiscard]] std::optional<float> preview_factor(std::uint32_t width, std::uint32_t height, std::uint32_t max_width,
                                                  std::uint32_t max_height);

// Multiplies every pixel quantity of the frame by x (a positive, finite
// factor; anything else changes nothing).
void scale_frame(ResolvedFrame& frame, float x);

// Scales the frame to fit exactly width x height, centred between equal bars.
void fit_frame_to(ResolvedFrame& frame, std::uint32_t width, std::uint32_t height);

// Premultiplied to straight alpha, in place; pixels of alpha 0 or 255 stay.
void unpremultiply_rgba(std::span<std::uint8_t> pixels);

}  // namespace tarvine::render
