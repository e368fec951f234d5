#pragma once

#include <cstdint>

#include "tarvine/core/time.hpp"

namespace tarvine::desktop::audio {

// Timeline frame to sample frame at 48 kHz: frame × den × 48000 / num,
// truncated, clamped to the 64-bit range; 0 for a rate with a part below 1.
[[nodiscard]] std::int64_t frame_to_sample(std::int64_t frame, core::Rational rate);

// Sample frame at 48 kHz to the timeline frame it falls in: sample × num /
// (den × 48000), truncated, clamped; 0 for a rate with a part below 1.
[[nodiscard]] std::int64_t sample_to_frame(std::int64_t sample, core::Rational rate);

}  // namespace tarvine::desktop::audio
