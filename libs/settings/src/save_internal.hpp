#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace tarvine::settings::detail {

// ".{file name}.tarvine-{kind}-{pid}-{n}" beside `target` (in the current
// folder when `target` has no parent).
std::filesystem::path sibling_name(const std::filesystem::path& target, std::string_view kind, long pid,
                                   std::uint64_t n);

}  // namespace tarvine::settings::detail
