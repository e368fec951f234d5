#include "audio/log.hpp"

#include <memory>
#include <string>

#include <spdlog/spdlog.h>

namespace tarvine::desktop::audio {

spdlog::logger& logger() {
    static const std::shared_ptr<spdlog::logger> instance = [] {
        const std::string name(kLogTarget);
        if (auto existing = spdlog::get(name)) return existing;
        const auto& sinks = spdlog::default_logger()->sinks();
        auto made = std::make_shared<spdlog::logger>(name, sinks.begin(), sinks.end());
        spdlog::initialize_logger(made);
        return made;
    }();
    return *instance;
}

void log_stream_error(std::string_view text) {
    logger().warn("audio stream error: {}", text);
}

}  // namespace tarvine::desktop::audio
