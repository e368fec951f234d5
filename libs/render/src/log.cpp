#include "log.hpp"

#include <spdlog/spdlog.h>

namespace tarvine::render::log {

spdlog::logger& realize() {
    static const std::shared_ptr<spdlog::logger> logger = [] {
        const std::string name = "tarvine_render::render::realize";
        if (auto existing = spdlog::get(name)) {
            return existing;
        }
        const auto& sinks = spdlog::default_logger()->sinks();
        auto l = std::make_shared<spdlog::logger>(name, sinks.begin(), sinks.end());
        spdlog::initialize_logger(l);
        return l;
    }();
    return *logger;
}

}  // namespace tarvine::render::log
