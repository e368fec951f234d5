#pragma once

// The conversation and tools of a Responses request as input items and tool
// entries, and the continuation that resends a reasoning model's own output
// items in place of the assistant message that answered with tool calls.

#include <span>
#include <vector>

#include "tarvine/ai/agent/conversation.hpp"
#include "tarvine/ai/json.hpp"
#include "tarvine/ai/providers/provider_config.hpp"

namespace tarvine::ai {

// {"detail":"auto","image_url":"data:...;base64,...","type":"input_image"}.
[[nodiscard]] Json image_input(const ImageAttachment& image);
[[nodiscard]] std::vector<Json> function_call_items(std::span<const ToolCall> calls);
// One tool result as its function-call output item. Anything else is a
// broken caller and stops the program.
[[nodiscard]] Json tool_result_input(const ConversationMessage& message);
// System messages give no item: they travel as the request's instructions.
[[nodiscard]] std::vector<Json> input_items(std::span<const ConversationMessage> messages);
[[nodiscard]] Json responses_tools(std::span<const ToolDefinition> tools);

// Whether the conversation answers exactly the calls the continuation holds.
[[nodiscard]] bool continuation_matches(const ResponsesContinuation& c, std::span<const ConversationMessage> messages);
// The results after the stored assistant position that answer stored calls.
[[nodiscard]] std::vector<Json> answered_tool_results(const ResponsesContinuation& c,
                                                      std::span<const ConversationMessage> messages);

// The input items of a request: the plain conversation, or, when the stored
// continuation matches, its leading messages, the stored items and the
// answering results. The lock is held only to copy.
[[nodiscard]] std::vector<Json> continuation_input(const ResponsesClient& client,
                                                   std::span<const ConversationMessage> messages);
// After a successful round trip: kept (extended or restarted) when the reply
// called tools, dropped otherwise.
void update_continuation(const ResponsesClient& client, std::span<const ConversationMessage> messages,
                         std::span<const ToolCall> tool_calls, std::span<const Json> output_items);
void clear_continuation(const ResponsesClient& client);

}  // namespace tarvine::ai
