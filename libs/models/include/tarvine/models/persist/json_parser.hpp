#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "tarvine/models/persist/json_value.hpp"

namespace tarvine::models::persist {

// A syntax error of a document text. `message` is the whole text shown to the
// user, "trailing characters at line 1 column 4"; line counts from 1, column
// is the 1-based byte offset within the line (0 at the start of an empty line
// or of an empty text).
struct JsonSyntaxError {
    std::string message;
    std::size_t line = 0;
    std::size_t column = 0;

    bool operator==(const JsonSyntaxError&) const = default;
};

// Arrays and objects may nest this deep; opening one more fails.
inline constexpr int kJsonMaxDepth = 127;

// Parses a whole document: exactly one value (RFC 8259), with only space,
// tab, line feed and carriage return around it. Strings must be UTF-8.
[[nodiscard]] std::expected<JsonValue, JsonSyntaxError> parse_json(std::string_view text);

// " at line L column C" of a byte offset into `text` (both counted from 1),
// the form in which syntax errors name their place; empty for kNoOffset.
[[nodiscard]] std::string place_text(std::string_view text, std::size_t offset);

}  // namespace tarvine::models::persist
