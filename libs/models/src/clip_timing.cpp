#include "tarvine/models/clip_timing.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvine::models {

namespace {

// f64 -> i64 saturating, NaN to 0.
std::int64_t saturate(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    if (v >= 9223372036854775808.0) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (v <= -9223372036854775808.0) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(v);
}

}  // namespace

std::int64_t half_period_frames(std::int64_t n, std::int32_t num, std::int32_t den) {
    const double half_second =
        std::ceil(0.5 / (static_cast<double>(den) / static_cast<double>(num)));
    const std::int64_t x = std::max<std::int64_t>(saturate(half_second), 1);
    const std::int64_t h = std::max<std::int64_t>(n / 2, 1);
    return num == 0 ? h : std::min(h, x);
}

}  // namespace tarvine::models
