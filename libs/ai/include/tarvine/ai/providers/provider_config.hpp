#pragma once

// The AI settings turned into a ready provider configuration: which protocol
// to speak, where, with which model, key, routing and HTTP agent. Nothing
// here sends a request.
//
// These records hold API keys: there is deliberately no formatter or stream
// operator for them, and texts built from replies pass through `redact`.

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tarvine/ai/json.hpp"
#include "tarvine/net/http_agent.hpp"

namespace tarvine::settings {
struct Settings;
}

namespace tarvine::ai {

struct OpenRouterRouting {
    // OpenRouter provider names to try in order; absent = no preference.
    std::optional<std::vector<std::string>> order;
    bool allow_fallbacks = false;
    // The endpoint is OpenRouter: the attribution headers go out.
    bool openrouter = false;

    bool operator==(const OpenRouterRouting&) const = default;
};

// The routing of Local and Custom endpoints.
[[nodiscard]] inline OpenRouterRouting neutral_routing() { return {}; }

// `url` without any trailing "/".
[[nodiscard]] std::string normalize_base_url(std::string_view url);

// A Chat Completions endpoint.
struct ChatCompletionsClient {
    std::string base_url;  // no trailing "/"
    std::string model;
    std::optional<std::string> api_key;  // sent as a bearer token when present, even empty
    OpenRouterRouting routing;
    net::HttpAgent http;  // connect time-out 10 s, no read time-out

    [[nodiscard]] static ChatCompletionsClient create(std::string_view base_url, std::string model,
                                                      std::optional<std::string> api_key, OpenRouterRouting routing);

    // `text` with every occurrence of the key replaced by "[redacted]".
    [[nodiscard]] std::string redact(std::string_view text) const;
};

// The provider's own output items of the last reply that called tools, kept
// so that a reasoning model keeps its reasoning across the tool-calling turns
// of one prompt.
struct ResponsesContinuation {
    std::vector<Json> items;
    std::set<std::string> call_ids;
    std::uint64_t prefix_len = 0;
    std::uint64_t assistant_index = 0;

    bool operator==(const ResponsesContinuation&) const = default;
};

// The continuation behind its own lock, never held across input or output.
struct ContinuationSlot {
    std::mutex mutex;
    std::optional<ResponsesContinuation> value;
};

// A Responses endpoint.
struct ResponsesClient {
    std::string base_url;  // no trailing "/"
    std::string model;
    std::optional<std::string> api_key;
    bool reasoning_summaries = true;
    net::HttpAgent http;
    std::unique_ptr<ContinuationSlot> continuation;  // starts absent

    [[nodiscard]] static ResponsesClient create(std::string_view base_url, std::string model,
                                                std::optional<std::string> api_key, bool reasoning_summaries);

    [[nodiscard]] std::string redact(std::string_view text) const;
};

using ProviderConfig = std::variant<ChatCompletionsClient, ResponsesClient>;

// Completeness (`Settings::ai_configured`), then the catalogue of the source.
[[nodiscard]] std::expected<void, std::string> validate_ai_settings(const settings::Settings& settings);

// The key: the variable named by `api_key_env` when that is present (even
// blank), else `api_key` as stored, else none. A key holding a line break or
// another control character is refused: it would end up inside a header.
[[nodiscard]] std::expected<std::optional<std::string>, std::string> resolve_ai_key(
    const std::optional<std::string>& api_key, const std::optional<std::string>& api_key_env);

// The settings' provider, or the message saying what is missing.
[[nodiscard]] std::expected<ProviderConfig, std::string> resolve_provider(const settings::Settings& settings);

[[nodiscard]] ProviderConfig build_provider_config(std::string_view base_url, std::string model,
                                                   std::optional<std::string> api_key, bool responses,
                                                   bool summaries_off, OpenRouterRouting routing);

// For a typed endpoint: `build_provider_config` with the neutral routing.
[[nodiscard]] ProviderConfig custom_provider_config(std::string_view base_url, std::string model,
                                                    std::optional<std::string> api_key, bool responses,
                                                    bool summaries_off);

// OpenRouter's routing for a model: the catalogue row's, if it has one.
[[nodiscard]] OpenRouterRouting openrouter_routing(std::string_view model);

// Adds "Authorization" (when the client has a key) and, for OpenRouter, the
// attribution headers "HTTP-Referer" and "X-Title".
void provider_headers(const ChatCompletionsClient& client, net::Request& request);

}  // namespace tarvine::ai
