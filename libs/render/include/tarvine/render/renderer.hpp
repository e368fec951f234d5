#pragma once

// The renderer behind the engine's seam: resolves the project, realises the
// items as compositor layers and composites them on the GPU.

#include <expected>

#include "tarvine/engine/renderer.hpp"

namespace tarvine::render {

// Opens the GPU device and builds the pipelines; a machine without a usable
// device fails with "compositor error: no GPU adapter available: ...".
[[nodiscard]] std::expected<engine::RendererPtr, engine::RenderError> make_renderer();

// make_renderer, in the form Engine::create takes.
[[nodiscard]] engine::RendererFactory renderer_factory();

}  // namespace tarvine::render
