#include "tarvine/shapes/polygon.hpp"

#include <algorithm>
#include <cmath>

namespace tarvine::shapes {

compositor::SdfShape polygon_params(std::uint32_t sides, float radius) {
    const std::uint32_t n = std::max<std::uint32_t>(sides, 3);
    constexpr float kPi = 3.1415927F;
    return compositor::SdfShape{compositor::SdfKind::Star, radius, n,
                                std::cos(kPi / static_cast<float>(n))};
}

}  // namespace tarvine::shapes
