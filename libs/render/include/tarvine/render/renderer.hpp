#pragma once

// The renderer behind the engine's seam: resolves the project, realises the
// items as compositor layers and composites them on the GPU.

#include <expected>
#include <filesystem>
#include <functional>

#include "tarvine/decoder/decoder.hpp"
#include "tarvine/engine/renderer.hpp"

namespace tarvine::render {

// Opens a video decoder for the media cache.
using VideoOpener = std::function<std::expected<decoder::VideoDecoderPtr, core::MediaError>(
    const std::filesystem::path&, decoder::FrameLocation)>;

// Opens the GPU device and builds the pipelines; a machine without a usable
// device fails with "compositor error: no GPU adapter available: ...".
[[nodiscard]] std::expected<engine::RendererPtr, engine::RenderError> make_renderer();

// make_renderer, in the form Engine::create takes.
[[nodiscard]] engine::RendererFactory renderer_factory();

// Makes the media decoders' probe the one that import, relink and template
// slots go through. The program calls it once at start-up, before it creates
// an engine.
void install_media_prober();

namespace testing {

// A renderer whose media cache opens videos through `opener` (the FFmpeg
// decoder when empty).
[[nodiscard]] std::expected<engine::RendererPtr, engine::RenderError> make_renderer(VideoOpener opener);

}  // namespace testing

}  // namespace tarvine::render
