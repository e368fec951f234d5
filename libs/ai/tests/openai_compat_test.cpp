#include "tarvine/ai/providers/openai_compat.hpp"

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tarvine/net/testing/loopback_server.hpp"

namespace tarvine::ai {
namespace {

using net::testing::BodyPiece;
using net::testing::ScriptedReply;
using namespace std::chrono_literals;

ImageAttachment image(std::string label, std::vector<std::uint8_t> bytes) {
    return ImageAttachment{"image/png", std::move(label), make_image_bytes(std::move(bytes))};
}

std::string sse_data(std::string_view json) { return "data: " + std::string(json) + "\n\n"; }

ScriptedReply stream_of(std::vector<std::string> pieces) {
    auto r = ScriptedReply::pieces(200, std::move(pieces));
    r.headers.push_back({"Content-Type", "text/event-stream"});
    return r;
}

std::string text_chunk(std::string_view text) {
    return sse_data(write_compact(Json{{"choices", Json::array({Json{{"delta", Json{{"content", text}}}}})}}));
}

class ChatCompletions : public ::testing::Test {
protected:
    void SetUp() override { net::testing::unset_proxy_variables(); }

    ChatCompletionsClient client(std::optional<std::string> key = std::nullopt, OpenRouterRouting routing = {}) {
        return ChatCompletionsClient::create(server.url(), "test-model", std::move(key), std::move(routing));
    }

    // Runs one round trip with the recording sleeper and a sink that keeps
    // every fragment.
    std::expected<ModelReply, ProviderError> run(ChatCompletionsClient& c, const ModelRequest& request = {}) {
        return chat_completions_turn(c, request, cancel, [this](const StreamDelta& d) {
            ASSERT_EQ(d.kind, StreamDeltaKind::Text);
            fragments.emplace_back(d.text);
        }, sleeper);
    }

    net::testing::LoopbackServer server;
    std::atomic<bool> cancel{false};
    std::vector<std::string> fragments;
    std::atomic<int> fragments_seen{0};
    // Back-off slices summed by the number of requests the server had seen.
    std::map<std::size_t, long> pauses;
    BackoffSleeper sleeper = [this](std::chrono::milliseconds d) {
        EXPECT_LE(d, 50ms);
        pauses[server.requests().size()] += static_cast<long>(d.count());
    };
};

TEST_F(ChatCompletions, BodyOfAFullConversation) {
    std::vector<ConversationMessage> conv{
        message::System{"be brief"},
        message::User{"look", {image("shot", {1, 2, 3})}},
        message::Assistant{"", {ToolCall{"a", "add_marker", Json{{"at", 1}}}, ToolCall{"b", "snapshot", Json::object()}}},
        message::ToolResult{"a", "ok", {}},
        message::ToolResult{"b", "done", {image("label3", {0xFF})}},
    };
    std::vector<ToolDefinition> tools{{"add_marker", "Adds a marker.", Json{{"type", "object"}}}};
    OpenRouterRouting routing;
    routing.order = std::vector<std::string>{"moonshotai"};
    routing.allow_fallbacks = false;
    auto c = client(std::nullopt, routing);
    const std::string expected =
        R"({"messages":[{"content":"be brief","role":"system"},)"
        R"({"content":[{"text":"look","type":"text"},{"image_url":{"url":"data:image/png;base64,AQID"},"type":"image_url"}],"role":"user"},)"
        R"({"content":"","role":"assistant","tool_calls":[)"
        R"({"function":{"arguments":"{\"at\":1}","name":"add_marker"},"id":"a","type":"function"},)"
        R"({"function":{"arguments":"{}","name":"snapshot"},"id":"b","type":"function"}]},)"
        R"({"content":"ok","role":"tool","tool_call_id":"a"},)"
        R"({"content":"done","role":"tool","tool_call_id":"b"},)"
        R"({"content":[{"text":"[tool attachments: b: label3]","type":"text"},{"image_url":{"url":"data:image/png;base64,/w=="},"type":"image_url"}],"role":"user"}],)"
        R"("model":"test-model","provider":{"allow_fallbacks":false,"order":["moonshotai"]},"stream":true,)"
        R"("tools":[{"function":{"description":"Adds a marker.","name":"add_marker","parameters":{"type":"object"}},"type":"function"}]})";
    server.push(stream_of({sse_data("[DONE]")}));
    ASSERT_TRUE(run(c, {conv, tools}).has_value());
    const auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].method, "POST");
    EXPECT_EQ(recorded[0].target, "/chat/completions");
    EXPECT_EQ(recorded[0].header("Content-Type"), "application/json");
    EXPECT_EQ(recorded[0].body, expected);

    // No tools and no (or an empty) order: neither member.
    const std::vector<ConversationMessage> hello{message::User{"hi", {}}};
    for (const auto& order : {std::optional<std::vector<std::string>>{}, std::optional(std::vector<std::string>{})}) {
        OpenRouterRouting r;
        r.order = order;
        EXPECT_EQ(write_compact(chat_completions_body(client(std::nullopt, r), {hello, {}})),
                  R"({"messages":[{"content":"hi","role":"user"}],"model":"test-model","stream":true})");
    }
}

TEST_F(ChatCompletions, TextReachesTheSinkAsItArrives) {
    // "héllo wörld" cut mid-line, mid-payload and inside "é".
    const std::string a = text_chunk("h\xC3\xA9llo ");
    const std::string b = text_chunk("w\xC3\xB6rld");
    const std::size_t cut = a.find("\xC3") + 1;
    server.push(stream_of({": comment\nevent: delta\nid: 7\n", a.substr(0, cut), a.substr(cut) + b.substr(0, 9),
                           b.substr(9), "data:[DONE]\n", "data: not json\n"}));
    auto c = client();
    auto reply = run(c);
    ASSERT_TRUE(reply.has_value()) << reply.error();
    EXPECT_EQ(fragments, (std::vector<std::string>{"h\xC3\xA9llo ", "w\xC3\xB6rld"}));
    EXPECT_EQ(reply->text, "h\xC3\xA9llo w\xC3\xB6rld");
    EXPECT_EQ(reply->finish, FinishReason::Other);
    EXPECT_TRUE(reply->tool_calls.empty());
}

TEST(ChatStreamChunks, ToolCallsAndFinish) {
    const auto call = [](std::string_view fragments_json, std::string_view finish = "") {
        Json choice{{"delta", Json{{"tool_calls", Json::parse(fragments_json)}}}};
        if (!finish.empty()) choice["finish_reason"] = finish;
        return write_compact(Json{{"choices", Json::array({choice})}});
    };
    struct Case {
        std::string name;
        std::vector<std::string> payloads;
        std::vector<ToolCall> calls;
        FinishReason finish;
    };
    const Case cases[] = {
        {"interleaved indices over five pieces",
         {call(R"([{"index":1,"id":"c","function":{"name":"tr"}}])"),
          call(R"([{"index":0,"id":"c0","function":{"name":"add_","arguments":"{\"a\""}}])"),
          call(R"([{"index":1,"id":"1","function":{"name":"im","arguments":"[1,"}}])"),
          call(R"([{"index":0,"function":{"name":"marker","arguments":":2}"}}])"),
          call(R"([{"index":1,"function":{"arguments":"2]"}}])")},
         {{"c0", "add_marker", Json{{"a", 2}}}, {"c1", "trim", Json::array({1, 2})}},
         FinishReason::ToolCalls},
        {"a gap leaves an empty call",
         {call(R"([{"index":0,"id":"x","function":{"name":"a","arguments":""}},{"index":2,"id":"z","function":{"name":"c","arguments":" "}}])",
               "length")},
         {{"x", "a", Json::object()}, {"", "", Json::object()}, {"z", "c", Json::object()}},
         FinishReason::Length},
        {"stop with calls stays stop",
         {call(R"([{"id":"s","function":{"name":"n"}}])"), call("[]", "stop")},
         {{"s", "n", Json::object()}},
         FinishReason::Stop},
        {"usage chunks and later choices are ignored",
         {R"({"choices":[],"usage":{"total_tokens":3}})",
          R"({"choices":[{"delta":{},"finish_reason":"stop"},{"delta":{"tool_calls":[{"id":"no"}]}}]})"},
         {},
         FinishReason::Stop},
        {"an unknown reason without calls",
         {R"({"choices":[{"delta":{"content":""},"finish_reason":"content_filter"}]})"},
         {},
         FinishReason::Other},
    };
    for (const auto& c : cases) {
        ChatStream stream;
        for (const auto& p : c.payloads) ASSERT_TRUE(stream.handle_chunk(p, {}).has_value()) << c.name << ": " << p;
        auto reply = std::move(stream).finish_reply();
        ASSERT_TRUE(reply.has_value()) << c.name;
        EXPECT_EQ(reply->tool_calls, c.calls) << c.name;
        EXPECT_EQ(reply->finish, c.finish) << c.name;
    }
}

TEST(ChatStreamChunks, MalformedChunksAndArguments) {
    struct Case {
        std::string payload;
        std::string message;  // the start of the message
        bool at_end;          // refused when the reply is finished
    };
    const Case cases[] = {
        {R"({"choices":[)", "bad SSE chunk: EOF while parsing a list at line 1 column 12: {\"choices\":[", false},
        {"", "bad SSE chunk: " + parse_json("").error().message + ": ", false},
        {R"({"choices":[{"delta":{"tool_calls":[{"index":5000}]}}]})",
         "tool call index 5000 is out of range (at most 1023)", false},
        {R"({"choices":[{"delta":{"tool_calls":[{"index":4294967295}]}}]})",
         "tool call index 4294967295 is out of range (at most 1023)", false},
        {R"({"choices":[{"delta":{"tool_calls":[{"id":"1","function":{"name":"add_marker","arguments":"{\"at\": 1, "}}]}}]})",
         "tool call 'add_marker' has unparseable arguments: ", true},
    };
    for (const auto& c : cases) {
        ChatStream stream;
        auto handled = stream.handle_chunk(c.payload, {});
        ASSERT_EQ(handled.has_value(), c.at_end) << c.payload;
        const ProviderError error = c.at_end ? std::move(stream).finish_reply().error() : handled.error();
        const auto* invalid = error.get<provider_error::InvalidResponse>();
        ASSERT_NE(invalid, nullptr) << c.payload;
        EXPECT_TRUE(invalid->message.starts_with(c.message)) << invalid->message;
        if (c.at_end) EXPECT_TRUE(invalid->message.ends_with(": {\"at\": 1, ")) << invalid->message;
    }
}

TEST_F(ChatCompletions, FramingFailures) {
    struct Case {
        std::vector<std::string> pieces;
        ProviderError error;
    };
    const Case cases[] = {
        // spaces only after the prefix: an empty payload that does not parse
        {{"data:   \n"}, provider_error::InvalidResponse{"bad SSE chunk: " + parse_json("").error().message + ": "}},
        // a whole JSON document, as from an endpoint that ignores "stream"
        {{R"({"choices":[{"message":{"content":"hi"}}]})"},
         provider_error::InvalidResponse{"the reply held no server-sent events"}},
        {{"<html>not here</html>\n"}, provider_error::InvalidResponse{"the reply held no server-sent events"}},
        {{"data: \"\xFF\"\n"}, provider_error::Transport{"stream read failed: stream did not contain valid UTF-8"}},
    };
    for (const auto& c : cases) {
        server.push(stream_of(c.pieces));
        auto chat = client();
        auto reply = run(chat);
        ASSERT_FALSE(reply.has_value()) << c.pieces[0];
        EXPECT_EQ(reply.error(), c.error);
    }
    // data lines without "[DONE]" end normally
    server.push(stream_of({text_chunk("x")}));
    auto chat = client();
    EXPECT_EQ(run(chat).value().text, "x");
}

TEST_F(ChatCompletions, RetriesAndRefusals) {
    const std::string key = "sk-secret-0123456789";
    struct Case {
        std::string name;
        std::vector<ScriptedReply> replies;
        std::size_t requests;
        std::map<std::size_t, long> pauses;
        std::optional<ProviderError> error;
    };
    const auto ok = stream_of({text_chunk("fine"), sse_data("[DONE]")});
    const auto status = [](int s, std::string body = "busy") { return ScriptedReply::text(s, std::move(body)); };
    const std::string hinted = R"({"error":"Unsupported parameter: reasoning_effort is not supported with TOOLS"})";
    const std::string hint =
        "\nThis reasoning model cannot call tools through Chat Completions. In Settings \xE2\x86\x92 AI provider, choose "
        "the Responses API protocol.";
    ASSERT_EQ(hint.size(), 129u);
    const Case cases[] = {
        {"two 503 then success", {status(503), status(503), ok}, 3, {{1, 300}, {2, 900}}, std::nullopt},
        {"rate limit then success", {status(429), ok}, 2, {{1, 300}}, std::nullopt},
        {"503 three times", {status(503), status(503), status(503, "down")}, 3, {{1, 300}, {2, 900}},
         provider_error::HttpStatus{503, "down"}},
        {"401 is final and hides the key", {status(401, "bad key " + key)}, 1, {},
         provider_error::HttpStatus{401, "bad key [redacted]"}},
        {"600 bytes are cut", {status(400, std::string(600, 'e'))}, 1, {},
         provider_error::HttpStatus{400, std::string(500, 'e') + "\xE2\x80\xA6"}},
        {"cut before a character across byte 500", {status(404, std::string(499, 'e') + "\xE2\x82\xAC" + "tail")}, 1, {},
         provider_error::HttpStatus{404, std::string(499, 'e') + "\xE2\x80\xA6"}},
        {"400 about reasoning effort and tools", {status(400, hinted)}, 1, {},
         provider_error::HttpStatus{400, hinted + hint}},
        {"422 gets no hint", {status(422, hinted)}, 1, {}, provider_error::HttpStatus{422, hinted}},
        {"reasoning effort alone gets no hint", {status(400, "reasoning effort is high")}, 1, {},
         provider_error::HttpStatus{400, "reasoning effort is high"}},
    };
    for (const auto& c : cases) {
        net::testing::LoopbackServer fresh;
        for (const auto& r : c.replies) fresh.push(r);
        auto chat = ChatCompletionsClient::create(fresh.url(), "m", key, {});
        std::map<std::size_t, long> seen;
        auto reply = chat_completions_turn(chat, {}, cancel, {}, [&](std::chrono::milliseconds d) {
            seen[fresh.requests().size()] += static_cast<long>(d.count());
        });
        EXPECT_EQ(fresh.requests().size(), c.requests) << c.name;
        EXPECT_EQ(seen, c.pauses) << c.name;
        if (c.error) {
            ASSERT_FALSE(reply.has_value()) << c.name;
            EXPECT_EQ(reply.error(), *c.error) << c.name;
        } else {
            ASSERT_TRUE(reply.has_value()) << c.name << ": " << reply.error();
            EXPECT_EQ(reply->text, "fine");
        }
    }
}

TEST_F(ChatCompletions, RealBackoffSleeps) {
    server.push(ScriptedReply::text(503, "busy"));
    server.push(ScriptedReply::text(502, "busy"));
    server.push(stream_of({text_chunk("late")}));
    auto c = client();
    auto reply = chat_completions_turn(c, {}, cancel, {});
    ASSERT_TRUE(reply.has_value()) << reply.error();
    EXPECT_EQ(reply->text, "late");
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST_F(ChatCompletions, TransportFailures) {
    const auto port = net::testing::closed_port();
    auto refused = ChatCompletionsClient::create("http://127.0.0.1:" + std::to_string(port) + "/", "m", {}, {});
    auto reply = run(refused);
    ASSERT_FALSE(reply.has_value());
    const auto* t = reply.error().get<provider_error::Transport>();
    ASSERT_NE(t, nullptr) << reply.error();
    EXPECT_TRUE(t->message.starts_with("http://127.0.0.1:" + std::to_string(port) + "/chat/completions: "))
        << t->message;
    EXPECT_EQ(pauses, (std::map<std::size_t, long>{{0, 1200}}));  // two pauses, no request recorded

    auto dropped = stream_of({text_chunk("part"), std::string(200, ' ')});
    dropped.chunked = false;
    dropped.drop_after = text_chunk("part").size() + 10;
    server.push(dropped);
    auto c = client();
    reply = run(c);
    ASSERT_FALSE(reply.has_value());
    t = reply.error().get<provider_error::Transport>();
    ASSERT_NE(t, nullptr) << reply.error();
    EXPECT_TRUE(t->message.starts_with("stream read failed: ")) << t->message;
    EXPECT_EQ(fragments, std::vector<std::string>{"part"});
}

TEST_F(ChatCompletions, CancelBeforeAndDuringBackoff) {
    cancel = true;
    auto c = client();
    EXPECT_EQ(run(c).error(), ProviderError(provider_error::Cancelled{}));
    EXPECT_TRUE(server.requests().empty());

    cancel = false;
    server.push(ScriptedReply::text(503, "busy"));
    server.push(stream_of({text_chunk("never")}));
    int slices = 0;
    auto reply = chat_completions_turn(c, {}, cancel, {}, [&](std::chrono::milliseconds) {
        if (++slices == 2) cancel = true;
    });
    EXPECT_EQ(reply.error(), ProviderError(provider_error::Cancelled{}));
    EXPECT_EQ(slices, 2);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(ChatCompletions, CancelWhileStreaming) {
    auto slow = stream_of({});
    for (int i = 0; i < 50; ++i) slow.body.push_back(BodyPiece{text_chunk("t" + std::to_string(i)), 100ms});
    server.push(slow);
    auto c = client();
    std::jthread canceller([&] {
        while (fragments_seen.load() < 2) std::this_thread::sleep_for(5ms);
        cancel = true;
    });
    std::vector<std::string> got;
    auto reply = chat_completions_turn(c, {}, cancel, [&](const StreamDelta& d) {
        got.emplace_back(d.text);
        ++fragments_seen;
    });
    EXPECT_EQ(reply.error(), ProviderError(provider_error::Cancelled{}));
    ASSERT_GE(got.size(), 2u);
    ASSERT_LT(got.size(), 50u);
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], "t" + std::to_string(i));
}

TEST_F(ChatCompletions, CancelASilentServer) {
    auto silent = stream_of({text_chunk("first")});
    silent.body.push_back(BodyPiece{text_chunk("much later"), 600s});
    server.push(silent);
    auto c = client();
    std::atomic<bool> done{false};
    std::jthread watchdog([&](std::stop_token stop) {
        for (int i = 0; i < 400 && !stop.stop_requested() && !done; ++i) std::this_thread::sleep_for(50ms);
        if (!done) server.stop();  // the cancel was not seen: end the wait so the test fails instead of hanging
    });
    auto reply = chat_completions_turn(c, {}, cancel, [&](const StreamDelta&) { cancel = true; });
    done = true;
    EXPECT_EQ(reply.error(), ProviderError(provider_error::Cancelled{}));
}

}  // namespace
}  // namespace tarvine::ai
