#include "tarvine/ai/providers/responses_input.hpp"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace tarvine::ai {

namespace {

Json input_text(std::string text) { return Json{{"type", "input_text"}, {"text", std::move(text)}}; }

void append_items(const ConversationMessage& m, std::vector<Json>& out) {
    if (const auto* u = std::get_if<message::User>(&m)) {
        Json content = Json::array({input_text(u->content)});
        for (const auto& img : u->images) content.push_back(image_input(img));
        out.push_back(Json{{"role", "user"}, {"content", std::move(content)}});
    } else if (const auto* a = std::get_if<message::Assistant>(&m)) {
        if (!a->content.empty()) {
            out.push_back(Json{{"role", "assistant"},
                               {"content", Json::array({Json{{"type", "output_text"}, {"text", a->content}}})}});
        }
        for (auto& item : function_call_items(a->tool_calls)) out.push_back(std::move(item));
    } else if (std::holds_alternative<message::ToolResult>(m)) {
        out.push_back(tool_result_input(m));
    }
}

std::size_t count(std::span<const ConversationMessage> messages) { return messages.size(); }

}  // namespace

Json image_input(const ImageAttachment& image) {
    return Json{{"type", "input_image"}, {"image_url", image_data_url(image)}, {"detail", "auto"}};
}

std::vector<Json> function_call_items(std::span<const ToolCall> calls) {
    std::vector<Json> out;
    out.reserve(calls.size());
    for (const auto& c : calls) {
        out.push_back(Json{{"type", "function_call"},
                           {"call_id", c.id},
                           {"name", c.name},
                           {"arguments", write_compact(c.arguments)}});
    }
    return out;
}

Json tool_result_input(const ConversationMessage& message) {
    const auto* r = std::get_if<message::ToolResult>(&message);
    if (r == nullptr) {
        std::fputs("internal error: entered unreachable code: tool_result_input requires a tool result\n", stderr);
        std::abort();
    }
    if (r->images.empty()) {
        return Json{{"type", "function_call_output"}, {"call_id", r->call_id}, {"output", r->content}};
    }
    std::string text = r->content + "\n[attachments: ";
    for (std::size_t i = 0; i < r->images.size(); ++i) {
        if (i > 0) text += ", ";
        text += r->images[i].label;
    }
    text += "]";
    Json output = Json::array({input_text(std::move(text))});
    for (const auto& img : r->images) output.push_back(image_input(img));
    return Json{{"type", "function_call_output"}, {"call_id", r->call_id}, {"output", std::move(output)}};
}

std::vector<Json> input_items(std::span<const ConversationMessage> messages) {
    std::vector<Json> out;
    out.reserve(messages.size());
    for (const auto& m : messages) append_items(m, out);
    return out;
}

Json responses_tools(std::span<const ToolDefinition> tools) {
    Json out = Json::array();
    for (const auto& t : tools) {
        out.push_back(Json{{"type", "function"},
                           {"name", t.name},
                           {"description", t.description},
                           {"parameters", t.parameters},
                           {"strict", false}});
    }
    return out;
}

bool continuation_matches(const ResponsesContinuation& c, std::span<const ConversationMessage> messages) {
    if (c.assistant_index >= messages.size()) return false;
    const auto* a = std::get_if<message::Assistant>(&messages[c.assistant_index]);
    if (a == nullptr) return false;
    std::set<std::string> ids;
    for (const auto& call : a->tool_calls) ids.insert(call.id);
    if (ids != c.call_ids) return false;
    std::set<std::string> answered;
    for (std::size_t i = c.assistant_index + 1; i < messages.size(); ++i) {
        if (const auto* r = std::get_if<message::ToolResult>(&messages[i]); r && c.call_ids.contains(r->call_id)) {
            answered.insert(r->call_id);
        }
    }
    return answered.size() == c.call_ids.size();
}

std::vector<Json> answered_tool_results(const ResponsesContinuation& c, std::span<const ConversationMessage> messages) {
    std::vector<Json> out;
    for (std::size_t i = c.assistant_index + 1; i < messages.size(); ++i) {
        if (const auto* r = std::get_if<message::ToolResult>(&messages[i]); r && c.call_ids.contains(r->call_id)) {
            out.push_back(tool_result_input(messages[i]));
        }
    }
    return out;
}

std::vector<Json> continuation_input(const ResponsesClient& client, std::span<const ConversationMessage> messages) {
    std::optional<ResponsesContinuation> stored;
    if (client.continuation) {
        std::lock_guard lock(client.continuation->mutex);
        stored = client.continuation->value;
    }
    if (!stored || !continuation_matches(*stored, messages)) return input_items(messages);
    auto out = input_items(messages.first(std::min<std::size_t>(stored->prefix_len, messages.size())));
    for (auto& item : stored->items) out.push_back(std::move(item));
    for (auto& item : answered_tool_results(*stored, messages)) out.push_back(std::move(item));
    return out;
}

void update_continuation(const ResponsesClient& client, std::span<const ConversationMessage> messages,
                         std::span<const ToolCall> tool_calls, std::span<const Json> output_items) {
    if (!client.continuation) return;
    std::lock_guard lock(client.continuation->mutex);
    auto stored = std::exchange(client.continuation->value, std::nullopt);
    if (tool_calls.empty()) return;
    ResponsesContinuation next;
    if (stored && continuation_matches(*stored, messages)) {
        next.items = std::move(stored->items);
        for (auto& item : answered_tool_results(*stored, messages)) next.items.push_back(std::move(item));
        next.prefix_len = stored->prefix_len;
    } else {
        next.prefix_len = count(messages);
    }
    next.items.insert(next.items.end(), output_items.begin(), output_items.end());
    for (const auto& call : tool_calls) next.call_ids.insert(call.id);
    next.assistant_index = count(messages);
    client.continuation->value = std::move(next);
}

void clear_continuation(const ResponsesClient& client) {
    if (!client.continuation) return;
    std::lock_guard lock(client.continuation->mutex);
    client.continuation->value.reset();
}

}  // namespace tarvine::ai
