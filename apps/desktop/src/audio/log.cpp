#include "audio/log.hpp"

#include <memory>

#include <spdlog/spdlog.h>

#include "tarvine/core/log.hpp"

namespace tarvine::desktop::audio {

spdlog::logger& logger() {
    static const std::shared_ptr<spdlog::logger> instance = core::module_logger(kLogTarget);
    return *instance;
}

void log_stream_error(std::string_view text) {
    logger().warn("audio stream error: {}", text);
}

}  // namespace tarvine::desktop::audio
