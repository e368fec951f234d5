#include "tarvine/ai/agent/model_client.hpp"

#include <string>
#include <utility>

#include "tarvine/ai/providers/openai_compat.hpp"
#include "tarvine/ai/providers/openai_responses.hpp"

namespace tarvine::ai {

std::expected<ModelReply, ProviderError> send_provider_request(ProviderConfig& config, const ModelRequest& request,
                                                               const std::atomic<bool>& cancel,
                                                               const StreamSink& sink) {
    if (auto* chat = std::get_if<ChatCompletionsClient>(&config)) {
        return chat_completions_turn(*chat, request, cancel, sink);
    }
    return responses_turn(std::get<ResponsesClient>(config), request, cancel, sink);
}

StreamSink forward_stream_delta(AgentEventSink events) {
    return [events = std::move(events)](const StreamDelta& delta) {
        if (delta.kind == StreamDeltaKind::Reasoning) {
            events(agent_event::ReasoningDelta{std::string(delta.text)});
        } else {
            events(agent_event::TextDelta{std::string(delta.text)});
        }
    };
}

std::expected<ModelReply, ProviderError> ProviderModelClient::send_provider_request(const ModelRequest& request,
                                                                                    const std::atomic<bool>& cancel,
                                                                                    const StreamSink& sink) {
    return ai::send_provider_request(config_, request, cancel, sink);
}

}  // namespace tarvine::ai
