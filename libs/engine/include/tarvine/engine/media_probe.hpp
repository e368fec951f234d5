#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>

#include "tarvine/core/errors.hpp"

namespace tarvine::engine {

// What a media file holds, as the media decoders report it. Stills come back
// at 1000/1 with is_image set; audio-only files at 1000/1 with no picture and
// their length in milliseconds.
struct MediaProbe {
    std::uint32_t rate_num = 0;
    std::uint32_t rate_den = 1;
    std::int64_t frames = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool has_audio = false;
    bool is_image = false;

    bool operator==(const MediaProbe&) const = default;
};

using MediaProber =
    std::function<std::expected<MediaProbe, core::MediaError>(const std::filesystem::path&)>;

namespace import {

// The probe that import, relink and template picks go through. The media
// decoding library installs its probe here at start-up; until one is
// installed every probe fails as unsupported. Installing is meant for
// start-up and tests, not for a running engine on another thread.
// Returns the prober that was installed before.
MediaProber set_media_prober(MediaProber prober);

// Probes through the installed prober.
[[nodiscard]] std::expected<MediaProbe, core::MediaError> probe_media(
    const std::filesystem::path& path);

// Installs a prober for the life of the object and puts the previous one back.
class ScopedMediaProber {
public:
    explicit ScopedMediaProber(MediaProber prober) : previous_(set_media_prober(std::move(prober))) {}
    ~ScopedMediaProber() { set_media_prober(std::move(previous_)); }
    ScopedMediaProber(const ScopedMediaProber&) = delete;
    ScopedMediaProber& operator=(const ScopedMediaProber&) = delete;

private:
    MediaProber previous_;
};

}  // namespace import
}  // namespace tarvine::engine
