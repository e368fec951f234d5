#pragma once

#include <spdlog/logger.h>

namespace tarvine::render::log {

// "tarvine_render::render::realize"; registered on first use, writing to the
// default logger's sinks.
spdlog::logger& realize();
// "tarvine_render::render::media_cache"
spdlog::logger& media_cache();

}  // namespace tarvine::render::log
