#pragma once

#include <cstdint>

#include "tarvine/compositor/layer.hpp"

namespace tarvine::shapes {

// A regular polygon as the star whose inner vertices sit on its edge
// midpoints, at cos(pi / n) of the outer radius; fewer than 3 sides give 3.
[[nodiscard]] compositor::SdfShape polygon_params(std::uint32_t sides, float radius);

}  // namespace tarvine::shapes
