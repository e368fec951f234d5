#pragma once

#include <initializer_list>
#include <memory>
#include <string_view>
#include <utility>

#include <spdlog/logger.h>

namespace tarvine::desktop::drafts {

// The logger of one module of the drafts code, named after its target
// ("tarvine_desktop::drafts::api"). Made from the default logger's sinks on
// first use and registered, so that tests and the application can find it
// with spdlog::get.
std::shared_ptr<spdlog::logger> module_logger(std::string_view target);

using LogField = std::pair<std::string_view, std::string_view>;

// A warning with a fixed message and key="value" fields (values quoted with
// '"' and '\' escaped).
void log_warning(std::string_view target, std::string_view message,
                 std::initializer_list<LogField> fields);

inline constexpr std::string_view kApiTarget = "tarvine_desktop::drafts::api";
inline constexpr std::string_view kFsOpsTarget = "tarvine_desktop::drafts::fs_ops";
inline constexpr std::string_view kMetaTarget = "tarvine_desktop::drafts::meta";

}  // namespace tarvine::desktop::drafts
