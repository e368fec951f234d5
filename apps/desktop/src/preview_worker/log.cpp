#include "preview_worker/log.hpp"

#include <spdlog/spdlog.h>

#include "tarvine/core/log.hpp"

namespace tarvine::desktop::preview_worker {

std::shared_ptr<spdlog::logger> module_logger(std::string_view target) {
    return core::module_logger(target);
}

void log_event(std::string_view target, spdlog::level::level_enum level, std::string_view message,
               std::initializer_list<LogField> fields) {
    auto logger = core::module_logger(target);
    if (!logger->should_log(level)) return;
    logger->log(level, core::with_fields(message, fields));
}

}  // namespace tarvine::desktop::preview_worker
