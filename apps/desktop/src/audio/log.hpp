#pragma once

#include <string_view>

#include <spdlog/logger.h>

namespace tarvine::desktop::audio {

inline constexpr std::string_view kLogTarget = "tarvine_desktop::audio";

// The audio module's logger ("tarvine_desktop::audio"), registered with
// spdlog on first use and writing to the default logger's sinks.
spdlog::logger& logger();

// The output stream's error report: warns "audio stream error: {text}".
void log_stream_error(std::string_view text);

}  // namespace tarvine::desktop::audio
