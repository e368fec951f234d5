#include "drafts/log.hpp"

#include <mutex>
#include <string>

#include <spdlog/spdlog.h>

namespace tarvine::desktop::drafts {

std::shared_ptr<spdlog::logger> module_logger(std::string_view target) {
    static std::mutex mutex;
    const std::string name(target);
    std::lock_guard lock(mutex);
    if (auto existing = spdlog::get(name)) return existing;
    auto logger = spdlog::default_logger()->clone(name);
    try {
        spdlog::register_logger(logger);
    } catch (const spdlog::spdlog_ex&) {
        // Registered meanwhile by someone not going through this function.
        if (auto existing = spdlog::get(name)) return existing;
    }
    return logger;
}

void log_warning(std::string_view target, std::string_view message,
                 std::initializer_list<LogField> fields) {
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
    module_logger(target)->warn(line);
}

}  // namespace tarvine::desktop::drafts
