#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <spdlog/logger.h>

namespace tarvine::core {

// The logger of one module, named after its target ("tarvine_engine::engine").
// Made from the default logger's sinks on first use and registered, so tests
// and the application find it with spdlog::get and a sink added to the default
// logger before that first use sees its events.
std::shared_ptr<spdlog::logger> module_logger(std::string_view target);

// Appends ` key="value"` to an event line: the value quoted, with '"' and '\'
// escaped, so a field never runs into the next one.
void append_field(std::string& line, std::string_view key, std::string_view value);

// The message followed by its key="value" fields.
template <class Fields>
std::string with_fields(std::string_view message, const Fields& fields) {
    std::string line(message);
    for (const auto& [key, value] : fields) append_field(line, key, value);
    return line;
}

}  // namespace tarvine::core
