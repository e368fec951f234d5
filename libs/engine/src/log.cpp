#include "tarvine/engine/log.hpp"

#include <memory>

#include "tarvine/core/log.hpp"

namespace tarvine::engine::log {

spdlog::logger& engine() {
    static const std::shared_ptr<spdlog::logger> logger = core::module_logger("tarvine_engine::engine");
    return *logger;
}

spdlog::logger& action() {
    static const std::shared_ptr<spdlog::logger> logger = core::module_logger("tarvine_engine::action");
    return *logger;
}

}  // namespace tarvine::engine::log
