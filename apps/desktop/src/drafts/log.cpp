#include "drafts/log.hpp"

#include <spdlog/spdlog.h>

#include "tarvine/core/log.hpp"

namespace tarvine::desktop::drafts {

std::shared_ptr<spdlog::logger> module_logger(std::string_view target) {
    return core::module_logger(target);
}

void log_warning(std::string_view target, std::string_view message,
                 std::initializer_list<LogField> fields) {
    core::module_logger(target)->warn(core::with_fields(message, fields));
}

}  // namespace tarvine::desktop::drafts
