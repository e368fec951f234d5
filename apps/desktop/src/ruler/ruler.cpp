#include "ruler/ruler.hpp"

#include <algorithm>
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

namespace {

// The label of a major tick that lies `frame` frames into second `s`.
void write_label(std::string& out, std::int64_t frame, std::int64_t s) {
    if (frame != 0) {
        put_number(out, frame, 1);
        out.push_back('f');
        return;
    }
    if (s < 3600) {
        put_number(out, s / 60, 2);
        out.push_back(':');
        put_number(out, s % 60, 2);
        return;
    }
    put_number(out, s / 3600, 1);
    out.push_back(':');
    put_number(out, s / 60 % 60, 2);
    out.push_back(':');
    put_number(out, s % 60, 2);
}

}  // namespace

std::string tick_label(std::int64_t k, std::int64_t fps) {
    std::string out;
    if (fps < 1 || k < 0) return out;
    write_label(out, k % fps, k / fps);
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
    // Sized once: growing a list of labelled ticks moves every label.
    const std::int64_t count = k <= last ? (last - k) / h + 1 : 0;
    ticks.reserve(static_cast<std::size_t>(std::min<std::int64_t>(count, static_cast<std::int64_t>(kMaxTicks))));
    // Where k stands within its second and within its major step, carried
    // from tick to tick instead of divided out each time.
    const std::int64_t fps = steps.fps;
    std::int64_t second = k / fps;
    std::int64_t frame = k % fps;
    std::int64_t into_major = k % steps.major;
    const std::int64_t step_seconds = h / fps;
    const std::int64_t step_frames = h % fps;
    for (; k <= last && ticks.size() < kMaxTicks; k += h) {
        RulerTick& t = ticks.emplace_back();
        t.x = static_cast<float>(std::round(static_cast<double>(k) * ppf + offset));
        t.major = into_major == 0;
        if (t.major) write_label(t.label, frame, second);
        second += step_seconds;
        frame += step_frames;
        if (frame >= fps) {
            frame -= fps;
            ++second;
        }
        into_major += h;
        if (into_major >= steps.major) into_major -= steps.major;
    }
    return ticks;
}

}  // namespace tarvine::desktop::ruler
