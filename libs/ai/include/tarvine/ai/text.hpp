#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tarvine/fs/utf8.hpp"

namespace tarvine::ai {

// Unicode White_Space, the trim at both ends and the blank test: the whole
// program's one definition.
using fs::utf8::is_blank;
using fs::utf8::is_white_space;
using fs::utf8::trim_white_space;

// Well-formed UTF-8.
[[nodiscard]] bool is_utf8(std::string_view text);

// The longest start of `text` of at most `max_bytes` bytes that does not end
// inside a multi-byte character.
[[nodiscard]] std::string_view cut_at_char_boundary(std::string_view text, std::size_t max_bytes);

// Every occurrence of `key` in `text` replaced by "[redacted]". Keys shorter
// than 8 bytes are left alone: they would match ordinary words.
[[nodiscard]] std::string redact_key(std::string_view text, std::string_view key);

}  // namespace tarvine::ai
