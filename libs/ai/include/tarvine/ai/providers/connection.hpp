#pragma once

// The settings screen's connection test and model listing: one GET of the
// endpoint's "/models", on the screen's own background thread.

#include <chrono>
#include <expected>
#include <string>
#include <vector>

#include "tarvine/ai/providers/provider_config.hpp"
#include "tarvine/ai/providers/provider_error.hpp"

namespace tarvine::ai {

// A server that accepts and never answers must not hold the settings thread
// (and the program's exit) forever.
inline constexpr std::chrono::milliseconds models_request_limit{30'000};

// A /models body larger than this is refused.
inline constexpr std::size_t models_body_limit = 16u << 20;

// The ids of the models a Chat Completions endpoint lists.
[[nodiscard]] std::expected<std::vector<std::string>, ProviderError> chat_list_models(
    ChatCompletionsClient& client, std::chrono::milliseconds limit = models_request_limit);

// "Connected.", "Connected · 1 model available.", "Connected · {n} models available."
[[nodiscard]] std::expected<std::string, ProviderError> test_chat_connection(
    ChatCompletionsClient& client, std::chrono::milliseconds limit = models_request_limit);
[[nodiscard]] std::expected<std::string, ProviderError> test_responses_connection(
    ResponsesClient& client, std::chrono::milliseconds limit = models_request_limit);

[[nodiscard]] std::expected<std::string, ProviderError> test_provider_connection(
    ProviderConfig& config, std::chrono::milliseconds limit = models_request_limit);
// Only Chat Completions endpoints list their models.
[[nodiscard]] std::expected<std::vector<std::string>, ProviderError> list_provider_models(
    ProviderConfig& config, std::chrono::milliseconds limit = models_request_limit);

}  // namespace tarvine::ai
