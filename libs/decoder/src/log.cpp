#include "log.hpp"

#include <spdlog/spdlog.h>

namespace tarvine::decoder::log {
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

spdlog::logger& ffmpeg() {
    static const std::shared_ptr<spdlog::logger> logger = make("tarvine_decoder::ffmpeg");
    return *logger;
}

spdlog::logger& vaapi() {
    static const std::shared_ptr<spdlog::logger> logger = make("tarvine_decoder::ffmpeg_vaapi");
    return *logger;
}

}  // namespace tarvine::decoder::log
