#include "tarvine/core/image.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <stdexcept>

namespace tarvine::core {

namespace {
// Byte count of a width x height RGBA buffer, or false on overflow.
bool byte_count(std::uint32_t width, std::uint32_t height, std::size_t& out) {
    std::size_t pixels = 0;
    return !__builtin_mul_overflow(std::size_t{width}, std::size_t{height}, &pixels) &&
           !__builtin_mul_overflow(pixels, std::size_t{4}, &out);
}
}  // namespace

RgbaImage RgbaImage::make(std::uint32_t width, std::uint32_t height) {
    std::size_t bytes = 0;
    if (!byte_count(width, height, bytes)) {
        throw std::length_error("RgbaImage dimensions exceed the address space");
    }
    return RgbaImage{std::vector<std::uint8_t>(bytes, 0), width, height};
}

bool RgbaImage::well_formed() const {
    std::size_t bytes = 0;
    return byte_count(width, height, bytes) && bytes == data.size();
}

bool RgbaImage::draw_centered(const RgbaImage& source, std::int32_t x, std::int32_t y,
                              std::int32_t box_width, std::int32_t box_height) {
    if (box_width <= 0 || box_height <= 0) {
        return false;
    }
    // A destination of the wrong size would be written out of bounds.
    if (!source.well_formed() || !well_formed()) {
        return false;
    }
    constexpr std::int64_t i32_max = std::numeric_limits<std::int32_t>::max();
    const std::int64_t rows = std::min({std::int64_t{box_height}, std::int64_t{source.height}, i32_max});
    const std::int64_t cols = std::min({std::int64_t{box_width}, std::int64_t{source.width}, i32_max});
    if (rows == 0 || cols == 0) {
        return true;
    }
    const std::int64_t dst_x0 = std::int64_t{x} + (box_width - cols) / 2;
    const std::int64_t dst_y0 = std::int64_t{y} + (box_height - rows) / 2;
    const std::int64_t src_x0 = (std::int64_t{source.width} - cols) / 2;
    const std::int64_t src_y0 = (std::int64_t{source.height} - rows) / 2;

    for (std::int64_t r = 0; r < rows; ++r) {
        const std::int64_t dy = dst_y0 + r;
        if (dy < 0 || dy >= std::int64_t{height}) {
            continue;
        }
        for (std::int64_t c = 0; c < cols; ++c) {
            const std::int64_t dx = dst_x0 + c;
            if (dx < 0 || dx >= std::int64_t{width}) {
                continue;
            }
            const auto si = static_cast<std::size_t>(((src_y0 + r) * source.width + src_x0 + c) * 4);
            const auto di = static_cast<std::size_t>((dy * width + dx) * 4);
            const std::uint8_t* s = &source.data[si];
            std::uint8_t* d = &data[di];
            const std::uint32_t a = s[3];
            if (a == 0) {
                continue;
            }
            if (a == 255) {
                std::copy_n(s, 4, d);
                continue;
            }
            const std::uint32_t dd = (255 - a) * d[3];
            const std::uint32_t e = a * 255;
            const std::uint32_t f = dd + e;
            for (int ch = 0; ch < 3; ++ch) {
                d[ch] = static_cast<std::uint8_t>((f / 2 + s[ch] * e + d[ch] * dd) / f);
            }
            d[3] = static_cast<std::uint8_t>((f + 127) / 255);
        }
    }
    return true;
}

}  // namespace tarvine::core
