#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <spdlog/common.h>
#include <spdlog/logger.h>

namespace tarvine::desktop::preview_worker {

inline constexpr std::string_view kWorkerLoopTarget = "tarvine_desktop::preview_worker::worker_loop";
inline constexpr std::string_view kDispatchTarget = "tarvine_desktop::preview_worker::dispatch";
inline constexpr std::string_view kRenderTarget = "tarvine_desktop::preview_worker::render";
inline constexpr std::string_view kFrameFitTarget = "tarvine_desktop::preview_worker::frame_fit";
inline constexpr std::string_view kOverridesTarget = "tarvine_desktop::preview_worker::overrides";

// The logger of one module, named after its target; made from the default
// logger's sinks on first use and registered, so tests find it with spdlog::get.
std::shared_ptr<spdlog::logger> module_logger(std::string_view target);

using LogField = std::pair<std::string_view, std::string>;

// One event: the message, then key="value" fields (values quoted, '"' and
// '\' escaped).
void log_event(std::string_view target, spdlog::level::level_enum level, std::string_view message,
               std::initializer_list<LogField> fields = {});

}  // namespace tarvine::desktop::preview_worker
