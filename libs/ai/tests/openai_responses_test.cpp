#include "tarvine/ai/providers/openai_responses.hpp"

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tarvine/ai/providers/responses_input.hpp"
#include "tarvine/net/testing/loopback_server.hpp"

namespace tarvine::ai {
namespace {

using net::testing::BodyPiece;
using net::testing::ScriptedReply;
using namespace std::chrono_literals;

std::string event_line(const Json& event) { return "data: " + write_compact(event) + "\n\n"; }
std::string text_delta(std::string_view d) {
    return event_line(Json{{"type", "response.output_text.delta"}, {"delta", d}});
}
std::string completed(Json output = Json::array()) {
    return event_line(Json{{"type", "response.completed"}, {"response", Json{{"output", std::move(output)}}}});
}
Json call_item(std::string call_id, std::string name, std::string arguments) {
    return Json{{"type", "function_call"}, {"call_id", call_id}, {"name", name}, {"arguments", arguments}};
}

ScriptedReply stream_of(std::vector<std::string> pieces) {
    auto r = ScriptedReply::pieces(200, std::move(pieces));
    r.headers.push_back({"Content-Type", "text/event-stream"});
    return r;
}

struct Sunk {
    StreamDeltaKind kind;
    std::string text;
    bool operator==(const Sunk&) const = default;
};

class ResponsesRoundTrip : public ::testing::Test {
protected:
    void SetUp() override { net::testing::unset_proxy_variables(); }

    std::expected<ModelReply, ProviderError> run(const ModelRequest& request = {}) {
        return responses_turn(client, request, cancel, [this](const StreamDelta& d) {
            sunk.push_back({d.kind, std::string(d.text)});
        }, [this](std::chrono::milliseconds d) { pauses[server.requests().size()] += static_cast<long>(d.count()); });
    }
    void seed_continuation() {
        std::lock_guard lock(client.continuation->mutex);
        client.continuation->value = ResponsesContinuation{{Json("r")}, {"c"}, 1, 1};
    }
    bool continuation_cleared() {
        std::lock_guard lock(client.continuation->mutex);
        return !client.continuation->value.has_value();
    }

    net::testing::LoopbackServer server;
    ResponsesClient client = ResponsesClient::create(server.url(), "gpt-test", "sk-key-0123456789", true);
    std::atomic<bool> cancel{false};
    std::vector<Sunk> sunk;
    std::map<std::size_t, long> pauses;
};

TEST_F(ResponsesRoundTrip, BodyAndHeaders) {
    const std::vector<ConversationMessage> conv{message::System{"one"}, message::User{"hi", {}}, message::System{"two"}};
    const std::vector<ToolDefinition> tools{{"undo", "Undoes.", Json::object()}};
    server.push(stream_of({completed()}));
    ASSERT_TRUE(run({conv, tools}).has_value());
    auto plain = ResponsesClient::create(server.url(), "m", std::nullopt, false);
    server.push(stream_of({completed()}));
    ASSERT_TRUE(responses_turn(plain, {std::span(conv).subspan(1, 1), {}}, cancel, {}).has_value());

    const auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].target, "/responses");
    EXPECT_EQ(recorded[0].body,
              R"({"include":["reasoning.encrypted_content"],"input":[{"content":[{"text":"hi","type":"input_text"}],"role":"user"}],)"
              R"("instructions":"one\n\ntwo","model":"gpt-test","reasoning":{"summary":"auto"},"store":false,"stream":true,)"
              R"("tools":[{"description":"Undoes.","name":"undo","parameters":{},"strict":false,"type":"function"}]})");
    std::vector<std::string> names;
    for (const auto& h : recorded[0].headers) names.push_back(h.name);
    const auto content_type = std::find(names.begin(), names.end(), "Content-Type");
    const auto accept = std::find(names.begin(), names.end(), "Accept");
    const auto auth = std::find(names.begin(), names.end(), "Authorization");
    EXPECT_TRUE(content_type < accept && accept < auth);
    EXPECT_EQ(recorded[0].header("Accept"), "text/event-stream");
    EXPECT_EQ(recorded[0].header("Authorization"), "Bearer sk-key-0123456789");
    EXPECT_EQ(recorded[1].body,
              R"({"include":["reasoning.encrypted_content"],"input":[{"content":[{"text":"hi","type":"input_text"}],"role":"user"}],)"
              R"("instructions":"","model":"m","store":false,"stream":true})");
    EXPECT_FALSE(recorded[1].header("Authorization").has_value());
}

TEST_F(ResponsesRoundTrip, Events) {
    const Json message_item{{"type", "message"},
                            {"content", Json::array({Json{{"type", "output_text"}, {"text", "Hel"}},
                                                     Json{{"type", "refusal"}, {"text", "x"}},
                                                     Json{{"type", "output_text"}, {"text", "lo"}}})}};
    const Json reasoning_item{{"type", "reasoning"},
                              {"summary", Json::array({Json{{"text", "Think"}}, Json{{"text", "ing"}}})}};
    const auto added = [](int index, Json item) {
        return event_line(Json{{"type", "response.output_item.added"}, {"output_index", index}, {"item", item}});
    };
    const auto args_delta = [](int index, std::string d) {
        return event_line(Json{{"type", "response.function_call_arguments.delta"}, {"output_index", index}, {"delta", d}});
    };
    const auto incomplete = [](Json details) {
        Json response = Json::object();
        if (!details.is_null()) response["incomplete_details"] = details;
        return event_line(Json{{"type", "response.incomplete"}, {"response", response}});
    };
    struct Case {
        std::string name;
        std::vector<std::string> pieces;
        std::expected<ModelReply, ProviderError> want;
        std::vector<Sunk> sunk;
    };
    using Err = std::unexpected<ProviderError>;
    const auto invalid = [](std::string m) { return Err(provider_error::InvalidResponse{std::move(m)}); };
    const Case cases[] = {
        {"an empty fragment is skipped",
         {text_delta("Hi"), text_delta(""), text_delta(" there"), "data:\n", completed(Json::array({message_item}))},
         ModelReply{"Hi there", "", {}, FinishReason::Stop},
         {{StreamDeltaKind::Text, "Hi"}, {StreamDeltaKind::Text, " there"}}},
        {"text and summary only in the envelope",
         {completed(Json::array({reasoning_item, message_item}))},
         ModelReply{"Hello", "Thinking", {}, FinishReason::Stop},
         {{StreamDeltaKind::Text, "Hello"}, {StreamDeltaKind::Reasoning, "Thinking"}}},
        {"nothing after the terminal event is read",
         {completed(), "data: {broken\n", text_delta("late")},
         ModelReply{"", "", {}, FinishReason::Stop},
         {}},
        {"gathered items in index order",
         {added(2, call_item("c2", "second", "")), args_delta(2, "{\"b\":"), added(0, call_item("c0", "first", "[1]")),
          args_delta(2, "2}"), completed()},
         ModelReply{"", "", {{"c0", "first", Json::array({1})}, {"c2", "second", Json{{"b", 2}}}}, FinishReason::ToolCalls},
         {}},
        {"a finished item replaces gathered arguments",
         {added(0, call_item("c", "f", "")), args_delta(0, "{\"x\":1}"),
          event_line(Json{{"type", "response.output_item.done"}, {"output_index", 0}, {"item", call_item("c", "f", " ")}}),
          completed()},
         ModelReply{"", "", {{"c", "f", Json::object()}}, FinishReason::ToolCalls},
         {}},
        {"arguments for an unannounced index", {args_delta(4, "{}"), completed()},
         invalid("Responses function call is missing call_id"), {}},
        {"output limit", {text_delta("part"), added(0, call_item("c", "f", "{}")), incomplete(Json{{"reason", "max_output_tokens"}})},
         ModelReply{"part", "", {}, FinishReason::Length}, {{StreamDeltaKind::Text, "part"}}},
        {"max_tokens", {incomplete(Json{{"reason", "max_tokens"}})}, ModelReply{"", "", {}, FinishReason::Length}, {}},
        {"another reason", {incomplete(Json{{"reason", "content_filter"}})},
         invalid("Responses request was incomplete: content_filter"), {}},
        {"no details", {incomplete(nullptr)}, invalid("Responses request was incomplete: unknown"), {}},
        {"an empty reason", {incomplete(Json{{"reason", ""}})}, invalid("Responses request was incomplete: "), {}},
        {"failed without a message",
         {event_line(Json{{"type", "response.failed"}, {"response", Json{{"error", Json{{"message", ""}}}}}})},
         invalid("Responses request failed: unknown provider error"), {}},
        {"an error event", {event_line(Json{{"type", "error"}, {"message", "overloaded"}})},
         invalid("Responses stream error: overloaded"), {}},
        {"no data line", {"{\"output\":[]}\n"}, invalid("Responses stream ended without a terminal event"), {}},
        {"[DONE] first", {text_delta("a"), "data: [DONE]\n", completed()},
         invalid("Responses stream ended without a terminal event"), {{StreamDeltaKind::Text, "a"}}},
        {"an undecodable event", {"data: {\"type\":\"error\"}\n"},
         invalid("bad Responses SSE event: missing field `message`: {\"type\":\"error\"}"), {}},
        {"an empty call_id does not fall back",
         {completed(Json::array({Json{{"type", "function_call"}, {"call_id", ""}, {"id", "fc"}, {"name", "f"}}}))},
         invalid("Responses function call is missing call_id"), {}},
        {"no call_id takes id",
         {completed(Json::array({Json{{"type", "function_call"}, {"id", "fc"}, {"name", "f"}, {"arguments", " \n"}}}))},
         ModelReply{"", "", {{"fc", "f", Json::object()}}, FinishReason::ToolCalls}, {}},
        {"no name", {completed(Json::array({Json{{"type", "function_call"}, {"call_id", "c"}}}))},
         invalid("Responses function call c is missing a name"), {}},
        {"broken arguments", {completed(Json::array({call_item("c", "x", "{\"a\":")}))},
         invalid("Responses function call 'x' has unparseable arguments: " + parse_json("{\"a\":").error().message +
                 ": {\"a\":"),
         {}},
    };
    for (const auto& c : cases) {
        sunk.clear();
        seed_continuation();
        server.push(stream_of(c.pieces));
        auto reply = run();
        EXPECT_EQ(reply, c.want) << c.name;
        EXPECT_EQ(sunk, c.sunk) << c.name;
        // only a reply with tool calls keeps a continuation
        EXPECT_EQ(continuation_cleared(), !reply || reply->tool_calls.empty()) << c.name;
    }
}

TEST_F(ResponsesRoundTrip, AttemptsAndFailures) {
    const auto status = [](int s, std::string body = "busy") { return ScriptedReply::text(s, std::move(body)); };
    const auto ok = stream_of({text_delta("fine"), completed()});
    struct Case {
        std::string name;
        std::vector<ScriptedReply> replies;
        std::size_t requests;
        std::map<std::size_t, long> pauses;
        std::optional<ProviderError> error;
    };
    const Case cases[] = {
        {"503 twice", {status(503), status(503), ok}, 3, {{1, 300}, {2, 900}}, std::nullopt},
        {"429 then success", {status(429), ok}, 2, {{1, 300}}, std::nullopt},
        {"503 three times", {status(503), status(503), status(503)}, 3, {{1, 300}, {2, 900}},
         provider_error::HttpStatus{503, "busy"}},
        {"400 is final", {status(400, "bad")}, 1, {}, provider_error::HttpStatus{400, "bad"}},
        {"401 is final and hides the key", {status(401, "key sk-key-0123456789")}, 1, {},
         provider_error::HttpStatus{401, "key [redacted]"}},
        {"the cut", {status(404, std::string(499, 'e') + "\xC3\xA9")}, 1, {},
         provider_error::HttpStatus{404, std::string(499, 'e') + "\xE2\x80\xA6"}},
    };
    for (const auto& c : cases) {
        net::testing::LoopbackServer fresh;
        for (const auto& r : c.replies) fresh.push(r);
        auto rc = ResponsesClient::create(fresh.url(), "m", "sk-key-0123456789", false);
        {
            std::lock_guard lock(rc.continuation->mutex);
            rc.continuation->value = ResponsesContinuation{};
        }
        std::map<std::size_t, long> seen;
        auto reply = responses_turn(rc, {}, cancel, {}, [&](std::chrono::milliseconds d) {
            seen[fresh.requests().size()] += static_cast<long>(d.count());
        });
        EXPECT_EQ(fresh.requests().size(), c.requests) << c.name;
        EXPECT_EQ(seen, c.pauses) << c.name;
        if (c.error) {
            EXPECT_EQ(reply, std::unexpected(*c.error)) << c.name;
            std::lock_guard lock(rc.continuation->mutex);
            EXPECT_FALSE(rc.continuation->value.has_value()) << c.name;
        } else {
            ASSERT_TRUE(reply.has_value()) << c.name;
            EXPECT_EQ(reply->text, "fine");
        }
    }

    // a drop mid-stream
    auto dropped = stream_of({text_delta("part"), std::string(300, ' ')});
    dropped.chunked = false;
    dropped.drop_after = text_delta("part").size() + 10;
    server.push(dropped);
    seed_continuation();
    auto reply = run();
    ASSERT_FALSE(reply.has_value());
    const auto* t = reply.error().get<provider_error::Transport>();
    ASSERT_NE(t, nullptr) << reply.error();
    EXPECT_TRUE(t->message.starts_with("Responses stream read failed: ")) << t->message;
    EXPECT_TRUE(continuation_cleared());
}

TEST_F(ResponsesRoundTrip, Cancel) {
    // found set once the completed event has been read
    server.push(stream_of({text_delta("a"), completed(Json::array({call_item("c", "f", "{}")}))}));
    seed_continuation();
    auto reply = responses_turn(client, {}, cancel, [&](const StreamDelta& d) {
        sunk.push_back({d.kind, std::string(d.text)});
        cancel = true;
    });
    EXPECT_EQ(reply, std::unexpected(ProviderError(provider_error::Cancelled{})));
    EXPECT_EQ(sunk, (std::vector<Sunk>{{StreamDeltaKind::Text, "a"}}));
    EXPECT_TRUE(continuation_cleared());

    // a server silent after its headers
    cancel = false;
    auto silent = stream_of({text_delta("first")});
    silent.body.push_back(BodyPiece{completed(), 600s});
    server.push(silent);
    seed_continuation();
    std::atomic<bool> done{false};
    std::jthread watchdog([&] {
        for (int i = 0; i < 400 && !done; ++i) std::this_thread::sleep_for(50ms);
        if (!done) server.stop();
    });
    reply = responses_turn(client, {}, cancel, [&](const StreamDelta&) { cancel = true; });
    done = true;
    EXPECT_EQ(reply, std::unexpected(ProviderError(provider_error::Cancelled{})));
    EXPECT_TRUE(continuation_cleared());
}

TEST_F(ResponsesRoundTrip, ContinuationOnTheWire) {
    const Json R1{{"type", "reasoning"}, {"encrypted_content", "e1"}, {"summary", Json::array()}};
    const Json F1 = call_item("c1", "undo", "{}");
    const Json R2{{"type", "reasoning"}, {"encrypted_content", "e2"}, {"summary", Json::array()}};
    const Json F2 = call_item("c2", "undo", "{}");
    const ConversationMessage S = message::System{"s"};
    const ConversationMessage U = message::User{"u", {}};
    const ConversationMessage A1 = message::Assistant{"", {ToolCall{"c1", "undo", Json::object()}}};
    const ConversationMessage T1 = message::ToolResult{"c1", "t1", {}};
    const ConversationMessage A2 = message::Assistant{"", {ToolCall{"c2", "undo", Json::object()}}};
    const ConversationMessage T2 = message::ToolResult{"c2", "t2", {}};
    const auto item = [](const ConversationMessage& m) { return input_items(std::span(&m, 1)).at(0); };
    const auto input_of = [](const net::testing::RecordedRequest& r) { return Json::parse(r.body).at("input"); };

    server.push(stream_of({completed(Json::array({R1, F1}))}));
    server.push(stream_of({completed(Json::array({R2, F2}))}));
    server.push(stream_of({text_delta("done"), completed()}));
    const std::vector first{S, U};
    const std::vector second{S, U, A1, T1};
    const std::vector third{S, U, A1, T1, A2, T2};
    ASSERT_TRUE(run({first, {}}).has_value());
    ASSERT_TRUE(run({second, {}}).has_value());
    ASSERT_EQ(run({third, {}}).value().text, "done");
    auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(input_of(recorded[0]), Json::array({item(U)}));
    EXPECT_EQ(input_of(recorded[1]), Json::array({item(U), R1, F1, item(T1)}));
    EXPECT_EQ(input_of(recorded[2]), Json::array({item(U), R1, F1, item(T1), R2, F2, item(T2)}));

    // after a failed round trip the next request goes plain
    server.push(stream_of({completed(Json::array({R1, F1}))}));
    server.push(ScriptedReply::text(400, "no"));
    server.push(stream_of({completed()}));
    ASSERT_TRUE(run({first, {}}).has_value());
    ASSERT_FALSE(run({second, {}}).has_value());
    ASSERT_TRUE(run({second, {}}).has_value());
    recorded = server.requests();
    EXPECT_EQ(input_of(recorded.back()), Json(input_items(second)));
}

}  // namespace
}  // namespace tarvine::ai
