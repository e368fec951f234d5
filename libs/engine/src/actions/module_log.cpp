#include "module_log.hpp"

#include <memory>

#include <spdlog/spdlog.h>

namespace tarvine::engine::log {

spdlog::logger& module(const std::string& target) {
    if (auto existing = spdlog::get(target)) {
        return *existing;
    }
    const auto& sinks = spdlog::default_logger()->sinks();
    auto logger = std::make_shared<spdlog::logger>(target, sinks.begin(), sinks.end());
    spdlog::initialize_logger(logger);
    return *spdlog::get(target);
}

}  // namespace tarvine::engine::log
