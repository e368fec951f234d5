#pragma once

#include <cstdint>

namespace tarvine::models {

// The plain value types that parameters animate. All arithmetic on them is
// 32-bit float; colours are packed 8-bit channels.

struct Vec2 {
    float x = 0.0F;
    float y = 0.0F;
    bool operator==(const Vec2&) const = default;
};

// A non-uniform scale; the project file writes it as one number when x == y.
struct Scale2 {
    float x = 1.0F;
    float y = 1.0F;
    bool operator==(const Scale2&) const = default;

    static constexpr Scale2 uniform(float s) { return {s, s}; }
};

struct Rgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;
    bool operator==(const Rgba&) const = default;

    // Per channel (b - a) * e + a in f32, rounded half away from zero and
    // clamped to 0..=255, so e outside 0..1 saturates instead of wrapping.
    [[nodiscard]] static Rgba lerp(Rgba a, Rgba b, float e) noexcept;
};

// Kept part of a picture as fractions of the frame.
struct CropRect {
    float x = 0.0F;
    float y = 0.0F;
    float w = 1.0F;
    float h = 1.0F;
    bool operator==(const CropRect&) const = default;
};

}  // namespace tarvine::models
