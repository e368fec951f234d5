#include "engine_session/log.hpp"

#include <spdlog/logger.h>

#include "tarvine/core/log.hpp"

namespace tarvine::desktop::engine_session {

void log_event(spdlog::level::level_enum level, std::string_view message,
               std::initializer_list<Field> fields) {
    static const auto logger = core::module_logger(kLogTarget);
    logger->log(level, "{}", core::with_fields(message, fields));
}

}  // namespace tarvine::desktop::engine_session
