#pragma once

// The timeline ruler's ticks for the visible stretch: labelled major ticks at
// a step that keeps labels at least 90 px apart, unlabelled minor ticks at
// least 13 px apart, and a margin on both sides so that ticks do not pop in
// while scrolling.

#include <cstdint>
#include <string>
#include <vector>

namespace tarvine::desktop::ruler {

// More ticks than this are never produced, whatever the zoom.
inline constexpr std::size_t kMaxTicks = 2048;

struct RulerTick {
    float x = 0.0F;  // pixels in the viewport
    std::string label;  // empty for minor ticks
    bool major = false;
    bool operator==(const RulerTick&) const = default;
};

// The steps chosen for a zoom and rate, in frames.
struct RulerSteps {
    std::int64_t fps = 0;
    std::int64_t major = 0;
    std::int64_t minor = 0;
};

// None (all zero) for degenerate input, like ruler_ticks.
[[nodiscard]] RulerSteps ruler_steps(float pixels_per_frame, std::int32_t rate_num, std::int32_t rate_den);

// The label of a major tick at frame k: "15f" within a second, "01:05"
// below an hour, "1:02:03" from an hour on.
[[nodiscard]] std::string tick_label(std::int64_t k, std::int64_t fps);

// `offset` is where frame 0 sits in the viewport (0 or negative when
// scrolled). Empty when the rate, the zoom or the width is not positive.
[[nodiscard]] std::vector<RulerTick> ruler_ticks(float offset, float viewport_width, float pixels_per_frame,
                                                 std::int32_t rate_num, std::int32_t rate_den);

}  // namespace tarvine::desktop::ruler
