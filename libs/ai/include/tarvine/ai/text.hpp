#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvine::ai {

// Unicode White_Space (U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
[[nodiscard]] bool is_white_space(char32_t c);

// `text` without white space at either end. Bytes that are not UTF-8 are
// never white space.
[[nodiscard]] std::string_view trim_white_space(std::string_view text);

// True when `text` is empty or only white space.
[[nodiscard]] bool is_blank(std::string_view text);

// Well-formed UTF-8.
[[nodiscard]] bool is_utf8(std::string_view text);

// The longest start of `text` of at most `max_bytes` bytes that does not end
// inside a multi-byte character.
[[nodiscard]] std::string_view cut_at_char_boundary(std::string_view text, std::size_t max_bytes);

// Every occurrence of `key` in `text` replaced by "[redacted]". Keys shorter
// than 8 bytes are left alone: they would match ordinary words.
[[nodiscard]] std::string redact_key(std::string_view text, std::string_view key);

}  // namespace tarvine::ai
