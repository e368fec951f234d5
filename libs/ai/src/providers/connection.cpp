#include "tarvine/ai/providers/connection.hpp"

#include <utility>

#include <fmt/format.h>

#include "tarvine/ai/json.hpp"
#include "tarvine/ai/providers/error_body.hpp"

namespace tarvine::ai {

namespace {

constexpr std::size_t error_body_keep = 200;

template <class Client>
std::expected<Json, ProviderError> fetch_models(Client& client, net::Request request, std::chrono::milliseconds limit) {
    request.url = client.base_url + "/models";
    request.options.timeout = limit;
    auto response = client.http.send(request);
    if (!response) return std::unexpected(provider_error::Transport{client.redact(response.error().message)});
    if (response->status() >= 400) {
        return std::unexpected(provider_error::HttpStatus{
            response->status(), client.redact(read_error_body(*response, error_body_keep))});
    }
    auto body = response->read_text(models_body_limit);
    if (!body) {
        if (body.error().message.starts_with("body is larger than")) {
            return std::unexpected(provider_error::Transport{"reading /models: response larger than 16 MiB"});
        }
        return std::unexpected(provider_error::Transport{"reading /models: " + client.redact(body.error().message)});
    }
    auto parsed = parse_json(*body);
    if (!parsed) return std::unexpected(provider_error::InvalidResponse{"bad /models response: " + parsed.error().message});
    return std::move(*parsed);
}

const Json* data_array(const Json& body) {
    if (!body.is_object()) return nullptr;
    const auto it = body.find("data");
    return it != body.end() && it->is_array() ? &*it : nullptr;
}

std::string connected_text(std::size_t n) {
    if (n == 0) return "Connected.";
    if (n == 1) return "Connected \xC2\xB7 1 model available.";
    return fmt::format("Connected \xC2\xB7 {} models available.", n);
}

}  // namespace

std::expected<std::vector<std::string>, ProviderError> chat_list_models(ChatCompletionsClient& client,
                                                                        std::chrono::milliseconds limit) {
    net::Request request;
    provider_headers(client, request);
    auto body = fetch_models(client, std::move(request), limit);
    if (!body) return std::unexpected(std::move(body.error()));
    std::vector<std::string> ids;
    if (const auto* data = data_array(*body)) {
        for (const auto& element : *data) {
            if (!element.is_object()) continue;
            const auto id = element.find("id");
            if (id != element.end() && id->is_string()) ids.push_back(id->get<std::string>());
        }
    }
    return ids;
}

std::expected<std::string, ProviderError> test_chat_connection(ChatCompletionsClient& client,
                                                              std::chrono::milliseconds limit) {
    auto ids = chat_list_models(client, limit);
    if (!ids) return std::unexpected(std::move(ids.error()));
    return connected_text(ids->size());
}

std::expected<std::string, ProviderError> test_responses_connection(ResponsesClient& client,
                                                                   std::chrono::milliseconds limit) {
    net::Request request;
    if (client.api_key) request.headers.push_back({"Authorization", "Bearer " + *client.api_key});
    auto body = fetch_models(client, std::move(request), limit);
    if (!body) return std::unexpected(std::move(body.error()));
    const auto* data = data_array(*body);
    return connected_text(data != nullptr ? data->size() : 0);
}

std::expected<std::string, ProviderError> test_provider_connection(ProviderConfig& config,
                                                                  std::chrono::milliseconds limit) {
    if (auto* chat = std::get_if<ChatCompletionsClient>(&config)) return test_chat_connection(*chat, limit);
    return test_responses_connection(std::get<ResponsesClient>(config), limit);
}

std::expected<std::vector<std::string>, ProviderError> list_provider_models(ProviderConfig& config,
                                                                           std::chrono::milliseconds limit) {
    if (auto* chat = std::get_if<ChatCompletionsClient>(&config)) return chat_list_models(*chat, limit);
    return std::unexpected(
        provider_error::InvalidResponse{"list_models is only available for Chat Completions endpoints"});
}

}  // namespace tarvine::ai
