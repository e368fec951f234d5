#include "preview_worker/log.hpp"

#include <mutex>

#include <spdlog/spdlog.h>

namespace tarvine::desktop::preview_worker {

std::shared_ptr<spdlog::logger> module_logger(std::string_view target) {
    static std::mutex mutex;
    const std::string name(target);
    std::lock_guard lock(mutex);
    if (auto existing = spdlog::get(name)) return existing;
    auto logger = spdlog::default_logger()->clone(name);
    try {
        spdlog::register_logger(logger);
    } catch (const spdlog::spdlog_ex&) {
        if (auto existing = spdlog::get(name)) return existing;
    }
    return logger;
}

void log_event(std::string_view target, spdlog::level::level_enum level, std::string_view message,
               std::initializer_list<LogField> fields) {
    auto logger = module_logger(target);
    if (!logger->should_log(level)) return;
    std::string line(message);
    for (const auto& [key, value] : fields) {
        line.push_back(' ');
        line.append(key);
        line.append("=\"");
        for (char c : value) {
            if (c == '"' || c == '\\') line.push_back('\\');
            line.push_back(c);
        }
        line.push_back('"');
    }
    logger->log(level, line);
}

}  // namespace tarvine::desktop::preview_worker
