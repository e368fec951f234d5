#include "log.hpp"

#include <spdlog/spdlog.h>

namespace tarvine::render::log {

namespace {

std::shared_ptr<spdlog::logger> make(const std::string& name) {
    if (auto existing = spdlog::get(name)) {
        return existing;
    }
    const auto& sinks = spdlog::default_logger()->sinks();
    auto l = std::make_shared<spdlog::logger>(name, sinks.begin(), sinks.end());
    spdlog::initialize_logger(l);
    return l;
}

}  // namespace

spdlog::logger& realize() {
    static const std::shared_ptr<spdlog::logger> logger = make("tarvine_render::render::realize");
    return *logger;
}

spdlog::logger& media_cache() {
    static const std::shared_ptr<spdlog::logger> logger = make("tarvine_render::render::media_cache");
    return *logger;
}

}  // namespace tarvine::render::log
