#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarvine::desktop::preview_worker {

// Ids travel as decimal text: an optional leading '+', then digits only;
// anything else, and a value past 64 bits, is refused.
[[nodiscard]] std::optional<std::uint64_t> parse_id(std::string_view text);

}  // namespace tarvine::desktop::preview_worker
