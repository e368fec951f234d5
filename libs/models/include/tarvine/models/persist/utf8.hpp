#pragma once

#include <string_view>

namespace tarvine::models::persist {

// Whether the bytes are well-formed UTF-8: no overlong forms, no surrogate
// code points, nothing above U+10FFFF, no truncated sequence.
[[nodiscard]] bool is_valid_utf8(std::string_view s);

}  // namespace tarvine::models::persist
