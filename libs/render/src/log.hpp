#pragma once

#include <spdlog/logger.h>

namespace tarvine::render::log {

// "tarvine_render::render::realize"; registered on first use, writing to the
// default logger's sinks.
spdlog::logger& realize();

}  // namespace tarvine::render::log
