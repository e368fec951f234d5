#pragma once

#include <cstdint>
#include <optional>

namespace tarvine::core {

// Quarter-turn orientation of a video stream.
enum class Rotation : std::uint8_t { R0, R90, R180, R270 };

// Any angle that is not a multiple of 90 after reduction to 0..359 gives none.
[[nodiscard]] std::optional<Rotation> rotation_from_degrees(std::int32_t degrees);

}  // namespace tarvine::core
