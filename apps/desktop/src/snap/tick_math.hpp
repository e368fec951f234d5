#pragma once

// Timeline positions in the UI are 32-bit ticks. Every sum and difference of
// them saturates at the 32-bit limits instead of wrapping: a drag far past
// the end of a long timeline must pin, not jump to the other end.

#include <cstdint>
#include <limits>

namespace tarvine::desktop::snap {

using Tick = std::int32_t;

inline constexpr Tick kTickMax = std::numeric_limits<Tick>::max();
inline constexpr Tick kTickMin = std::numeric_limits<Tick>::min();

[[nodiscard]] constexpr Tick saturate(std::int64_t v) noexcept {
    if (v > kTickMax) return kTickMax;
    if (v < kTickMin) return kTickMin;
    return static_cast<Tick>(v);
}

[[nodiscard]] constexpr Tick add(Tick a, Tick b) noexcept {
    return saturate(static_cast<std::int64_t>(a) + b);
}

[[nodiscard]] constexpr Tick sub(Tick a, Tick b) noexcept {
    return saturate(static_cast<std::int64_t>(a) - b);
}

// Distance between two ticks; never overflows because it stays in 64 bits.
[[nodiscard]] constexpr std::int64_t distance(Tick a, Tick b) noexcept {
    const std::int64_t d = static_cast<std::int64_t>(a) - b;
    return d < 0 ? -d : d;
}

}  // namespace tarvine::desktop::snap
