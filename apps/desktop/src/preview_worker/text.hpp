#pragma once

#include <string_view>

namespace tarvine::desktop::preview_worker {

// The text without Unicode white space at either end; bytes that are not
// UTF-8 count as text.
[[nodiscard]] std::string_view trim_white_space(std::string_view text);

}  // namespace tarvine::desktop::preview_worker
