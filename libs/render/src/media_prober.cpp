#include "tarvine/decoder/probe.hpp"
#include "tarvine/engine/media_probe.hpp"
#include "tarvine/render/renderer.hpp"

namespace tarvine::render {

void install_media_prober() {
    engine::import::set_media_prober(
        [](const std::filesystem::path& path) -> std::expected<engine::MediaProbe, core::MediaError> {
            auto p = decoder::probe_media(path);
            if (!p) return std::unexpected(std::move(p.error()));
            return engine::MediaProbe{static_cast<std::uint32_t>(p->frame_rate.num),
                                      static_cast<std::uint32_t>(p->frame_rate.den),
                                      p->duration,
                                      p->width,
                                      p->height,
                                      p->has_audio,
                                      p->is_image};
        });
}

}  // namespace tarvine::render
