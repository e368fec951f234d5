#include "tarvine/ai/providers/openai_compat.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

#include <fmt/format.h>

#include "tarvine/ai/providers/error_body.hpp"
#include "tarvine/ai/text.hpp"

namespace tarvine::ai {

namespace {

constexpr std::size_t error_body_keep = 500;

Json text_part(const std::string& text) { return Json{{"type", "text"}, {"text", text}}; }

bool has_images(const ConversationMessage& m) {
    const auto* r = std::get_if<message::ToolResult>(&m);
    return r != nullptr && !r->images.empty();
}

// A non-negative integer written without fraction or exponent; 0 otherwise.
std::uint64_t fragment_index(const Json& element) {
    const auto it = element.find("index");
    if (it == element.end()) return 0;
    if (it->is_number_unsigned()) return it->get<std::uint64_t>();
    if (it->is_number_integer() && it->get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(it->get<std::int64_t>());
    return 0;
}

void append_if_string(std::string& to, const Json& object, const char* key) {
    if (!object.is_object()) return;
    const auto it = object.find(key);
    if (it != object.end() && it->is_string()) to += it->get_ref<const std::string&>();
}

}  // namespace

Json image_content_part(const ImageAttachment& image) {
    return Json{{"type", "image_url"}, {"image_url", Json{{"url", image_data_url(image)}}}};
}

Json tool_calls_json(std::span<const ToolCall> calls) {
    Json out = Json::array();
    for (const auto& c : calls) {
        out.push_back(Json{{"id", c.id},
                           {"type", "function"},
                           {"function", Json{{"name", c.name}, {"arguments", write_compact(c.arguments)}}}});
    }
    return out;
}

Json tool_specs_json(std::span<const ToolDefinition> tools) {
    Json out = Json::array();
    for (const auto& t : tools) {
        out.push_back(Json{
            {"type", "function"},
            {"function", Json{{"name", t.name}, {"description", t.description}, {"parameters", t.parameters}}}});
    }
    return out;
}

std::vector<std::string> attachment_summaries(std::span<const message::ToolResult* const> run) {
    std::vector<std::string> out;
    for (const auto* r : run) {
        if (r->images.empty()) continue;
        std::string s = r->call_id + ": ";
        for (std::size_t i = 0; i < r->images.size(); ++i) {
            if (i > 0) s += ", ";
            s += r->images[i].label;
        }
        out.push_back(std::move(s));
    }
    return out;
}

Json chat_completions_body(const ChatCompletionsClient& client, const ModelRequest& request) {
    Json messages = Json::array();
    const auto& conv = request.messages;
    for (std::size_t i = 0; i < conv.size();) {
        if (const auto* s = std::get_if<message::System>(&conv[i])) {
            messages.push_back(Json{{"role", "system"}, {"content", s->content}});
        } else if (const auto* u = std::get_if<message::User>(&conv[i])) {
            if (u->images.empty()) {
                messages.push_back(Json{{"role", "user"}, {"content", u->content}});
            } else {
                Json parts = Json::array({text_part(u->content)});
                for (const auto& img : u->images) parts.push_back(image_content_part(img));
                messages.push_back(Json{{"role", "user"}, {"content", std::move(parts)}});
            }
        } else if (const auto* a = std::get_if<message::Assistant>(&conv[i])) {
            Json m{{"role", "assistant"}, {"content", a->content}};
            if (!a->tool_calls.empty()) m["tool_calls"] = tool_calls_json(a->tool_calls);
            messages.push_back(std::move(m));
        } else {
            // A run of tool results; their images follow in one user message.
            std::vector<const message::ToolResult*> run;
            for (; i < conv.size(); ++i) {
                const auto* r = std::get_if<message::ToolResult>(&conv[i]);
                if (r == nullptr) break;
                run.push_back(r);
                messages.push_back(Json{{"role", "tool"}, {"tool_call_id", r->call_id}, {"content", r->content}});
            }
            if (std::any_of(conv.begin() + static_cast<std::ptrdiff_t>(i - run.size()),
                            conv.begin() + static_cast<std::ptrdiff_t>(i), has_images)) {
                const auto summaries = attachment_summaries(run);
                std::string text = "[tool attachments: ";
                for (std::size_t k = 0; k < summaries.size(); ++k) {
                    if (k > 0) text += "; ";
                    text += summaries[k];
                }
                text += "]";
                Json parts = Json::array({text_part(text)});
                for (const auto* r : run) {
                    for (const auto& img : r->images) parts.push_back(image_content_part(img));
                }
                messages.push_back(Json{{"role", "user"}, {"content", std::move(parts)}});
            }
            continue;
        }
        ++i;
    }
    Json body{{"model", client.model}, {"stream", true}, {"messages", std::move(messages)}};
    if (!request.tools.empty()) body["tools"] = tool_specs_json(request.tools);
    if (client.routing.order && !client.routing.order->empty()) {
        body["provider"] = Json{{"order", *client.routing.order}, {"allow_fallbacks", client.routing.allow_fallbacks}};
    }
    return body;
}

std::expected<void, ProviderError> ChatStream::handle_chunk(std::string_view payload, const StreamSink& sink) {
    auto chunk = parse_json(payload);
    if (!chunk) {
        return std::unexpected(provider_error::InvalidResponse{
            fmt::format("bad SSE chunk: {}: {}", chunk.error().message, payload)});
    }
    if (!chunk->is_object()) return {};
    const auto choices = chunk->find("choices");
    if (choices == chunk->end() || !choices->is_array() || choices->empty()) return {};
    const Json& choice = (*choices)[0];
    if (!choice.is_object()) return {};
    if (const auto f = choice.find("finish_reason"); f != choice.end() && f->is_string()) {
        const auto& r = f->get_ref<const std::string&>();
        finish = r == "stop"         ? FinishReason::Stop
                 : r == "tool_calls" ? FinishReason::ToolCalls
                 : r == "length"     ? FinishReason::Length
                                     : FinishReason::Other;
    }
    const auto delta = choice.find("delta");
    if (delta == choice.end() || !delta->is_object()) return {};
    if (const auto c = delta->find("content"); c != delta->end() && c->is_string()) {
        const auto& piece = c->get_ref<const std::string&>();
        if (!piece.empty()) {
            text += piece;
            if (sink) sink(StreamDelta{StreamDeltaKind::Text, piece});
        }
    }
    if (const auto calls = delta->find("tool_calls"); calls != delta->end() && calls->is_array()) {
        for (const auto& element : *calls) {
            if (!element.is_object()) continue;
            const auto index = fragment_index(element);
            if (index > max_tool_call_index) {
                return std::unexpected(provider_error::InvalidResponse{
                    fmt::format("tool call index {} is out of range (at most {})", index, max_tool_call_index)});
            }
            if (fragments.size() <= index) fragments.resize(index + 1);
            auto& fragment = fragments[index];
            append_if_string(fragment.id, element, "id");
            if (const auto fn = element.find("function"); fn != element.end()) {
                append_if_string(fragment.name, *fn, "name");
                append_if_string(fragment.arguments, *fn, "arguments");
            }
        }
    }
    return {};
}

std::expected<std::vector<ToolCall>, ProviderError> assemble_tool_calls(std::span<const ToolCallFragment> fragments) {
    std::vector<ToolCall> calls;
    calls.reserve(fragments.size());
    for (const auto& f : fragments) {
        Json arguments = Json::object();
        if (!is_blank(f.arguments)) {
            auto parsed = parse_json(f.arguments);
            if (!parsed) {
                return std::unexpected(provider_error::InvalidResponse{fmt::format(
                    "tool call '{}' has unparseable arguments: {}: {}", f.name, parsed.error().message, f.arguments)});
            }
            arguments = std::move(*parsed);
        }
        calls.push_back(ToolCall{f.id, f.name, std::move(arguments)});
    }
    return calls;
}

std::expected<ModelReply, ProviderError> ChatStream::finish_reply() && {
    auto calls = assemble_tool_calls(fragments);
    if (!calls) return std::unexpected(std::move(calls.error()));
    const FinishReason end = finish == FinishReason::Other && !calls->empty() ? FinishReason::ToolCalls : finish;
    return ModelReply{std::move(text), {}, std::move(*calls), end};
}

std::string chat_error_body(net::HttpResponse& response) {
    std::string body = read_error_body(response, error_body_keep);
    if (response.status() == 400) {
        std::string lower = body;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return c < 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c); });
        const bool effort = lower.find("reasoning_effort") != std::string::npos ||
                            lower.find("reasoning effort") != std::string::npos;
        const bool tools = lower.find("tool") != std::string::npos || lower.find("function") != std::string::npos;
        if (effort && tools) {
            body += "\nThis reasoning model cannot call tools through Chat Completions. In Settings \xE2\x86\x92 AI "
                    "provider, choose the Responses API protocol.";
        }
    }
    return body;
}

std::expected<ModelReply, ProviderError> chat_completions_turn(ChatCompletionsClient& client,
                                                               const ModelRequest& request,
                                                               const std::atomic<bool>& cancel,
                                                               const StreamSink& sink, const BackoffSleeper& sleeper) {
    if (cancel.load()) return std::unexpected(provider_error::Cancelled{});
    net::Request post;
    post.method = "POST";
    post.url = client.base_url + "/chat/completions";
    post.headers.push_back({"Content-Type", "application/json"});
    provider_headers(client, post);
    post.body = write_compact(chat_completions_body(client, request));

    const auto redact = [&client](std::string_view t) { return client.redact(t); };
    auto response = send_with_retries(client.http, std::move(post), cancel, sleeper, redact);
    if (!response) {
        auto& failure = response.error();
        if (failure.refused) {
            const auto status = failure.refused->status();
            return std::unexpected(provider_error::HttpStatus{status, client.redact(chat_error_body(*failure.refused))});
        }
        return std::unexpected(std::move(failure.error));
    }

    ChatStream stream;
    const SseRules rules{.skip_empty_payload = false, .read_failure_prefix = "stream read failed: "};
    auto read = read_sse_stream(*response, cancel, rules, [&](std::string_view payload)
                                                              -> std::expected<SseStep, ProviderError> {
        auto handled = stream.handle_chunk(payload, sink);
        if (!handled) return std::unexpected(std::move(handled.error()));
        return SseStep::Continue;
    });
    if (!read) {
        if (auto* t = std::get_if<provider_error::Transport>(&read.error().value())) {
            return std::unexpected(provider_error::Transport{client.redact(t->message)});
        }
        return std::unexpected(std::move(read.error()));
    }
    // An endpoint that ignored "stream" (or a web page at a wrong address)
    // would otherwise read as an empty, successful answer.
    if (!*read) return std::unexpected(provider_error::InvalidResponse{"the reply held no server-sent events"});
    return std::move(stream).finish_reply();
}

}  // namespace tarvine::ai
