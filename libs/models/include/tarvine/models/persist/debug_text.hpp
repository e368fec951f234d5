#pragma once

#include <string>
#include <string_view>

namespace tarvine::models::persist {

// Text between double quotes as diagnostics show it: a quotation mark or
// backslash gets a backslash, tab, line feed, carriage return and NUL their
// short escapes (\t \n \r \0), other control characters \u{1f}. Everything
// else, non-ASCII included, stands as is.
[[nodiscard]] std::string debug_quoted(std::string_view s);

}  // namespace tarvine::models::persist
