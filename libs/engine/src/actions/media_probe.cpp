#include "tarvine/engine/media_probe.hpp"

#include <utility>

namespace tarvine::engine::import {
namespace {

MediaProber& installed() {
    static MediaProber prober;
    return prober;
}

}  // namespace

MediaProber set_media_prober(MediaProber prober) {
    return std::exchange(installed(), std::move(prober));
}

std::expected<MediaProbe, core::MediaError> probe_media(const std::filesystem::path& path) {
    const MediaProber& prober = installed();
    if (!prober) {
        return std::unexpected(core::MediaError{core::MediaError::Kind::Unsupported,
                                                "no media decoder is available to probe " +
                                                    path.string()});
    }
    return prober(path);
}

}  // namespace tarvine::engine::import
