#pragma once

#include <cstdint>
#include <vector>

namespace tarvine::core {

// Straight-alpha RGBA, 4 bytes a pixel, row-major. Well-formed when
// data.size() == width * height * 4.
struct RgbaImage {
    std::vector<std::uint8_t> data;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    bool operator==(const RgbaImage&) const = default;

    // Zero-filled (transparent black) image. Aborts when the byte count does
    // not fit in memory's size type, like any other failed allocation.
    [[nodiscard]] static RgbaImage make(std::uint32_t width, std::uint32_t height);

    [[nodiscard]] bool well_formed() const;

    // Composites `source` centred, unscaled, in the box at (x, y) of this image:
    // a larger source is cropped around its centre. Returns false and draws
    // nothing when the box is empty or either image is malformed.
    bool draw_centered(const RgbaImage& source, std::int32_t x, std::int32_t y,
                       std::int32_t box_width, std::int32_t box_height);
};

}  // namespace tarvine::core
