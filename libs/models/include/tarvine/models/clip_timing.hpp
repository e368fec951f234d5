#pragma once

#include <cstdint>

namespace tarvine::models {

// Default length in ticks of an entrance or exit animation on a clip of n
// ticks: half the clip or half a second at the rate num/den, whichever is
// shorter, and at least 1. A rate numerator of 0 has no half-second cap.
[[nodiscard]] std::int64_t half_period_frames(std::int64_t n, std::int32_t num, std::int32_t den);

}  // namespace tarvine::models
