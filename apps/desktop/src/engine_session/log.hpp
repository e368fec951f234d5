#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include <spdlog/common.h>

namespace tarvine::desktop::engine_session {

inline constexpr std::string_view kLogTarget = "tarvine_desktop::session";

using Field = std::pair<std::string_view, std::string>;

// One event of the session's target with its key="value" fields.
void log_event(spdlog::level::level_enum level, std::string_view message,
               std::initializer_list<Field> fields = {});

}  // namespace tarvine::desktop::engine_session
