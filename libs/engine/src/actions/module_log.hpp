#pragma once

#include <string>

#include <spdlog/logger.h>

namespace tarvine::engine::log {

// The logger of one module target ("tarvine_engine::import", ...), registered
// with spdlog on first use and writing to the default logger's sinks.
spdlog::logger& module(const std::string& target);

}  // namespace tarvine::engine::log
