#include "timeline/extent.hpp"

#include <algorithm>
#include <limits>

namespace tarvine::desktop::timeline {

namespace {

__extension__ using i128 = __int128;

constexpr i128 kMax = std::numeric_limits<std::int32_t>::max();

// floor(a / b) for b > 0, with the remainder in [0, b).
void floor_div(i128 a, i128 b, i128& q, i128& r) {
    q = a / b;
    r = a % b;
    if (r < 0) {
        q -= 1;
        r += b;
    }
}

// The end of `start + duration` in frames of `rate`, rounded up. Each term
// is divided on its own so that nothing leaves 128 bits: their whole parts
// add, and their fractional parts add up to 0, 1 or 2 further frames.
i128 end_frames(const core::RationalTime& start, const core::RationalTime& duration, core::Rational rate) {
    const auto term = [&](const core::RationalTime& t, i128& q, i128& r, i128& d) {
        d = static_cast<i128>(t.rate.num) * rate.den;
        floor_div(static_cast<i128>(t.value) * t.rate.den * rate.num, d, q, r);
    };
    i128 qs = 0, rs = 0, ds = 1, qd = 0, rd = 0, dd = 1;
    term(start, qs, rs, ds);
    term(duration, qd, rd, dd);
    const i128 frac = rs * dd + rd * ds;  // over ds * dd, in [0, 2)
    const i128 whole = ds * dd;
    const i128 up = frac == 0 ? 0 : (frac <= whole ? 1 : 2);
    return qs + qd + up;
}

}  // namespace

Extent extent(const ui_contract::ProjectViewData& view) noexcept {
    const core::Rational rate{view.frame_rate_num, view.frame_rate_den};
    i128 latest = 0;
    for (const auto& track : view.tracks) {
        for (const auto& clip : track.clips) {
            i128 end = 0;
            if (clip.start.rate == rate && clip.duration.rate == rate) {
                end = static_cast<i128>(clip.start.value) + clip.duration.value;
            } else if (rate.valid() && clip.start.rate.valid() && clip.duration.rate.valid()) {
                end = end_frames(clip.start, clip.duration, rate);
            }
            latest = std::max(latest, end);
        }
    }
    return {view.frame_rate_num, view.frame_rate_den, static_cast<std::int32_t>(std::clamp<i128>(latest, 0, kMax))};
}

}  // namespace tarvine::desktop::timeline
