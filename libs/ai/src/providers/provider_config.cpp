#include "tarvine/ai/providers/provider_config.hpp"

#include <cstdlib>

#include <fmt/format.h>

#include "tarvine/ai/providers/endpoints.hpp"
#include "tarvine/ai/providers/model_catalog.hpp"
#include "tarvine/ai/text.hpp"
#include "tarvine/settings/settings.hpp"

namespace tarvine::ai {

namespace {

std::string redact_optional(std::string_view text, const std::optional<std::string>& key) {
    return key ? redact_key(text, *key) : std::string(text);
}

bool has_control_character(std::string_view key) {
    for (const char c : key) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return true;
    }
    return false;
}

}  // namespace

std::string normalize_base_url(std::string_view url) {
    while (!url.empty() && url.back() == '/') url.remove_suffix(1);
    return std::string(url);
}

ChatCompletionsClient ChatCompletionsClient::create(std::string_view base_url, std::string model,
                                                    std::optional<std::string> api_key, OpenRouterRouting routing) {
    return ChatCompletionsClient{normalize_base_url(base_url), std::move(model), std::move(api_key),
                                 std::move(routing), net::HttpAgent(std::chrono::seconds(10))};
}

std::string ChatCompletionsClient::redact(std::string_view text) const { return redact_optional(text, api_key); }

ResponsesClient ResponsesClient::create(std::string_view base_url, std::string model,
                                        std::optional<std::string> api_key, bool reasoning_summaries) {
    return ResponsesClient{normalize_base_url(base_url),
                           std::move(model),
                           std::move(api_key),
                           reasoning_summaries,
                           net::HttpAgent(std::chrono::seconds(10)),
                           std::make_unique<ContinuationSlot>()};
}

std::string ResponsesClient::redact(std::string_view text) const { return redact_optional(text, api_key); }

std::expected<void, std::string> validate_ai_settings(const settings::Settings& s) {
    using settings::AiSource;
    if (!s.ai_configured()) {
        switch (s.ai.source) {
            case AiSource::Local: return std::unexpected("Local AI needs a base URL and a supported model.");
            case AiSource::OpenRouter: return std::unexpected("OpenRouter needs an API key and a supported model.");
            case AiSource::Custom: return std::unexpected("Advanced AI needs an endpoint URL and a model name.");
        }
    }
    const std::string_view model = trim_white_space(s.ai.model);
    if (s.ai.source == AiSource::Local && model_catalog_lookup(model) == nullptr) {
        return std::unexpected(fmt::format("Model '{}' is not in the supported local list.", model));
    }
    if (s.ai.source == AiSource::OpenRouter && openrouter_model_lookup(model) == nullptr) {
        return std::unexpected(fmt::format("Model '{}' is not in the supported OpenRouter list.", model));
    }
    return {};
}

std::expected<std::optional<std::string>, std::string> resolve_ai_key(const std::optional<std::string>& api_key,
                                                                      const std::optional<std::string>& api_key_env) {
    std::optional<std::string> key;
    if (api_key_env) {
        // A name with a NUL in it cannot name a variable; getenv would stop there.
        const char* value =
            api_key_env->find('\0') == std::string::npos ? std::getenv(api_key_env->c_str()) : nullptr;
        if (value == nullptr || *value == '\0' || !is_utf8(value)) {
            return std::unexpected(
                fmt::format("api_key_env points at '{}' but that environment variable is unset", *api_key_env));
        }
        key = std::string(value);
    } else if (api_key) {
        key = *api_key;
    }
    if (key && has_control_character(*key)) {
        return std::unexpected("the API key contains a line break or control character");
    }
    return key;
}

ProviderConfig build_provider_config(std::string_view base_url, std::string model, std::optional<std::string> api_key,
                                     bool responses, bool summaries_off, OpenRouterRouting routing) {
    if (responses) {
        return ResponsesClient::create(base_url, std::move(model), std::move(api_key), !summaries_off);
    }
    return ChatCompletionsClient::create(base_url, std::move(model), std::move(api_key), std::move(routing));
}

ProviderConfig custom_provider_config(std::string_view base_url, std::string model, std::optional<std::string> api_key,
                                      bool responses, bool summaries_off) {
    return build_provider_config(base_url, std::move(model), std::move(api_key), responses, summaries_off,
                                 neutral_routing());
}

OpenRouterRouting openrouter_routing(std::string_view model) {
    OpenRouterRouting routing{std::nullopt, false, true};
    if (const auto* row = openrouter_model_lookup(model); row != nullptr && row->routing) {
        routing.order = std::vector<std::string>(row->routing->order.begin(), row->routing->order.end());
        routing.allow_fallbacks = row->routing->allow_fallbacks;
    }
    return routing;
}

std::expected<ProviderConfig, std::string> resolve_provider(const settings::Settings& s) {
    using settings::AiSource;
    if (auto valid = validate_ai_settings(s); !valid) return std::unexpected(std::move(valid.error()));
    auto key = resolve_ai_key(s.ai.api_key, s.ai.api_key_env);
    if (!key) return std::unexpected(std::move(key.error()));

    std::string model(trim_white_space(s.ai.model));
    switch (s.ai.source) {
        case AiSource::Local:
            // Local servers always speak Chat Completions.
            return ChatCompletionsClient::create(trim_white_space(s.ai.base_url), std::move(model), std::move(*key),
                                                 neutral_routing());
        case AiSource::OpenRouter: {
            if (!*key) {
                return std::unexpected("OpenRouter requires an API key (paste it in Settings or set api_key_env).");
            }
            OpenRouterRouting routing = openrouter_routing(model);
            return ChatCompletionsClient::create(openrouter_api_base, std::move(model), std::move(*key),
                                                 std::move(routing));
        }
        case AiSource::Custom:
            return build_provider_config(trim_white_space(s.ai.base_url), std::move(model), std::move(*key),
                                         s.ai.api_protocol == settings::ApiProtocol::Responses,
                                         s.ai.reasoning_summary == settings::ReasoningSummary::Off,
                                         neutral_routing());
    }
    return std::unexpected("unknown AI source");
}

void provider_headers(const ChatCompletionsClient& client, net::Request& request) {
    if (client.api_key) {
        request.headers.push_back({"Authorization", "Bearer " + *client.api_key});
    }
    if (client.routing.openrouter) {
        request.headers.push_back({"HTTP-Referer", std::string(product_web_address)});
        request.headers.push_back({"X-Title", std::string(product_title)});
    }
}

}  // namespace tarvine::ai
