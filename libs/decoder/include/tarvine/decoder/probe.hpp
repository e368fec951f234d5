#pragma once

// What a media file is before anything else opens it. Everything opened here
// is closed again.

#include <cstdint>
#include <expected>
#include <filesystem>

#include "tarvine/core/errors.hpp"
#include "tarvine/core/time.hpp"

namespace tarvine::decoder {

// Video: the stream's reduced frame rate, the duration in frames and the
// displayed size (swapped for odd quarter turns). Audio only: 1000/1, the
// duration in milliseconds, 0 x 0. Still: 1000/1, 0, the image's size.
struct MediaProbe {
    core::Rational frame_rate{1000, 1};
    std::int64_t duration = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool has_audio = false;
    bool is_image = false;
    bool operator==(const MediaProbe&) const = default;
};

// A recognised still answers the still prober's result or error; a file that
// is neither video nor sound with a known length answers the video opener's
// error.
[[nodiscard]] std::expected<MediaProbe, core::MediaError> probe_media(const std::filesystem::path& path);

}  // namespace tarvine::decoder
