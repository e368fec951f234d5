#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tarvine::ai {

// Standard Base64 (RFC 4648 alphabet) with "=" padding.
[[nodiscard]] std::string base64_encode(std::span<const std::uint8_t> bytes);
[[nodiscard]] std::string base64_encode(std::string_view bytes);

}  // namespace tarvine::ai
