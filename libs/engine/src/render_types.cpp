#include "tarvine/engine/render_types.hpp"

#include "tarvine/core/overloaded.hpp"

namespace tarvine::engine {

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
