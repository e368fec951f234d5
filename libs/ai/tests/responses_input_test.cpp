#include "tarvine/ai/providers/responses_input.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tarvine::ai {
namespace {

ImageAttachment image(std::string label, std::vector<std::uint8_t> bytes) {
    return ImageAttachment{"image/png", std::move(label), make_image_bytes(std::move(bytes))};
}

std::string compact(const std::vector<Json>& items) { return write_compact(Json(items)); }

TEST(ResponsesInput, ItemsOfEachMessageKind) {
    struct Case {
        ConversationMessage message;
        std::string items;
    };
    const Case cases[] = {
        {message::System{"rules"}, "[]"},
        {message::User{"", {}}, R"([{"content":[{"text":"","type":"input_text"}],"role":"user"}])"},
        {message::User{"see", {image("a", {1, 2, 3}), image("b", {})}},
         R"([{"content":[{"text":"see","type":"input_text"},)"
         R"({"detail":"auto","image_url":"data:image/png;base64,AQID","type":"input_image"},)"
         R"({"detail":"auto","image_url":"data:image/png;base64,","type":"input_image"}],"role":"user"}])"},
        {message::Assistant{"", {ToolCall{"c1", "add_marker", Json{{"at", 2}}}, ToolCall{"c2", "undo", Json::object()}}},
         R"([{"arguments":"{\"at\":2}","call_id":"c1","name":"add_marker","type":"function_call"},)"
         R"({"arguments":"{}","call_id":"c2","name":"undo","type":"function_call"}])"},
        {message::Assistant{"done", {}}, R"([{"content":[{"text":"done","type":"output_text"}],"role":"assistant"}])"},
        {message::ToolResult{"c1", "ok", {}}, R"([{"call_id":"c1","output":"ok","type":"function_call_output"}])"},
        {message::ToolResult{"c2", "frames", {image("a", {1}), image("b", {2})}},
         R"([{"call_id":"c2","output":[{"text":"frames\n[attachments: a, b]","type":"input_text"},)"
         R"({"detail":"auto","image_url":"data:image/png;base64,AQ==","type":"input_image"},)"
         R"({"detail":"auto","image_url":"data:image/png;base64,Ag==","type":"input_image"}],"type":"function_call_output"}])"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compact(input_items(std::span(&c.message, 1))), c.items);
    }
    const std::vector<ToolDefinition> tools{{"undo", "Undoes.", Json{{"type", "object"}}}};
    EXPECT_EQ(write_compact(responses_tools(tools)),
              R"([{"description":"Undoes.","name":"undo","parameters":{"type":"object"},"strict":false,"type":"function"}])");
    EXPECT_EQ(write_compact(responses_tools({})), "[]");
}

TEST(ResponsesInputDeathTest, ToolResultInputOfAnotherKind) {
    EXPECT_DEATH((void)tool_result_input(message::User{"x", {}}),
                 "internal error: entered unreachable code: tool_result_input requires a tool result");
}

// The worked example: S, U; reply R1 + F1 (c1); then T1; reply R2 + F2 (c2); then T2.
class Continuation : public ::testing::Test {
protected:
    ResponsesClient client = ResponsesClient::create("http://127.0.0.1:9", "m", std::nullopt, true);
    const Json R1{{"type", "reasoning"}, {"encrypted_content", "r1"}};
    const Json F1{{"type", "function_call"}, {"call_id", "c1"}, {"name", "undo"}, {"arguments", "{}"}};
    const Json R2{{"type", "reasoning"}, {"encrypted_content", "r2"}};
    const Json F2{{"type", "function_call"}, {"call_id", "c2"}, {"name", "undo"}, {"arguments", "{}"}};
    const ConversationMessage S = message::System{"s"};
    const ConversationMessage U = message::User{"u", {}};
    const ConversationMessage A1 = message::Assistant{"", {ToolCall{"c1", "undo", Json::object()}}};
    const ConversationMessage T1 = message::ToolResult{"c1", "t1", {}};
    const ConversationMessage A2 = message::Assistant{"", {ToolCall{"c2", "undo", Json::object()}}};
    const ConversationMessage T2 = message::ToolResult{"c2", "t2", {}};

    Json item(const ConversationMessage& m) { return input_items(std::span(&m, 1)).at(0); }
    std::optional<ResponsesContinuation> stored() {
        std::lock_guard lock(client.continuation->mutex);
        return client.continuation->value;
    }
    void reply(const std::vector<ConversationMessage>& request, std::vector<ToolCall> calls, std::vector<Json> output) {
        update_continuation(client, request, calls, output);
    }
    // After the first reply: {[R1, F1], {c1}, 2, 2}.
    void first_round() { reply({S, U}, {ToolCall{"c1", "undo", Json::object()}}, {R1, F1}); }
};

TEST_F(Continuation, TheExampleEndToEnd) {
    EXPECT_EQ(continuation_input(client, std::vector{S, U}), std::vector<Json>{item(U)});
    first_round();
    EXPECT_EQ(stored(), (ResponsesContinuation{{R1, F1}, {"c1"}, 2, 2}));

    const std::vector second{S, U, A1, T1};
    EXPECT_EQ(continuation_input(client, second), (std::vector<Json>{item(U), R1, F1, item(T1)}));
    reply(second, {ToolCall{"c2", "undo", Json::object()}}, {R2, F2});
    EXPECT_EQ(stored(), (ResponsesContinuation{{R1, F1, item(T1), R2, F2}, {"c2"}, 2, 4}));

    const std::vector third{S, U, A1, T1, A2, T2};
    EXPECT_EQ(continuation_input(client, third), (std::vector<Json>{item(U), R1, F1, item(T1), R2, F2, item(T2)}));
    reply(third, {}, {Json{{"type", "message"}}});
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_EQ(compact(continuation_input(client, third)), compact(input_items(third)));
}

TEST_F(Continuation, WhatMatches) {
    const ToolCall c1{"c1", "undo", Json::object()};
    const ToolCall c3{"c3", "undo", Json::object()};
    const ConversationMessage A13 = message::Assistant{"", {c1, c3}};
    const ConversationMessage T3 = message::ToolResult{"c3", "t3", {}};
    const ConversationMessage Tx = message::ToolResult{"x", "other", {}};
    const ConversationMessage U2 = message::User{"more", {}};
    const ResponsesContinuation two{{R1}, {"c1", "c3"}, 2, 2};
    const ResponsesContinuation one{{R1}, {"c1"}, 2, 2};
    struct Case {
        std::string name;
        ResponsesContinuation c;
        std::vector<ConversationMessage> conv;
        bool matches;
    };
    const Case cases[] = {
        {"results in another order", two, {S, U, A13, T3, T1}, true},
        {"a result missing", two, {S, U, A13, T1}, false},
        {"no assistant at the index", one, {S, U, U2, T1}, false},
        {"too short", one, {S, U}, false},
        {"one more call than stored", one, {S, U, A13, T1, T3}, false},
        {"other messages after the assistant", one, {S, U, A1, U2, Tx, T1}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(continuation_matches(c.c, c.conv), c.matches) << c.name;
        {
            std::lock_guard lock(client.continuation->mutex);
            client.continuation->value = c.c;
        }
        const auto sent = continuation_input(client, c.conv);
        if (c.matches) continue;
        EXPECT_EQ(compact(sent), compact(input_items(c.conv))) << c.name;
    }
    // after a match only the answering results follow the stored items
    EXPECT_EQ(continuation_input(client, std::vector{S, U, A1, U2, Tx, T1}), (std::vector<Json>{item(U), R1, item(T1)}));
}

TEST_F(Continuation, RestartsClearsAndStaysPlainAfterAMismatch) {
    first_round();
    // a request that no longer matches sends plain and, calling tools, restarts the continuation
    const ConversationMessage U2 = message::User{"again", {}};
    const std::vector other{S, U, U2};
    EXPECT_EQ(compact(continuation_input(client, other)), compact(input_items(other)));
    EXPECT_TRUE(stored().has_value());
    reply(other, {ToolCall{"c9", "undo", Json::object()}}, {R2});
    EXPECT_EQ(stored(), (ResponsesContinuation{{R2}, {"c9"}, 3, 3}));

    clear_continuation(client);
    EXPECT_EQ(stored(), std::nullopt);
    const std::vector second{S, U, A1, T1};
    EXPECT_EQ(compact(continuation_input(client, second)), compact(input_items(second)));
}

}  // namespace
}  // namespace tarvine::ai
