#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "tarvine/models/param.hpp"

namespace tarvine::models {

enum class MaskKind : std::uint8_t { Linear, Mirror, Circle, Rectangle, Heart, Star };

// "linear", "mirror", "circle", "rectangle", "heart", "star".
[[nodiscard]] std::string_view file_name(MaskKind k);
[[nodiscard]] std::optional<MaskKind> mask_kind_from_file_name(std::string_view name);

// A shaped alpha mask. Centre and size are fractions of the layer, rotation
// degrees clockwise, feather and roundness 0..1 (roundness for rectangles).
struct Mask {
    MaskKind kind = MaskKind::Linear;
    Param<float> feather{0.0F};
    Param<Vec2> center{Vec2{0.0F, 0.0F}};
    Param<Vec2> size{Vec2{1.0F, 1.0F}};
    Param<float> rotation{0.0F};
    Param<float> roundness{0.0F};
    bool invert = false;
    bool operator==(const Mask&) const = default;
};

}  // namespace tarvine::models
