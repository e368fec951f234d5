#include "tarvine/core/rotation.hpp"

namespace tarvine::core {

std::optional<Rotation> rotation_from_degrees(std::int32_t degrees) {
    std::int32_t r = degrees % 360;
    if (r < 0) {
        r += 360;
    }
    switch (r) {
        case 0: return Rotation::R0;
        case 90: return Rotation::R90;
        case 180: return Rotation::R180;
        case 270: return Rotation::R270;
        default: return std::nullopt;
    }
}

}  // namespace tarvine::core
