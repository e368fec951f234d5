// Whole-clip animation presets and the per-character text animation of text
// clips: both timed by the same entrance/exit length rule.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

#include "tarvine/models/catalog.hpp"
#include "tarvine/models/clip.hpp"
#include "tarvine/models/clip_timing.hpp"
#include "tarvine/render/resolve.hpp"

namespace tarvine::render::resolve {
namespace {

struct Contribution {
    double dy = 0.0;
    double g = 1.0;
    double r = 0.0;
    double o = 1.0;
};

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double ease_out(double t) { return clamp01((2.0 - t) * t); }
double ease_in(double t) { return clamp01(t * t); }

double bounce(double p) {
    constexpr double n = 7.5625;
    constexpr double d = 2.75;
    if (p < 1.0 / d) {
        return n * p * p;
    }
    if (p < 2.0 / d) {
        p -= 1.5 / d;
        return n * p * p + 0.75;
    }
    if (p < 2.5 / d) {
        p -= 2.25 / d;
        return n * p * p + 0.9375;
    }
    p -= 2.625 / d;
    return n * p * p + 0.984375;
}

bool is_text_preset(const models::AnimationRef& a) {
    const models::AnimationPreset* row = models::animation_preset(a.id);
    return row != nullptr && row->text_only;
}

struct Timing {
    std::int64_t duration;  // at least 1
    std::int64_t base;
};

Timing timing(const models::Clip& clip, core::Rational rate) {
    const std::int64_t d = std::max<std::int64_t>(clip.timeline.duration.value, 1);
    return {d, models::half_period_frames(d, rate.num, rate.den)};
}

// Frames an entrance or exit of speed v lasts.
std::int64_t frames_for(const Timing& t, float speed) {
    const double v = std::max(static_cast<double>(speed), 0.25);
    const auto n = static_cast<std::int64_t>(std::round(static_cast<double>(t.base) / v));
    return std::min(t.duration, std::max<std::int64_t>(n, 1));
}

// The loop length of a combo preset in frames.
double combo_period(core::Rational rate, float speed) {
    const double fps =
        rate.den == 0 ? 1.0 : std::max(std::round(static_cast<double>(rate.num) / rate.den), 1.0);
    return std::max(std::round(fps / std::max(static_cast<double>(speed), 0.25)), 1.0);
}

double wrap(double lf, double period) {
    double m = std::fmod(lf, period);
    if (m < 0.0) {
        m += period;
    }
    return m;
}

Contribution in_preset(std::string_view id, double p) {
    Contribution c;
    if (id == "fade_in") {
        c.o = p;
    } else if (id == "slide_up") {
        c.dy = (1.0 - p) * 0.18;
        c.o = p;
    } else if (id == "zoom_in") {
        c.g = 0.25 + 0.75 * p;
        c.o = p;
    } else if (id == "spin_in") {
        c.r = -360.0 * (1.0 - p);
        c.g = 0.5 + 0.5 * p;
        c.o = p;
    } else if (id == "bounce") {
        c.g = bounce(p);
        c.dy = (1.0 - p) * 0.18 * 0.35;
        c.o = p;
    }
    return c;
}

Contribution out_preset(std::string_view id, double q) {
    Contribution c;
    if (id == "fade_out") {
        c.o = 1.0 - q;
    } else if (id == "slide_down") {
        c.dy = 0.18 * q;
        c.o = 1.0 - q;
    } else if (id == "drop") {
        c.dy = 0.18 * q * 1.4;
        c.g = 1.0 - 0.35 * q;
        c.o = 1.0 - q;
    } else if (id == "zoom_out") {
        c.g = 1.0 - 0.75 * q;
        c.o = 1.0 - q;
    } else if (id == "spin_out") {
        c.g = 1.0 - 0.5 * q;
        c.r = 360.0 * q;
        c.o = 1.0 - q;
    }
    return c;
}

Contribution combo_preset(std::string_view id, double b) {
    Contribution c;
    const double s = std::sin(2.0 * std::numbers::pi * b);
    if (id == "rock") {
        c.r = 6.0 * s;
    } else if (id == "pulse") {
        c.g = 1.0 + 0.08 * s;
    } else if (id == "breathe") {
        c.g = 1.0 + 0.05 * s;
        c.o = 0.85 + 0.075 * (std::sin(std::numbers::pi * b) + 1.0);
    } else if (id == "swing") {
        c.r = 12.0 * std::sin(std::numbers::pi * b);
    } else if (id == "flicker") {
        const double e = 8.0 * b;
        c.o = e - std::floor(e) < 0.5 ? 1.0 : 0.35;
    }
    return c;
}

void apply(engine::TransformSample& t, Contribution raw, float intensity) {
    const double k = std::clamp(static_cast<double>(intensity), 0.0, 2.0);
    const double g = (raw.g - 1.0) * k + 1.0;
    const double o = (raw.o - 1.0) * k + 1.0;
    t.rotation = static_cast<float>(t.rotation + raw.r * k);
    t.position[1] = static_cast<float>(t.position[1] + raw.dy * k);
    t.scale[0] = static_cast<float>(t.scale[0] * g);
    t.scale[1] = static_cast<float>(t.scale[1] * g);
    t.opacity = static_cast<float>(std::clamp(t.opacity * o, 0.0, 1.0));
}

}  // namespace

void apply_animation_presets(engine::TransformSample& transform, const models::Clip& clip,
                             std::int64_t lt, double lf, core::Rational rate) {
    const Timing tm = timing(clip, rate);
    if (const auto& combo = clip.animation_combo) {
        if (!is_text_preset(*combo)) {
            const double period = combo_period(rate, combo->speed);
            const double b = wrap(lf, period) / period;
            apply(transform, combo_preset(combo->id, b - std::floor(b)), combo->intensity);
        }
        return;
    }
    if (const auto& in = clip.animation_in; in && !is_text_preset(*in)) {
        const std::int64_t n = frames_for(tm, in->speed);
        if (lt < n) {
            const double p = ease_out(clamp01(lf / static_cast<double>(n)));
            apply(transform, in_preset(in->id, p), in->intensity);
        }
    }
    if (const auto& out = clip.animation_out; out && !is_text_preset(*out)) {
        const std::int64_t n = frames_for(tm, out->speed);
        if (lt >= tm.duration - n) {
            const double q = ease_in(clamp01((lf - static_cast<double>(tm.duration - n)) /
                                             static_cast<double>(std::max<std::int64_t>(n - 1, 1))));
            apply(transform, out_preset(out->id, q), out->intensity);
        }
    }
}

std::optional<TextAnimation> text_animation(const models::Clip& clip, std::int64_t lt, double lf,
                                            core::Rational rate) {
    const Timing tm = timing(clip, rate);
    if (const auto& combo = clip.animation_combo) {
        if (!is_text_preset(*combo)) {
            return std::nullopt;
        }
        const double period = combo_period(rate, combo->speed);
        return TextAnimation{combo->id, static_cast<float>(clamp01(wrap(lf, period) / period)),
                             combo->intensity, combo->stagger, 2};
    }
    if (const auto& in = clip.animation_in; in && is_text_preset(*in)) {
        const std::int64_t n = frames_for(tm, in->speed);
        if (lt < n) {
            return TextAnimation{in->id,
                                 static_cast<float>(ease_out(clamp01(lf / static_cast<double>(n)))),
                                 in->intensity, in->stagger, 0};
        }
    }
    if (const auto& out = clip.animation_out; out && is_text_preset(*out)) {
        const std::int64_t n = frames_for(tm, out->speed);
        if (lt >= tm.duration - n) {
            const double q = ease_in(clamp01((lf - static_cast<double>(tm.duration - n)) /
                                             static_cast<double>(std::max<std::int64_t>(n - 1, 1))));
            return TextAnimation{out->id, static_cast<float>(q), out->intensity, out->stagger, 1};
        }
    }
    return std::nullopt;
}

}  // namespace tarvine::render::resolve
