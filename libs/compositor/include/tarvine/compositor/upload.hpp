#pragma once

// The CPU side of uploads and passes: checks and preparation that need no
// GPU, so they are tested on their own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <vector>

#include "tarvine/compositor/error.hpp"
#include "tarvine/compositor/layer.hpp"
#include "tarvine/core/image.hpp"

namespace tarvine::compositor {

// Bytes per readback row: width * 4 rounded up to 256.
[[nodiscard]] constexpr std::uint64_t readback_pitch(std::uint32_t width) {
    return ((static_cast<std::uint64_t>(width) + 63) / 64) * 256;
}

struct PreparedRgba {
    std::vector<std::uint8_t> bytes;  // premultiplied RGBA8, 4 * width per row
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Premultiplies a bitmap and, when a side exceeds `limit`, resamples it
// (Lanczos, three lobes) to fit.
[[nodiscard]] std::expected<PreparedRgba, CompositorError> prepare_rgba_upload(
    const core::RgbaImage& image, std::uint64_t byte_count, std::uint32_t limit);

// The size and byte checks of an Rgba layer's bitmap; the byte count on success.
[[nodiscard]] std::expected<std::uint64_t, CompositorError> check_rgba_bitmap(const core::RgbaImage& image);

// One plane to upload: its label, bytes per texel, texel size.
struct PlaneSpec {
    std::string_view label;
    std::uint32_t texel_bytes = 1;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The planes a CPU frame uploads (NV12: y, uv; I420: y, u, v), after the
// format, plane count, stride and size checks.
[[nodiscard]] std::expected<std::vector<PlaneSpec>, CompositorError> check_yuv_planes(
    const decoder::DecodedFrame& frame, std::uint32_t limit);

// A glyph run packed into one square premultiplied RGBA8 atlas, each glyph
// inside a one-pixel transparent border.
struct PackedGlyphAtlas {
    std::uint32_t side = 0;
    std::vector<std::uint8_t> pixels;          // side * side * 4
    std::vector<std::array<float, 4>> uv_rects;  // per bitmap: left, top, right, bottom; zero when empty
};

// Tries sides 1024, 2048, … up to `cap` (the device's largest 2-D texture, at
// most 4096).
[[nodiscard]] std::expected<PackedGlyphAtlas, CompositorError> pack_glyph_atlas(
    std::span<const core::RgbaImage> bitmaps, std::uint32_t cap);

// True when an effect would leave the image unchanged.
[[nodiscard]] bool effect_is_noop(std::string_view id, std::span<const float> numbers);

// True when a layer cannot be drawn straight onto the canvas: it has
// motion-blur samples, a LUT, a blend mode, an active style or an effect.
[[nodiscard]] bool needs_offscreen(const CompositorLayer& layer);

}  // namespace tarvine::compositor
