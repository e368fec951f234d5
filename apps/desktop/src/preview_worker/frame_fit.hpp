#pragma once

#include <cstdint>

#include "preview_worker/clock.hpp"

namespace tarvine::desktop::preview_worker {

// How big the preview is rendered: the panel's size, rounded up to whole
// 64-pixel steps, and a quality tier that lowers the resolution while
// compositing is slow.
struct FitState {
    Instant changed_at{};
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    double avg_ms = 0;  // 0: no sample yet
    std::uint8_t tier = 0;
    double peak_ms = 0;
    std::uint32_t samples = 0;
};

struct Bound {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const Bound&) const = default;
};

// Rounds each side up to a multiple of 64 (at least 64); true when the
// stored viewport changed.
bool set_viewport(FitState& fit, std::uint32_t width, std::uint32_t height);

// The largest frame to render: the viewport scaled by the tier, its long
// side capped at 1440; 1280 x 720 before the first viewport.
[[nodiscard]] Bound render_bound(const FitState& fit);

// Takes one composite time and moves the tier with hysteresis.
void quality_tier(FitState& fit, double composite_ms, Instant now);

}  // namespace tarvine::desktop::preview_worker
