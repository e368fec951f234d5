#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace tarvine::desktop::audio::testing {

// Writes a 48 kHz stereo 32-bit float WAV of `frames` sample frames through
// libavformat, both channels of frame f holding signal(f). Empty on success,
// else what failed.
std::string write_wav(const std::filesystem::path& path, std::int64_t frames,
                      const std::function<float(std::int64_t)>& signal);

}  // namespace tarvine::desktop::audio::testing
