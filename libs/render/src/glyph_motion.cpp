// Per-glyph motion of the per-character text presets. All f32 except the
// bounce curve, so that the constants land exactly where they are tuned.

#include <algorithm>
#include <cmath>
#include <string_view>

#include "tarvine/render/resolved.hpp"

namespace tarvine::render {
namespace {

constexpr float kPi = 3.14159265F;

float lim(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

float bounce(double v) {
    constexpr double n = 7.5625;
    constexpr double d = 2.75;
    double r = 0;
    if (v < 1.0 / d) {
        r = n * v * v;
    } else if (v < 2.0 / d) {
        v -= 1.5 / d;
        r = n * v * v + 0.75;
    } else if (v < 2.5 / d) {
        v -= 2.25 / d;
        r = n * v * v + 0.9375;
    } else {
        v -= 2.625 / d;
        r = n * v * v + 0.984375;
    }
    return static_cast<float>(r);
}

float fract(float v) { return v - std::trunc(v); }

}  // namespace

GlyphMotion TextAnimation::glyph_motion(float x, std::uint32_t i) const {
    const std::string_view id = preset;
    const float p = lim(progress, 0.05F, 1.0F);
    const float s = std::max(stagger, 0.05F);
    const float w = lim(s > 2.0F ? 1.1F : 0.55F * s, 0.05F, 0.95F);
    const float k = lim(intensity, 0.0F, 2.0F);
    float dx = 0;
    float dy = 0;
    float scale = 1;
    float rot = 0;
    float op = 1;

    if (phase == 0) {
        const float g = lim((p - x * (1.0F - w)) / w, 0.0F, 1.0F);
        const float u = 1.0F - g;
        if (id == "typewriter" || id == "char_typewriter") {
            op = g > 0.0F ? 1.0F : 0.0F;
        } else if (id == "char_pop_in") {
            op = g;
            scale = 0.8F * g + 0.2F;
        } else if (id == "char_fade_in") {
            op = g;
        } else if (id == "char_slide_in") {
            op = g;
            dx = 24.0F * u;
        } else if (id == "char_bounce_in") {
            op = g;
            scale = 0.6F * bounce(g) + 0.4F;
            dy = 18.0F * u;
        }
    } else if (phase == 1) {
        const float t = lim((p - (1.0F - w) * (1.0F - x)) / w, 0.0F, 1.0F);
        if (id == "char_typewriter_out") {
            op = t < 1.0F ? 1.0F : 0.0F;
        } else if (id == "char_fall_away") {
            op = 1.0F - t;
            scale = 1.0F - 0.35F * t;
            dy = 28.0F * t;
        } else if (id == "char_fade_out") {
            op = 1.0F - t;
        }
    } else {
        const float c = fract(p);
        const float f = std::sin((x + c) * 2.0F * kPi);
        if (id == "pop") {
            scale = 1.0F + 0.18F * std::max(std::sin(kPi * x + kPi * c), 0.0F);
        } else if (id == "wave") {
            dy = 8.0F * f;
            rot = 0.12F * f;
        } else if (id == "text_fade") {
            op = (0.5F * std::sin(2.0F * x + kPi * c) + 0.5F) * 0.45F + 0.55F;
        } else if (id == "typewriter") {
            const float d = lim(c / 0.85F, 0.0F, 1.0F);
            const float w2 = lim(0.4F * w / 0.55F, 0.05F, 0.95F);
            const float g = lim((d - x * (1.0F - w2)) / w2, 0.0F, 1.0F);
            op = g > 0.0F ? 1.0F : 0.0F;
        } else if (id == "text_slide") {
            dx = 5.0F * f;
        } else if (id == "char_pulse") {
            scale = 1.0F + 0.12F * std::sin(3.0F * x + 2.0F * kPi * c);
        } else if (id == "text_bounce") {
            const float v = std::abs(f);
            scale = 1.0F + 0.08F * v;
            dy = 6.0F * v;
        } else if (id == "char_jitter") {
            const float h = std::sin(std::floor(12.0F * c) * 78.233F + static_cast<float>(i) * 12.9898F) *
                            43758.547F;
            const float j1 = 2.0F * fract(h) - 1.0F;
            const float j2 = 2.0F * fract(1.37F * h) - 1.0F;
            dx = 2.5F * j1;
            dy = 2.5F * j2;
            rot = 0.05F * j1;
        }
    }
    return GlyphMotion{dx * k, dy * k, (scale - 1.0F) * k + 1.0F, rot * k, (op - 1.0F) * k + 1.0F};
}

std::vector<GlyphMotion> TextAnimation::glyph_motions(std::size_t sprite_count) const {
    std::vector<GlyphMotion> out;
    out.reserve(sprite_count);
    const float n = static_cast<float>(std::max<std::size_t>(sprite_count, 1));
    for (std::size_t i = 0; i < sprite_count; ++i) {
        out.push_back(glyph_motion(static_cast<float>(i) / n, static_cast<std::uint32_t>(i)));
    }
    return out;
}

}  // namespace tarvine::render
