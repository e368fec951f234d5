#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tarvine::ai {

// The generic JSON value of the assistant: requests built for providers,
// replies read back, tool arguments. Object keys are kept in ascending byte
// order, so a value written twice reads the same.
using Json = nlohmann::json;

// A JSON text that could not be read. `message` is the whole text,
// "trailing characters at line 1 column 4": the reader's description, then
// the line (from 1) and the column (the 1-based byte within the line, 0 at
// the start of an empty line or an empty text).
struct JsonError {
    std::string message;
    std::size_t line = 0;
    std::size_t column = 0;

    bool operator==(const JsonError&) const = default;
};

// Reads exactly one JSON value with only white space around it. Never throws.
// Refuses nesting 128 arrays or objects deep ("recursion limit exceeded"),
// anything but white space after the value ("trailing characters"), text that
// is not UTF-8 and every other malformed text, with the reader's own
// description ("EOF while parsing a value", "expected `,` or `}`", ...).
// Of keys repeated in one object the last one wins.
[[nodiscard]] std::expected<Json, JsonError> parse_json(std::string_view text);

// One-line JSON text with no spaces. Never throws: a string that is not UTF-8
// has each bad byte written as U+FFFD.
[[nodiscard]] std::string write_compact(const Json& value);

}  // namespace tarvine::ai
