#include "ruler/ruler.hpp"

#include <cmath>

namespace tarvine::desktop::ruler {

namespace {

constexpr double kMajorSpacing = 90.0;
constexpr double kMinorSpacing = 13.0;
constexpr double kMarginPixels = 60.0;
// Frame numbers are kept well inside 64 bits so that k × step never wraps.
constexpr double kFrameLimit = 4.0e15;

bool usable(float v) { return std::isfinite(v) && v > 0.0F; }

std::int64_t to_frames(double v) {
    if (!(v > -kFrameLimit)) return static_cast<std::int64_t>(-kFrameLimit);
    if (!(v < kFrameLimit)) return static_cast<std::int64_t>(kFrameLimit);
    return static_cast<std::int64_t>(v);
}

// Writes v (0 <= v) in decimal, at least `width` digits.
void put_number(std::string& out, std::int64_t v, int width) {
    char buf[24];
    int n = 0;
    do {
        buf[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    while (n < width) buf[n++] = '0';
    while (n > 0) out.push_back(buf[--n]);
}

}  // namespace

RulerSteps ruler_steps(float pixels_per_frame, std::int32_t rate_num, std::int32_t rate_den) {
    if (rate_num < 1 || rate_den < 1 || !usable(pixels_per_frame)) return {};
    const double ppf = pixels_per_frame;
    const std::int64_t fps = (static_cast<std::int64_t>(rate_num) + rate_den - 1) / rate_den;
    const auto wide = [&](std::int64_t frames, double spacing) {
        return static_cast<double>(frames) * ppf >= spacing;
    };

    std::int64_t major = 0;
    for (const std::int64_t s : {1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30}) {
        if (s < fps && fps % s == 0 && wide(s, kMajorSpacing)) {
            major = s;
            break;
        }
    }
    if (major == 0) {
        major = fps * 36000;
        for (const std::int64_t m : {1, 2, 3, 5, 10, 15, 30, 60, 120, 180, 300, 600, 900, 1800, 3600, 7200, 18000}) {
            if (wide(fps * m, kMajorSpacing)) {
                major = fps * m;
                break;
            }
        }
    }
    std::int64_t minor = major;
    for (const std::int64_t div : {10, 8, 6, 5, 4, 3, 2}) {
        if (major % div == 0 && wide(major / div, kMinorSpacing)) {
            minor = major / div;
            break;
        }
    }
    return {fps, major, minor};
}

std::string tick_label(std::int64_t k, std::int64_t fps) {
    std::string out;
    if (fps < 1 || k < 0) return out;
    if (k % fps != 0) {
        put_number(out, k % fps, 1);
        out.push_back('f');
        return out;
    }
    const std::int64_t s = k / fps;
    if (s < 3600) {
        put_number(out, s / 60, 2);
        out.push_back(':');
        put_number(out, s % 60, 2);
        return out;
    }
    put_number(out, s / 3600, 1);
    out.push_back(':');
    put_number(out, s / 60 % 60, 2);
    out.push_back(':');
    put_number(out, s % 60, 2);
    return out;
}

std::vector<RulerTick> ruler_ticks(float offset, float viewport_width, float pixels_per_frame, std::int32_t rate_num,
                                   std::int32_t rate_den) {
    std::vector<RulerTick> ticks;
    if (!std::isfinite(offset) || !usable(viewport_width)) return ticks;
    const RulerSteps steps = ruler_steps(pixels_per_frame, rate_num, rate_den);
    if (steps.major == 0) return ticks;
    const double ppf = pixels_per_frame;
    const std::int64_t a = to_frames(std::floor(-static_cast<double>(offset) / ppf));
    const std::int64_t b = to_frames(std::ceil((static_cast<double>(viewport_width) - offset) / ppf));
    const std::int64_t margin = to_frames(std::ceil(kMarginPixels / ppf));
    const std::int64_t h = steps.minor;

    std::int64_t from = a - margin;
    if (from < 0) from = 0;
    std::int64_t k = (from + h - 1) / h * h;
    const std::int64_t last = b + margin;
    ticks.reserve(128);
    for (; k <= last && ticks.size() < kMaxTicks; k += h) {
        RulerTick t;
        t.x = static_cast<float>(std::round(static_cast<double>(k) * ppf + offset));
        t.major = k % steps.major == 0;
        if (t.major) t.label = tick_label(k, steps.fps);
        ticks.push_back(std::move(t));
    }
    return ticks;
}

}  // namespace tarvine::desktop::ruler
