#pragma once

// One model round trip over the Responses protocol: the conversation as input
// items (with the continuation), streamed answer and reasoning-summary
// fragments, the output items gathered and their function calls read.

#include <atomic>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "tarvine/ai/agent/conversation.hpp"
#include "tarvine/ai/json.hpp"
#include "tarvine/ai/providers/provider_config.hpp"
#include "tarvine/ai/providers/provider_error.hpp"
#include "tarvine/ai/providers/responses_events.hpp"
#include "tarvine/ai/providers/sse.hpp"

namespace tarvine::ai {

// Appends the "text" of an "output_text" part of an output message; any
// other part adds nothing.
void output_text_of_part(std::string& text, const Json& part);

// The message parts' texts of every "message" item, joined.
[[nodiscard]] std::string collect_output_text(std::span<const Json> items);
// The summary texts of every "reasoning" item, joined.
[[nodiscard]] std::string collect_reasoning_summary(std::span<const Json> items);
[[nodiscard]] std::expected<ToolCall, ProviderError> function_call_to_tool_call(const Json& item);
[[nodiscard]] std::expected<std::vector<ToolCall>, ProviderError> tool_calls_from_output(std::span<const Json> items);
// The envelope's error message, or "unknown provider error".
[[nodiscard]] std::string failure_message(const ResponseEnvelope& envelope);

// The request body; the input items come from the continuation.
[[nodiscard]] Json responses_body(const ResponsesClient& client, const ModelRequest& request);

[[nodiscard]] std::expected<ModelReply, ProviderError> responses_turn(
    ResponsesClient& client, const ModelRequest& request, const std::atomic<bool>& cancel, const StreamSink& sink,
    const BackoffSleeper& sleeper = real_sleeper());

}  // namespace tarvine::ai
