#pragma once

#include <string_view>

namespace tarvine::ai {

// OpenRouter's OpenAI-compatible API; requests append "/chat/completions" or
// "/models".
inline constexpr std::string_view openrouter_api_base = "https://openrouter.ai/api/v1";

// Sent to OpenRouter as "HTTP-Referer" for attribution. The program has no
// site of its own, so this is a name under a reserved top-level domain.
inline constexpr std::string_view product_web_address = "https://tarvine.invalid";

// Sent to OpenRouter as "X-Title".
inline constexpr std::string_view product_title = "Tarvine";

}  // namespace tarvine::ai
