#include "tarvine/ai/providers/connection.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tarvine/net/testing/loopback_server.hpp"

namespace tarvine::ai {
namespace {

using net::testing::ScriptedReply;
using namespace std::chrono_literals;

class Connection : public ::testing::Test {
protected:
    void SetUp() override { net::testing::unset_proxy_variables(); }

    ProviderConfig chat(std::optional<std::string> key = std::nullopt) {
        return custom_provider_config(server.url(), "probe", std::move(key), false, true);
    }
    ProviderConfig responses(std::optional<std::string> key = std::nullopt) {
        return custom_provider_config(server.url(), "probe", std::move(key), true, true);
    }

    net::testing::LoopbackServer server;
};

TEST_F(Connection, StatusTexts) {
    const std::string three = R"({"data":[{"id":"a"},{"id":"b"},{"id":"c"}]})";
    const std::string numeric = R"({"data":[{"id":1},{"id":2}]})";
    struct Case {
        std::string body;
        bool responses;
        std::string text;
    };
    const Case cases[] = {
        {three, false, "Connected \xC2\xB7 3 models available."},
        {R"({"data":[{"id":"a"}]})", false, "Connected \xC2\xB7 1 model available."},
        {R"({"data":[]})", false, "Connected."},
        {R"({"object":"list"})", false, "Connected."},
        {numeric, false, "Connected."},
        {numeric, true, "Connected \xC2\xB7 2 models available."},
        {three, true, "Connected \xC2\xB7 3 models available."},
    };
    for (const auto& c : cases) {
        server.push(ScriptedReply::text(200, c.body, "application/json"));
        auto config = c.responses ? responses() : chat();
        auto text = test_provider_connection(config);
        ASSERT_TRUE(text.has_value()) << c.body << ": " << text.error();
        EXPECT_EQ(*text, c.text) << c.body;
    }
    server.push(ScriptedReply::text(200, R"({"data":[{"id":"qwen3:8b"},{"id":7},{"id":"llama"}]})"));
    auto config = chat();
    EXPECT_EQ(list_provider_models(config).value(), (std::vector<std::string>{"qwen3:8b", "llama"}));
}

TEST_F(Connection, Failures) {
    server.push(ScriptedReply::text(401, std::string(300, 'k')));
    auto config = chat();
    EXPECT_EQ(test_provider_connection(config).error(),
              ProviderError(provider_error::HttpStatus{401, std::string(200, 'k') + "\xE2\x80\xA6"}));

    server.push(ScriptedReply::text(200, "<html>"));
    EXPECT_EQ(test_provider_connection(config).error(),
              ProviderError(provider_error::InvalidResponse{"bad /models response: " +
                                                            parse_json("<html>").error().message}));

    auto resp = responses();
    EXPECT_EQ(list_provider_models(resp).error(),
              ProviderError(provider_error::InvalidResponse{"list_models is only available for Chat Completions endpoints"}));
    EXPECT_EQ(server.requests().size(), 2u);

    server.push(ScriptedReply::text(200, std::string(models_body_limit + 1, ' ')));
    EXPECT_EQ(list_provider_models(config).error(),
              ProviderError(provider_error::Transport{"reading /models: response larger than 16 MiB"}));

    ScriptedReply silent;
    silent.hang = true;
    server.push(silent);
    const auto timed_out = test_provider_connection(config, 200ms);
    ASSERT_FALSE(timed_out.has_value());
    const auto* t = timed_out.error().get<provider_error::Transport>();
    ASSERT_NE(t, nullptr) << timed_out.error();
    EXPECT_TRUE(t->message.starts_with(server.url("/models") + ": ")) << t->message;
}

TEST_F(Connection, Headers) {
    server.set_handler([](const auto&) { return ScriptedReply::text(200, R"({"data":[]})"); });
    OpenRouterRouting routing;
    routing.openrouter = true;
    ProviderConfig openrouter = build_provider_config(server.url(), "m", "sk-or-0123456789", false, true, routing);
    ASSERT_TRUE(test_provider_connection(openrouter).has_value());
    ProviderConfig resp = responses("sk-resp-0123456789");
    ASSERT_TRUE(test_provider_connection(resp).has_value());

    const auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].method, "GET");
    EXPECT_EQ(recorded[0].target, "/models");
    EXPECT_EQ(recorded[0].header("Authorization"), "Bearer sk-or-0123456789");
    EXPECT_TRUE(recorded[0].header("HTTP-Referer").has_value());
    EXPECT_EQ(recorded[0].header("X-Title"), "Tarvine");
    EXPECT_EQ(recorded[1].header("Authorization"), "Bearer sk-resp-0123456789");
    EXPECT_FALSE(recorded[1].header("HTTP-Referer").has_value());
    EXPECT_FALSE(recorded[1].header("X-Title").has_value());
}

}  // namespace
}  // namespace tarvine::ai
