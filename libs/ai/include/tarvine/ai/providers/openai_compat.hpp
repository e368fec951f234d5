#pragma once

// One model round trip over the OpenAI-compatible Chat Completions protocol:
// the conversation and tools as one streamed POST, answer text handed on as
// it arrives, tool-call fragments assembled into calls.

#include <atomic>
#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tarvine/ai/agent/conversation.hpp"
#include "tarvine/ai/json.hpp"
#include "tarvine/ai/providers/provider_config.hpp"
#include "tarvine/ai/providers/provider_error.hpp"
#include "tarvine/ai/providers/sse.hpp"

namespace tarvine::ai {

// A server never numbers this many calls in one reply; a larger index would
// only grow the fragment table.
inline constexpr std::size_t max_tool_call_index = 1023;

// {"image_url":{"url":"data:...;base64,..."},"type":"image_url"}.
[[nodiscard]] Json image_content_part(const ImageAttachment& image);

[[nodiscard]] Json tool_calls_json(std::span<const ToolCall> calls);
[[nodiscard]] Json tool_specs_json(std::span<const ToolDefinition> tools);
// "{call id}: {label}, {label}" for every result of the run that has images.
[[nodiscard]] std::vector<std::string> attachment_summaries(std::span<const message::ToolResult* const> run);

[[nodiscard]] Json chat_completions_body(const ChatCompletionsClient& client, const ModelRequest& request);

struct ToolCallFragment {
    std::string id;
    std::string name;
    std::string arguments;
};

// The reply as its chunks arrive.
struct ChatStream {
    std::string text;
    std::vector<ToolCallFragment> fragments;
    FinishReason finish = FinishReason::Other;

    // One data payload; answer text goes to the sink.
    [[nodiscard]] std::expected<void, ProviderError> handle_chunk(std::string_view payload, const StreamSink& sink);
    // The reply once the stream is over.
    [[nodiscard]] std::expected<ModelReply, ProviderError> finish_reply() &&;
};

[[nodiscard]] std::expected<std::vector<ToolCall>, ProviderError> assemble_tool_calls(
    std::span<const ToolCallFragment> fragments);

// The error body of a refused request: cut to 500 bytes, and for a 400 that
// speaks of reasoning effort and tools, a hint towards the Responses API.
[[nodiscard]] std::string chat_error_body(net::HttpResponse& response);

[[nodiscard]] std::expected<ModelReply, ProviderError> chat_completions_turn(
    ChatCompletionsClient& client, const ModelRequest& request, const std::atomic<bool>& cancel,
    const StreamSink& sink, const BackoffSleeper& sleeper = real_sleeper());

}  // namespace tarvine::ai
