#pragma once

#include <spdlog/logger.h>

namespace tarvine::engine::log {

// The engine's loggers, one per module target. Each is registered with
// spdlog on first use and writes to the default logger's sinks; tests attach
// a capturing sink of their own.
spdlog::logger& engine();  // "tarvine_engine::engine"
spdlog::logger& action();  // "tarvine_engine::action"

}  // namespace tarvine::engine::log
