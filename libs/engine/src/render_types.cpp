#include "tarvine/engine/render_types.hpp"

#include "tarvine/core/overloaded.hpp"
#include "tarvine/models/transform.hpp"

namespace tarvine::engine {

TransformSample transform_sample(const models::ClipTransform& t) {
    TransformSample s;
    s.position[0] = t.position.x;
    s.position[1] = t.position.y;
    s.anchor[0] = t.anchor_point.x;
    s.anchor[1] = t.anchor_point.y;
    s.scale[0] = t.scale.x;
    s.scale[1] = t.scale.y;
    s.rotation = t.rotation;
    s.opacity = t.opacity;
    return s;
}

std::string RenderError::message() const {
    return std::visit(
        overloaded{
            [](const Model& e) { return "model error: " + e.error.message(); },
            [](const Decode& e) { return "decode error: " + e.error.message(); },
            [](const Compositor& e) { return "compositor error: " + e.message; },
            [](const Encode& e) { return "encode error: " + e.error.message(); },
            [](const Io& e) { return "i/o error: " + e.message; },
            [](const MediaNotInPool& e) {
                return "media " + e.media.debug_string() + " is not in the project media pool";
            },
            [](const NoFrame& e) {
                return "no frame available for media " + e.media.debug_string() + " at " +
                       e.at.debug_string();
            },
            [](const Unsupported& e) { return "unsupported: " + e.message; },
            [](const ExportCancelled&) { return std::string("export cancelled"); },
        },
        value);
}

std::span<std::uint8_t> ImageSink::prepare(std::uint32_t width, std::uint32_t height) {
    image = core::RgbaImage::make(width, height);
    return image->data;
}

}  // namespace tarvine::engine
