#include "tarvine/encoder/video_encoder.hpp"

#include <algorithm>
#include <cmath>

namespace tarvine::encoder {

__extension__ using i128 = __int128;

std::uint32_t bit_rate(std::uint32_t width, std::uint32_t height, std::int32_t frame_rate_num,
                       std::int32_t frame_rate_den) {
    const double fps = static_cast<double>(frame_rate_num) / static_cast<double>(frame_rate_den);
    double rate = static_cast<double>(width) * static_cast<double>(height) * fps * 0.1;
    // A NaN rate (0/0) falls to the floor like any too-small one.
    if (!(rate >= 1'000'000.0)) rate = 1'000'000.0;
    rate = std::min(rate, 60'000'000.0);
    return static_cast<std::uint32_t>(rate);
}

std::int64_t time_100ns(core::RationalTime t) {
    if (!t.rate.valid()) return 0;
    const i128 v = static_cast<i128>(t.value) * t.rate.den * 10'000'000 / t.rate.num;
    if (v > INT64_MAX) return INT64_MAX;
    if (v < INT64_MIN) return INT64_MIN;
    return static_cast<std::int64_t>(v);
}

std::int64_t frame_duration_100ns(std::int32_t frame_rate_num, std::int32_t frame_rate_den) {
    if (frame_rate_num < 1 || frame_rate_den < 1) return 0;
    return static_cast<std::int64_t>(frame_rate_den) * 10'000'000 / frame_rate_num;
}

std::int16_t pcm_s16(float sample) {
    if (std::isnan(sample)) return 0;
    const float clamped = std::clamp(sample, -1.0F, 1.0F);
    // Scaling by 32767 keeps -1.0 at -32767, symmetric with +1.0.
    return static_cast<std::int16_t>(clamped * 32767.0F);
}

}  // namespace tarvine::encoder
