#pragma once

// Scene realisation: resolved items to compositor layers and steps.

#include <expected>
#include <vector>

#include "tarvine/compositor/layer.hpp"
#include "tarvine/engine/render_types.hpp"
#include "tarvine/render/resolved.hpp"

namespace tarvine::render::realize {

// The compositor input of one frame. `items` point into `layers`, which is
// sized up front and never grows afterwards.
struct Scene {
    compositor::CanvasSpec canvas;
    std::vector<compositor::CompositorLayer> layers;
    std::vector<compositor::CompositorItem> items;
};

// The centre of a layer of size (w, h) whose anchor point sits at the item's
// position, turned with the item.
[[nodiscard]] compositor::LayerPlacement place(const ResolvedItem& item, float w, float h, float rotation,
                                               float opacity, float px, float py);

// Builds the scene; an item that needs what is not built yet is refused as
// Unsupported.
[[nodiscard]] std::expected<Scene, engine::RenderError> build_scene(const ResolvedFrame& frame);

}  // namespace tarvine::render::realize
