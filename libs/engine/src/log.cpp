#include "tarvine/engine/log.hpp"

#include <memory>
#include <string>

#include <spdlog/spdlog.h>

namespace tarvine::engine::log {
namespace {

std::shared_ptr<spdlog::logger> get_or_register(const std::string& name) {
    if (auto existing = spdlog::get(name)) {
        return existing;
    }
    const auto& sinks = spdlog::default_logger()->sinks();
    auto logger = std::make_shared<spdlog::logger>(name, sinks.begin(), sinks.end());
    spdlog::initialize_logger(logger);
    return logger;
}

}  // namespace

spdlog::logger& engine() {
    static const std::shared_ptr<spdlog::logger> logger = get_or_register("tarvine_engine::engine");
    return *logger;
}

spdlog::logger& action() {
    static const std::shared_ptr<spdlog::logger> logger = get_or_register("tarvine_engine::action");
    return *logger;
}

}  // namespace tarvine::engine::log
