#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "tarvine/core/image.hpp"
#include "tarvine/engine/render_types.hpp"

namespace tarvine::render::export_ {

// Largest picture decode_png_rgba accepts: each side 1..2048, at most 2048 x 2048 pixels.
inline constexpr std::uint32_t kPngMaxSide = 2048;
inline constexpr std::uint64_t kPngMaxPixels = 2048ULL * 2048ULL;

// PNG bytes (the frames and sheets the assistant attaches) to straight RGBA.
// Palette, low bit depths and transparency chunks are expanded and 16-bit
// samples keep their high byte. Refuses anything outside the bound before the
// pixel buffer exists.
[[nodiscard]] std::expected<core::RgbaImage, engine::RenderError> decode_png_rgba(
    std::span<const std::uint8_t> bytes);

// An 8-bit RGBA PNG of the image.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, engine::RenderError> encode_png_rgba(
    const core::RgbaImage& image);

}  // namespace tarvine::render::export_
