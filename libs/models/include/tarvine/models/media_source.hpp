#pragma once

#include <cstdint>
#include <filesystem>

#include "tarvine/core/time.hpp"
#include "tarvine/models/ids.hpp"

namespace tarvine::models {

// One imported media item of a project's pool.
struct MediaSource {
    MediaId id;
    std::filesystem::path path;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    core::Rational frame_rate;
    core::RationalTime duration;
    bool has_audio = false;
    bool is_image = false;  // a still has no duration limit for source ranges
    bool operator==(const MediaSource&) const = default;
};

}  // namespace tarvine::models
