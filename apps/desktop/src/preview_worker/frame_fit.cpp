#include "preview_worker/frame_fit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "preview_worker/log.hpp"

namespace tarvine::desktop::preview_worker {
namespace {

constexpr double kTierScale[4] = {1.0, 0.7, 0.5, 0.35};
constexpr double kLongSideCap = 1440.0;

std::uint32_t round_up_64(std::uint32_t v) {
    // A side within 63 of the top wraps to 0, which the bound treats as no viewport.
    const std::uint32_t side = std::max<std::uint32_t>(v, 1);
    return static_cast<std::uint32_t>((side + 63U) & ~63U);
}

std::uint32_t scaled_side(std::uint32_t side, double s) {
    const double v = std::round(static_cast<double>(side) * s);
    const double clamped = std::clamp(v, 1.0, static_cast<double>(std::numeric_limits<std::uint32_t>::max()));
    return static_cast<std::uint32_t>(clamped);
}

std::string whole_ms(double ms) { return fmt::format("{:.0f}", ms); }

}  // namespace

bool set_viewport(FitState& fit, std::uint32_t width, std::uint32_t height) {
    const std::uint32_t w = round_up_64(width);
    const std::uint32_t h = round_up_64(height);
    const bool changed = w != fit.width || h != fit.height;
    fit.width = w;
    fit.height = h;
    return changed;
}

Bound render_bound(const FitState& fit) {
    if (fit.width == 0 || fit.height == 0) return Bound{1280, 720};
    double s = kTierScale[std::min<std::uint8_t>(fit.tier, 3)];
    const double long_side = static_cast<double>(std::max(fit.width, fit.height));
    if (long_side * s > kLongSideCap) s = kLongSideCap / long_side;
    return Bound{scaled_side(fit.width, s), scaled_side(fit.height, s)};
}

void quality_tier(FitState& fit, double x, Instant now) {
    double previous_peak = fit.peak_ms;
    if (fit.samples > 31) {
        fit.samples = 1;
        previous_peak = 0;
    } else {
        fit.samples += 1;
    }
    fit.avg_ms = fit.avg_ms == 0 ? x : 0.25 * x + 0.75 * fit.avg_ms;
    fit.peak_ms = std::isnan(x) ? previous_peak : std::max(previous_peak, x);

    const std::uint8_t before = fit.tier;
    if (x > 360 && fit.tier < 3) {
        fit.tier = 3;
        log_event(kFrameFitTarget, spdlog::level::info, "preview quality floored by a very slow composite",
                  {{"tier", "3"}, {"scaled_ms", whole_ms(x)}});
    } else if (fit.avg_ms > 45 && fit.tier < 3) {
        fit.tier += 1;
        log_event(kFrameFitTarget, spdlog::level::info, "preview quality tier down",
                  {{"tier", std::to_string(fit.tier)}, {"avg_ms", whole_ms(fit.avg_ms)}});
    } else if (fit.peak_ms < 45 && fit.samples >= 8 && fit.avg_ms < 18 && fit.tier > 0 &&
               now - fit.changed_at >= std::chrono::seconds(3)) {
        fit.tier -= 1;
        log_event(kFrameFitTarget, spdlog::level::info, "preview quality tier up",
                  {{"tier", std::to_string(fit.tier)}, {"avg_ms", whole_ms(fit.avg_ms)}});
    }
    if (fit.tier != before) {
        fit.avg_ms = 0;
        fit.peak_ms = 0;
        fit.samples = 0;
        fit.changed_at = now;
    }
}

}  // namespace tarvine::desktop::preview_worker
