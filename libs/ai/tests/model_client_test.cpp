#include "tarvine/ai/agent/model_client.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tarvine/net/testing/loopback_server.hpp"
#include "tarvine/settings/settings.hpp"

namespace tarvine::ai {
namespace {

using net::testing::ScriptedReply;

ScriptedReply sse(std::vector<Json> payloads) {
    std::vector<std::string> pieces;
    for (const auto& p : payloads) pieces.push_back("data: " + write_compact(p) + "\n\n");
    return ScriptedReply::pieces(200, std::move(pieces));
}

TEST(ModelClient, FragmentsBecomeEvents) {
    std::vector<AgentEvent> events;
    const StreamSink sink = forward_stream_delta([&](AgentEvent e) { events.push_back(std::move(e)); });
    sink(StreamDelta{StreamDeltaKind::Reasoning, "why"});
    sink(StreamDelta{StreamDeltaKind::Text, "what"});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(std::get<agent_event::ReasoningDelta>(events[0]).text, "why");
    EXPECT_EQ(std::get<agent_event::TextDelta>(events[1]).text, "what");
}

// Custom settings at the loopback server, resolved and asked once per protocol.
TEST(ModelClient, EndToEndPerProtocol) {
    net::testing::unset_proxy_variables();
    for (const bool responses : {false, true}) {
        net::testing::LoopbackServer server;
        server.set_handler([](const net::testing::RecordedRequest& r) {
            if (r.target == "/chat/completions") {
                return sse({Json{{"choices", Json::array({Json{{"delta", Json{{"content", "Adding."}}}}})}},
                            Json{{"choices", Json::array({Json{{"delta", Json{{"tool_calls", Json::array({Json{
                                                                                  {"index", 0},
                                                                                  {"id", "c1"},
                                                                                  {"function", Json{{"name", "add_marker"},
                                                                                                    {"arguments", "{\"at\":1}"}}}}})}}}, {"finish_reason", "tool_calls"}}})}}});
            }
            if (r.target == "/responses") {
                return sse({Json{{"type", "response.reasoning_summary_text.delta"}, {"delta", "Plan."}},
                            Json{{"type", "response.output_text.delta"}, {"delta", "Adding."}},
                            Json{{"type", "response.completed"},
                                 {"response", Json{{"output", Json::array({Json{{"type", "function_call"},
                                                                                {"call_id", "c1"},
                                                                                {"name", "add_marker"},
                                                                                {"arguments", "{\"at\":1}"}}})}}}}});
            }
            return ScriptedReply::text(404, "no");
        });
        settings::Settings s;
        s.ai.source = settings::AiSource::Custom;
        s.ai.base_url = server.url("/");
        s.ai.model = "model-x";
        s.ai.api_protocol = responses ? settings::ApiProtocol::Responses : settings::ApiProtocol::ChatCompletions;
        auto config = resolve_provider(s);
        ASSERT_TRUE(config.has_value()) << config.error();
        ProviderModelClient client(std::move(*config));

        const std::vector<ConversationMessage> conv{message::System{"s"}, message::User{"mark it", {}}};
        const std::vector<ToolDefinition> tools{{"add_marker", "Adds a marker.", Json{{"type", "object"}}}};
        std::vector<AgentEvent> events;
        std::atomic<bool> cancel{false};
        auto reply = client.send_provider_request({conv, tools}, cancel,
                                                  forward_stream_delta([&](AgentEvent e) { events.push_back(std::move(e)); }));
        ASSERT_TRUE(reply.has_value()) << reply.error();
        EXPECT_EQ(reply->text, "Adding.");
        EXPECT_EQ(reply->tool_calls, (std::vector<ToolCall>{{"c1", "add_marker", Json{{"at", 1}}}}));
        EXPECT_EQ(reply->finish, FinishReason::ToolCalls);
        ASSERT_EQ(events.size(), responses ? 2u : 1u);
        if (responses) {
            EXPECT_EQ(std::get<agent_event::ReasoningDelta>(events[0]).text, "Plan.");
        }
        EXPECT_EQ(std::get<agent_event::TextDelta>(events.back()).text, "Adding.");
        for (const auto& r : server.requests()) EXPECT_EQ(r.target, responses ? "/responses" : "/chat/completions");
        EXPECT_EQ(server.requests().size(), 1u);
    }
}

}  // namespace
}  // namespace tarvine::ai
