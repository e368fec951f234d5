#pragma once

#include <cstdint>
#include <expected>
#include <optional>

#include "tarvine/core/time.hpp"
#include "tarvine/models/ids.hpp"
#include "tarvine/models/model_error.hpp"

// Filling a template's slots with the user's picks.
namespace tarvine::models::templates {

// Ticks of a media at `media_rate` that a slot clip of `duration` timeline
// ticks at `timeline_rate` plays at constant `speed`: rounded up, at least 1.
// Refuses a rate or speed that makes the divisor zero or negative, and a
// product or result beyond what 128 and 64 bits hold.
[[nodiscard]] std::expected<std::int64_t, ModelError> slot_media_need(ClipId slot, std::int64_t duration,
                                                                     core::Rational timeline_rate,
                                                                     core::Rational speed,
                                                                     core::Rational media_rate);

// Where in the media a pick starts, in ticks of `media_rate`: 0 without a
// start or with a rate that is not positive, the value itself at the media's
// own rate, else converted rounding halves away from zero.
[[nodiscard]] std::expected<std::int64_t, ModelError> slot_media_start(
    const std::optional<core::RationalTime>& start, core::Rational media_rate);

}  // namespace tarvine::models::templates
