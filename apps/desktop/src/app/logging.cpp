#include "app/logging.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <spdlog/cfg/env.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace tarvine::desktop::app {

namespace {

[[noreturn]] void install_failed() {
    std::fputs("Unable to install global subscriber\n", stderr);
    std::fflush(stderr);
    std::abort();
}

}  // namespace

void init_logging() {
    static std::atomic<bool> installed{false};
    if (installed.exchange(true)) install_failed();
    try {
        auto sink = std::make_shared<spdlog::sinks::stdout_color_sink_mt>();
        const char* no_color = std::getenv("NO_COLOR");
        if (no_color != nullptr && no_color[0] != '\0') sink->set_color_mode(spdlog::color_mode::never);
        auto logger = std::make_shared<spdlog::logger>("tarvine_desktop", std::move(sink));
        logger->set_level(spdlog::level::info);
        spdlog::set_default_logger(logger);
        // Set as the registry's formatter, not only the sink's: a library
        // that makes its logger over the default sinks through spdlog's
        // initialize_logger sets the registry's formatter on those shared
        // sinks.
        spdlog::set_formatter(std::make_unique<spdlog::pattern_formatter>(
            "%Y-%m-%dT%H:%M:%S.%fZ %^%5l%$ %n: %v", spdlog::pattern_time_type::utc));
        spdlog::set_level(spdlog::level::info);
        // Leaves the level alone when the variable is absent; entries it
        // cannot parse are skipped.
        spdlog::cfg::load_env_levels();
    } catch (const spdlog::spdlog_ex&) {
        install_failed();
    }
}

}  // namespace tarvine::desktop::app
