#pragma once

#include <string_view>

namespace tarvine::settings::detail {

// Well-formed UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool valid_utf8(std::string_view bytes);

// True when every character is Unicode white space (the empty string too).
// A byte that does not start a well-formed character counts as non-blank.
bool is_blank(std::string_view text);

}  // namespace tarvine::settings::detail
