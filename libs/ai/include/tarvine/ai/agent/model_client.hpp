#pragma once

// The one model client of the turn loop: each round trip goes to the
// protocol client of the resolved provider, and streamed fragments become
// transcript events.

#include <atomic>
#include <expected>

#include "tarvine/ai/agent/conversation.hpp"
#include "tarvine/ai/providers/provider_config.hpp"

namespace tarvine::ai {

[[nodiscard]] std::expected<ModelReply, ProviderError> send_provider_request(ProviderConfig& config,
                                                                             const ModelRequest& request,
                                                                             const std::atomic<bool>& cancel,
                                                                             const StreamSink& sink);

// A sink that hands each fragment on as a ReasoningDelta or TextDelta event.
[[nodiscard]] StreamSink forward_stream_delta(AgentEventSink events);

class ProviderModelClient final : public ModelClient {
public:
    explicit ProviderModelClient(ProviderConfig config) : config_(std::move(config)) {}

    [[nodiscard]] std::expected<ModelReply, ProviderError> send_provider_request(
        const ModelRequest& request, const std::atomic<bool>& cancel, const StreamSink& sink) override;

private:
    ProviderConfig config_;
};

}  // namespace tarvine::ai
