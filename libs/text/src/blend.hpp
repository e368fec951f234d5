#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tarvine::text::detail {

struct Rgb {
    std::uint8_t r, g, b;
};

inline Rgb rgb_of(std::uint32_t rgba) {
    return {static_cast<std::uint8_t>(rgba & 0xFFU), static_cast<std::uint8_t>((rgba >> 8U) & 0xFFU),
            static_cast<std::uint8_t>((rgba >> 16U) & 0xFFU)};
}

inline std::uint8_t alpha_of(std::uint32_t rgba) { return static_cast<std::uint8_t>(rgba >> 24U); }

inline std::uint8_t unit_to_byte(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::round(v * 255.0), 0.0, 255.0));
}

// Source over in straight alpha; a = 255 writes the colour outright.
inline void blend_pixel(std::uint8_t* px, Rgb c, std::uint8_t a) {
    if (a == 255) {
        px[0] = c.r;
        px[1] = c.g;
        px[2] = c.b;
        px[3] = 255;
        return;
    }
    if (a == 0) {
        return;
    }
    const double s = a / 255.0;
    const double d = px[3] / 255.0;
    const double out = s + d * (1.0 - s);
    const std::uint8_t src[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i) {
        px[i] = unit_to_byte((src[i] / 255.0 * s + px[i] / 255.0 * d * (1.0 - s)) / out);
    }
    px[3] = unit_to_byte(out);
}

}  // namespace tarvine::text::detail
