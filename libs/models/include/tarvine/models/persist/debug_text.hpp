#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvine::models::persist {

// A quoted text stops after this many characters, then "…".
inline constexpr std::size_t kMaxQuotedChars = 200;

// Text as diagnostics show it: a quotation mark or backslash gets a
// backslash, tab, line feed, carriage return and NUL their short escapes
// (\t \n \r \0), other control characters (C0, DEL and C1) \u{1f}.
// Everything else, non-ASCII included, stands as is. Only the first
// kMaxQuotedChars characters are shown, then "…".
[[nodiscard]] std::string debug_escaped(std::string_view s);
// The same between double quotes.
[[nodiscard]] std::string debug_quoted(std::string_view s);

}  // namespace tarvine::models::persist
