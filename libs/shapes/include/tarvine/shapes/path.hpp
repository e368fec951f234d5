#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "tarvine/compositor/layer.hpp"
#include "tarvine/core/image.hpp"

namespace tarvine::shapes {

// One Bezier node in shape units; a handle equal to its anchor is "no handle".
struct PathNode {
    float x = 0.0F;
    float y = 0.0F;
    float in_x = 0.0F;
    float in_y = 0.0F;
    float out_x = 0.0F;
    float out_y = 0.0F;
};

struct ShapePaint {
    bool stroke = false;
    compositor::Rgba8 stroke_color;  // straight alpha
    float stroke_width = 0.0F;       // shape units
    bool fill = false;               // callers set it exactly when the fill's alpha is not 0
    compositor::Rgba8 fill_color;    // straight alpha
};

// Rendered path rasters of one renderer, keyed by the exact bits of the
// nodes, paint and scale. Emptied whole once it holds 32 entries and another
// is added. One thread at a time.
class ShapeCache {
public:
    static constexpr std::size_t kCapacity = 32;

    ShapeCache();
    ~ShapeCache();
    ShapeCache(ShapeCache&&) noexcept;
    ShapeCache& operator=(ShapeCache&&) noexcept;

    [[nodiscard]] std::size_t size() const;

    struct Map;
    std::unique_ptr<Map> map;
};

namespace path {

// The path rasterised at `scale` px per unit (1 when the scale is not finite
// and positive), centred with a margin of half the stroke plus 2 px, in
// straight alpha; the 0x0 image when there is nothing to draw.
[[nodiscard]] core::RgbaImage render_shape(ShapeCache& cache, std::span<const PathNode> nodes, bool closed,
                                           const ShapePaint& paint, float scale);

}  // namespace path
}  // namespace tarvine::shapes
