#include "tarvine/engine/media_probe.hpp"

#include <utility>

#include "tarvine/fs/file_system.hpp"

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
    // A FIFO or a device would block the prober's open, and the thread that
    // asked, for good; a path that cannot be examined is the prober's to report.
    if (auto entry = fs::system_file_system().stat(path); entry && !entry->is_regular()) {
        return std::unexpected(core::MediaError{core::MediaError::Kind::Open, "not a regular file: " + path.string()});
    }
    const MediaProber& prober = installed();
    if (!prober) {
        return std::unexpected(core::MediaError{core::MediaError::Kind::Unsupported,
                                                "no media decoder is available to probe " +
                                                    path.string()});
    }
    return prober(path);
}

}  // namespace tarvine::engine::import
