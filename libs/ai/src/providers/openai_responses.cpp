#include "tarvine/ai/providers/openai_responses.hpp"

#include <map>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "tarvine/ai/providers/error_body.hpp"
#include "tarvine/ai/providers/responses_input.hpp"
#include "tarvine/ai/text.hpp"

namespace tarvine::ai {

namespace {

constexpr std::size_t error_body_keep = 500;

const std::string* string_member(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

bool has_type(const Json& item, std::string_view type) {
    const auto* t = string_member(item, "type");
    return t != nullptr && *t == type;
}

const Json* array_member(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_array() ? &*it : nullptr;
}

// What the stream has told so far.
struct ResponsesStream {
    std::string text;
    std::string reasoning;
    std::map<std::uint64_t, Json> items;
    std::optional<ResponseEnvelope> terminal;
    bool incomplete = false;

    Json& item_at(std::uint64_t index) {
        auto [it, fresh] = items.try_emplace(index);
        if (fresh) it->second = Json{{"type", "function_call"}};
        return it->second;
    }

    std::expected<SseStep, ProviderError> handle(ResponsesEvent event, const StreamSink& sink) {
        namespace ev = responses_event;
        if (auto* d = std::get_if<ev::OutputTextDelta>(&event)) {
            if (!d->delta.empty()) {
                text += d->delta;
                if (sink) sink(StreamDelta{StreamDeltaKind::Text, d->delta});
            }
        } else if (auto* r = std::get_if<ev::ReasoningSummaryTextDelta>(&event)) {
            if (!r->delta.empty()) {
                reasoning += r->delta;
                if (sink) sink(StreamDelta{StreamDeltaKind::Reasoning, r->delta});
            }
        } else if (auto* a = std::get_if<ev::OutputItemAdded>(&event)) {
            items[a->output_index] = std::move(a->item);
        } else if (auto* o = std::get_if<ev::OutputItemDone>(&event)) {
            items[o->output_index] = std::move(o->item);
        } else if (auto* fd = std::get_if<ev::FunctionCallArgumentsDelta>(&event)) {
            const bool fresh = !items.contains(fd->output_index);
            Json& item = item_at(fd->output_index);
            if (fresh) item["arguments"] = "";
            // Arguments gather only on object items.
            if (item.is_object()) {
                auto it = item.find("arguments");
                if (it != item.end() && it->is_string()) {
                    it->get_ref<std::string&>() += fd->delta;
                } else {
                    item["arguments"] = fd->delta;
                }
            }
        } else if (auto* done = std::get_if<ev::FunctionCallArgumentsDone>(&event)) {
            Json& item = item_at(done->output_index);
            if (item.is_object()) item["arguments"] = std::move(done->arguments);
        } else if (auto* c = std::get_if<ev::Completed>(&event)) {
            terminal = std::move(c->response);
            return SseStep::Stop;
        } else if (auto* i = std::get_if<ev::Incomplete>(&event)) {
            terminal = std::move(i->response);
            incomplete = true;
            return SseStep::Stop;
        } else if (auto* f = std::get_if<ev::Failed>(&event)) {
            return std::unexpected(
                provider_error::InvalidResponse{"Responses request failed: " + failure_message(f->response)});
        } else if (auto* e = std::get_if<ev::Error>(&event)) {
            return std::unexpected(provider_error::InvalidResponse{"Responses stream error: " + e->message});
        }
        return SseStep::Continue;
    }
};

}  // namespace

void output_text_of_part(std::string& text, const Json& part) {
    if (!has_type(part, "output_text")) return;
    if (const auto* t = string_member(part, "text")) text += *t;
}

std::string collect_output_text(std::span<const Json> items) {
    std::string out;
    for (const auto& item : items) {
        if (!has_type(item, "message")) continue;
        if (const auto* content = array_member(item, "content")) {
            for (const auto& part : *content) output_text_of_part(out, part);
        }
    }
    return out;
}

std::string collect_reasoning_summary(std::span<const Json> items) {
    std::string out;
    for (const auto& item : items) {
        if (!has_type(item, "reasoning")) continue;
        if (const auto* summary = array_member(item, "summary")) {
            for (const auto& entry : *summary) {
                if (const auto* t = string_member(entry, "text")) out += *t;
            }
        }
    }
    return out;
}

std::expected<ToolCall, ProviderError> function_call_to_tool_call(const Json& item) {
    const std::string* id = string_member(item, "call_id");
    if (id == nullptr) id = string_member(item, "id");
    if (id == nullptr || id->empty()) {
        return std::unexpected(provider_error::InvalidResponse{"Responses function call is missing call_id"});
    }
    const std::string* name = string_member(item, "name");
    if (name == nullptr || name->empty()) {
        return std::unexpected(
            provider_error::InvalidResponse{fmt::format("Responses function call {} is missing a name", *id)});
    }
    const std::string* text = string_member(item, "arguments");
    const std::string arguments_text = text != nullptr ? *text : std::string();
    Json arguments = Json::object();
    if (!is_blank(arguments_text)) {
        auto parsed = parse_json(arguments_text);
        if (!parsed) {
            return std::unexpected(provider_error::InvalidResponse{
                fmt::format("Responses function call '{}' has unparseable arguments: {}: {}", *name,
                            parsed.error().message, arguments_text)});
        }
        arguments = std::move(*parsed);
    }
    return ToolCall{*id, *name, std::move(arguments)};
}

std::expected<std::vector<ToolCall>, ProviderError> tool_calls_from_output(std::span<const Json> items) {
    std::vector<ToolCall> calls;
    for (const auto& item : items) {
        if (!has_type(item, "function_call")) continue;
        auto call = function_call_to_tool_call(item);
        if (!call) return std::unexpected(std::move(call.error()));
        calls.push_back(std::move(*call));
    }
    return calls;
}

std::string failure_message(const ResponseEnvelope& envelope) {
    if (envelope.error && !envelope.error->message.empty()) return envelope.error->message;
    return "unknown provider error";
}

Json responses_body(const ResponsesClient& client, const ModelRequest& request) {
    std::string instructions;
    bool first = true;
    for (const auto& m : request.messages) {
        if (const auto* s = std::get_if<message::System>(&m)) {
            if (!first) instructions += "\n\n";
            instructions += s->content;
            first = false;
        }
    }
    Json body{{"model", client.model},
              {"instructions", std::move(instructions)},
              {"input", continuation_input(client, request.messages)},
              {"stream", true},
              {"store", false},
              {"include", Json::array({"reasoning.encrypted_content"})}};
    if (!request.tools.empty()) body["tools"] = responses_tools(request.tools);
    if (client.reasoning_summaries) body["reasoning"] = Json{{"summary", "auto"}};
    return body;
}

std::expected<ModelReply, ProviderError> responses_turn(ResponsesClient& client, const ModelRequest& request,
                                                        const std::atomic<bool>& cancel, const StreamSink& sink,
                                                        const BackoffSleeper& sleeper) {
    // Every failure drops the continuation: the next request goes plain.
    const auto fail = [&client](ProviderError error) -> std::expected<ModelReply, ProviderError> {
        clear_continuation(client);
        return std::unexpected(std::move(error));
    };
    if (cancel.load()) return fail(provider_error::Cancelled{});

    net::Request post;
    post.method = "POST";
    post.url = client.base_url + "/responses";
    post.headers.push_back({"Content-Type", "application/json"});
    post.headers.push_back({"Accept", "text/event-stream"});
    if (client.api_key) post.headers.push_back({"Authorization", "Bearer " + *client.api_key});
    post.body = write_compact(responses_body(client, request));

    const auto redact = [&client](std::string_view t) { return client.redact(t); };
    auto response = send_with_retries(client.http, std::move(post), cancel, sleeper, redact);
    if (!response) {
        auto& failure = response.error();
        if (failure.refused) {
            const auto status = failure.refused->status();
            return fail(provider_error::HttpStatus{
                status, client.redact(read_error_body(*failure.refused, error_body_keep))});
        }
        return fail(std::move(failure.error));
    }

    ResponsesStream stream;
    const SseRules rules{.skip_empty_payload = true, .read_failure_prefix = "Responses stream read failed: "};
    auto read = read_sse_stream(*response, cancel, rules, [&](std::string_view payload)
                                                              -> std::expected<SseStep, ProviderError> {
        auto event = parse_responses_event(payload);
        if (!event) {
            return std::unexpected(provider_error::InvalidResponse{
                fmt::format("bad Responses SSE event: {}: {}", event.error(), payload)});
        }
        return stream.handle(std::move(*event), sink);
    });
    // Nothing after the terminal event is read.
    response = std::unexpected(SendFailure{provider_error::Cancelled{}, std::nullopt});
    if (!read) {
        if (auto* t = std::get_if<provider_error::Transport>(&read.error().value())) {
            return fail(provider_error::Transport{client.redact(t->message)});
        }
        return fail(std::move(read.error()));
    }
    if (cancel.load()) return fail(provider_error::Cancelled{});
    if (!stream.terminal) {
        return fail(provider_error::InvalidResponse{"Responses stream ended without a terminal event"});
    }
    ResponseEnvelope& envelope = *stream.terminal;
    if (stream.incomplete) {
        const std::string reason =
            envelope.incomplete_details ? envelope.incomplete_details->reason : std::string("unknown");
        if (reason != "max_output_tokens" && reason != "max_tokens") {
            return fail(provider_error::InvalidResponse{"Responses request was incomplete: " + reason});
        }
    }
    std::vector<Json> items;
    if (!envelope.output.empty()) {
        items = std::move(envelope.output);
    } else {
        items.reserve(stream.items.size());
        for (auto& [index, item] : stream.items) items.push_back(std::move(item));
    }

    ModelReply reply;
    reply.text = std::move(stream.text);
    if (reply.text.empty()) {
        reply.text = collect_output_text(items);
        if (!reply.text.empty() && sink) sink(StreamDelta{StreamDeltaKind::Text, reply.text});
    }
    reply.reasoning = std::move(stream.reasoning);
    if (reply.reasoning.empty()) {
        reply.reasoning = collect_reasoning_summary(items);
        if (!reply.reasoning.empty() && sink) sink(StreamDelta{StreamDeltaKind::Reasoning, reply.reasoning});
    }
    if (!stream.incomplete) {
        auto calls = tool_calls_from_output(items);
        if (!calls) return fail(std::move(calls.error()));
        reply.tool_calls = std::move(*calls);
    }
    reply.finish = !reply.tool_calls.empty() ? FinishReason::ToolCalls
                   : stream.incomplete        ? FinishReason::Length
                                              : FinishReason::Stop;
    update_continuation(client, request.messages, reply.tool_calls, items);
    return reply;
}

}  // namespace tarvine::ai
