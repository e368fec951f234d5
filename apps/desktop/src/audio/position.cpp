#include "audio/position.hpp"

#include <limits>

#include "audio/protocol.hpp"

namespace tarvine::desktop::audio {
namespace {

__extension__ using i128 = __int128;

std::int64_t clamp64(i128 v) {
    constexpr i128 lo = std::numeric_limits<std::int64_t>::min();
    constexpr i128 hi = std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(v < lo ? lo : (v > hi ? hi : v));
}

}  // namespace

std::int64_t frame_to_sample(std::int64_t frame, core::Rational rate) {
    if (!rate.valid()) return 0;
    return clamp64(static_cast<i128>(frame) * rate.den * kSampleRate / rate.num);
}

std::int64_t sample_to_frame(std::int64_t sample, core::Rational rate) {
    if (!rate.valid()) return 0;
    return clamp64(static_cast<i128>(sample) * rate.num / (static_cast<i128>(rate.den) * kSampleRate));
}

}  // namespace tarvine::desktop::audio
