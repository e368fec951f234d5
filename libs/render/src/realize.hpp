#pragma once

// Scene realisation: resolved items to compositor layers and steps.

#include <deque>
#include <expected>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "media_cache.hpp"
#include "tarvine/compositor/layer.hpp"
#include "tarvine/compositor/lut.hpp"
#include "tarvine/shapes/path.hpp"
#include "tarvine/decoder/frame.hpp"
#include "tarvine/engine/render_types.hpp"
#include "tarvine/render/resolved.hpp"
#include "text_realize.hpp"

namespace tarvine::render::realize {

// What realisation keeps from frame to frame: the path rasters, and the LUT
// tables by path (a file that failed is kept as an empty entry, so it is read
// and reported once).
struct Tables {
    shapes::ShapeCache shapes;
    std::unordered_map<std::string, std::optional<compositor::LutData>> luts;
    TextContext text;
};

// The compositor input of one frame. `items` point into `layers`, which is
// sized up front and never grows afterwards, and into `rasters`; video
// layers point into `frames`, also sized up front.
struct Scene {
    compositor::CanvasSpec canvas;
    SceneImages images;  // what Rgba and Glyphs layers point at
    std::vector<decoder::DecodedFrame> frames;
    std::vector<compositor::CompositorLayer> layers;
    std::vector<compositor::CompositorItem> items;
    std::deque<core::RgbaImage> rasters;
    double decode_ms = 0.0;  // spent fetching video frames and stills
};

// Where realisation fetches pixels: the renderer's media tables, the project
// whose media pool they name, and whether the frame is a scrub (seek).
struct MediaAccess {
    const models::Project& project;
    MediaCache& cache;
    bool seek = false;
};

// LUT files come from outside (the network catalogue among others): a larger
// file is refused before it is read.
inline constexpr std::uint64_t kMaxLutFileBytes = 32ULL << 20U;

// The parsed table of the ".cube" file at `path`, read on first use; null
// when it cannot be read or parsed (warned once).
[[nodiscard]] const compositor::LutData* lut_for(Tables& tables, const std::string& path);

// The centre of a layer of size (w, h) whose anchor point sits at the item's
// position, turned with the item.
[[nodiscard]] compositor::LayerPlacement place(const ResolvedItem& item, float w, float h, float rotation,
                                               float opacity, float px, float py);

// Builds the scene; an item that needs what is not built yet is refused as
// Unsupported.
[[nodiscard]] std::expected<Scene, engine::RenderError> build_scene(const ResolvedFrame& frame, Tables& tables,
                                                                 MediaAccess media);

}  // namespace tarvine::render::realize
