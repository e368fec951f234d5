#include "tarvine/core/log.hpp"

#include <mutex>

#include <spdlog/spdlog.h>

namespace tarvine::core {

std::shared_ptr<spdlog::logger> module_logger(std::string_view target) {
    static std::mutex mutex;
    const std::string name(target);
    std::lock_guard lock(mutex);
    if (auto existing = spdlog::get(name)) return existing;
    auto logger = spdlog::default_logger()->clone(name);
    try {
        spdlog::register_logger(logger);
    } catch (const spdlog::spdlog_ex&) {
        // Registered meanwhile by code that does not go through this function.
        if (auto existing = spdlog::get(name)) return existing;
    }
    return logger;
}

void append_field(std::string& line, std::string_view key, std::string_view value) {
    line.push_back(' ');
    line.append(key);
    line.append("=\"");
    for (char c : value) {
        if (c == '"' || c == '\\') line.push_back('\\');
        line.push_back(c);
    }
    line.push_back('"');
}

}  // namespace tarvine::core
