#pragma once

#include <spdlog/logger.h>

namespace tarvine::decoder::log {

// "tarvine_decoder::ffmpeg" and "tarvine_decoder::ffmpeg_vaapi"; registered
// on first use, writing to the default logger's sinks.
spdlog::logger& ffmpeg();
spdlog::logger& vaapi();

}  // namespace tarvine::decoder::log
