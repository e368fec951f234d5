#include "tarvine/ai/providers/provider_config.hpp"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tarvine/ai/providers/endpoints.hpp"
#include "tarvine/ai/providers/model_catalog.hpp"
#include "tarvine/net/testing/loopback_server.hpp"
#include "tarvine/settings/settings.hpp"

namespace tarvine::ai {
namespace {

using settings::AiSource;
using settings::ApiProtocol;
using settings::ReasoningSummary;

struct Ai {
    AiSource source = AiSource::Local;
    std::string base_url;
    std::string model;
    std::optional<std::string> api_key;
    std::optional<std::string> api_key_env;
    ApiProtocol protocol = ApiProtocol::ChatCompletions;
    ReasoningSummary summary = ReasoningSummary::On;
};

settings::Settings make(const Ai& a) {
    settings::Settings s;
    s.ai.source = a.source;
    s.ai.base_url = a.base_url;
    s.ai.model = a.model;
    s.ai.api_key = a.api_key;
    s.ai.api_key_env = a.api_key_env;
    s.ai.api_protocol = a.protocol;
    s.ai.reasoning_summary = a.summary;
    return s;
}

class ProviderResolution : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TARVINE_TEST_KEY", "sk-env-0123456789", 1);
        setenv("TARVINE_TEST_KEY_EMPTY", "", 1);
        setenv("TARVINE_TEST_KEY_NOT_UTF8", "sk-\xFF", 1);
        setenv("TARVINE_TEST_KEY_CRLF", "sk-abc\r\nX-Injected: 1", 1);
        unsetenv("TARVINE_TEST_KEY_MISSING");
    }
};

TEST_F(ProviderResolution, RefusalsInTheirOrder) {
    const std::string local_url = "http://localhost:11434/v1";
    struct Case {
        Ai ai;
        std::string message;
    };
    const Case cases[] = {
        {{AiSource::Local, "", "qwen3:14b"}, "Local AI needs a base URL and a supported model."},
        {{AiSource::Local, local_url, "  "}, "Local AI needs a base URL and a supported model."},
        // incomplete wins over an unknown model
        {{AiSource::OpenRouter, "", "no/such-model"}, "OpenRouter needs an API key and a supported model."},
        {{AiSource::OpenRouter, "", "openai/gpt-5.5", std::nullopt, "   "},
         "OpenRouter needs an API key and a supported model."},
        {{AiSource::OpenRouter, "", " ", "sk-1"}, "OpenRouter needs an API key and a supported model."},
        {{AiSource::Custom, " ", "my-model"}, "Advanced AI needs an endpoint URL and a model name."},
        {{AiSource::Local, local_url, " Qwen3:14b "}, "Model 'Qwen3:14b' is not in the supported local list."},
        {{AiSource::OpenRouter, "", "openai/gpt-4", "sk-1"},
         "Model 'openai/gpt-4' is not in the supported OpenRouter list."},
        // the catalogue is checked before the key variable is read
        {{AiSource::OpenRouter, "", "openai/gpt-4", std::nullopt, "TARVINE_TEST_KEY_MISSING"},
         "Model 'openai/gpt-4' is not in the supported OpenRouter list."},
        // a typed key is no fall-back for a named variable
        {{AiSource::OpenRouter, "", "openai/gpt-5.5", "sk-typed-12345", "TARVINE_TEST_KEY_MISSING"},
         "api_key_env points at 'TARVINE_TEST_KEY_MISSING' but that environment variable is unset"},
        {{AiSource::Custom, local_url, "m", std::nullopt, ""},
         "api_key_env points at '' but that environment variable is unset"},
        {{AiSource::Local, local_url, "qwen3:14b", std::nullopt, "TARVINE_TEST_KEY_EMPTY"},
         "api_key_env points at 'TARVINE_TEST_KEY_EMPTY' but that environment variable is unset"},
        {{AiSource::Local, local_url, "qwen3:14b", std::nullopt, "TARVINE_TEST_KEY_NOT_UTF8"},
         "api_key_env points at 'TARVINE_TEST_KEY_NOT_UTF8' but that environment variable is unset"},
        // the name is not trimmed
        {{AiSource::Local, local_url, "qwen3:14b", std::nullopt, " TARVINE_TEST_KEY"},
         "api_key_env points at ' TARVINE_TEST_KEY' but that environment variable is unset"},
        {{AiSource::Custom, local_url, "m", std::string("sk-abc\nX-Injected: 1")},
         "the API key contains a line break or control character"},
        {{AiSource::Custom, local_url, "m", std::string("sk-abc\0def", 10)},
         "the API key contains a line break or control character"},
        {{AiSource::OpenRouter, "", "openai/gpt-5.5", std::nullopt, "TARVINE_TEST_KEY_CRLF"},
         "the API key contains a line break or control character"},
    };
    for (const auto& c : cases) {
        auto resolved = resolve_provider(make(c.ai));
        ASSERT_FALSE(resolved.has_value()) << c.message;
        EXPECT_EQ(resolved.error(), c.message);
    }
}

TEST_F(ProviderResolution, BuildsTheClientOfEachSource) {
    // Local: trimmed, Chat Completions whatever the protocol setting, the
    // spelling sent as written.
    {
        auto r = resolve_provider(make({AiSource::Local, " http://localhost:11434/v1/ ", "  gpt-oss-20b  ", "",
                                        std::nullopt, ApiProtocol::Responses, ReasoningSummary::Off}));
        ASSERT_TRUE(r.has_value()) << r.error();
        const auto* chat = std::get_if<ChatCompletionsClient>(&*r);
        ASSERT_NE(chat, nullptr);
        EXPECT_EQ(chat->base_url, "http://localhost:11434/v1");
        EXPECT_EQ(chat->model, "gpt-oss-20b");
        EXPECT_EQ(chat->api_key, std::optional<std::string>(""));  // an empty key is kept
        EXPECT_EQ(chat->routing, neutral_routing());
        EXPECT_EQ(chat->http.connect_timeout(), std::chrono::seconds(10));
    }
    // OpenRouter: its own base, the catalogue's routing, the variable's key.
    struct Routed {
        std::string model;
        OpenRouterRouting routing;
    };
    const Routed routed[] = {
        {"moonshotai/kimi-k3", {std::vector<std::string>{"moonshotai"}, false, true}},
        {"meta-llama/llama-3.3-70b-instruct", {std::vector<std::string>{"groq"}, false, true}},
        {"openai/gpt-5.5", {std::nullopt, false, true}},
    };
    for (const auto& c : routed) {
        auto r = resolve_provider(make({AiSource::OpenRouter, "http://ignored", " " + c.model, "sk-typed-12345",
                                        "TARVINE_TEST_KEY", ApiProtocol::Responses}));
        ASSERT_TRUE(r.has_value()) << r.error();
        const auto* chat = std::get_if<ChatCompletionsClient>(&*r);
        ASSERT_NE(chat, nullptr);
        EXPECT_EQ(chat->base_url, openrouter_api_base);
        EXPECT_EQ(chat->model, c.model);
        EXPECT_EQ(chat->api_key, std::optional<std::string>("sk-env-0123456789"));
        EXPECT_EQ(chat->routing, c.routing) << c.model;
    }
    // Custom with Responses and summaries off.
    {
        auto r = resolve_provider(make({AiSource::Custom, "https://api.example.test/v1///", " my-model ", "sk-1",
                                        std::nullopt, ApiProtocol::Responses, ReasoningSummary::Off}));
        ASSERT_TRUE(r.has_value()) << r.error();
        const auto* responses = std::get_if<ResponsesClient>(&*r);
        ASSERT_NE(responses, nullptr);
        EXPECT_EQ(responses->base_url, "https://api.example.test/v1");
        EXPECT_EQ(responses->model, "my-model");
        EXPECT_FALSE(responses->reasoning_summaries);
        ASSERT_NE(responses->continuation, nullptr);
        EXPECT_FALSE(responses->continuation->value.has_value());
    }
    // Custom Chat Completions gets the neutral routing; no key stays none.
    {
        auto r = resolve_provider(make({AiSource::Custom, "http://h", "m"}));
        ASSERT_TRUE(r.has_value());
        const auto* chat = std::get_if<ChatCompletionsClient>(&*r);
        ASSERT_NE(chat, nullptr);
        EXPECT_EQ(chat->api_key, std::nullopt);
        EXPECT_EQ(chat->routing, neutral_routing());
    }
    EXPECT_TRUE(std::get<ResponsesClient>(custom_provider_config("http://h/", "probe", std::nullopt, true, false))
                    .reasoning_summaries);
    EXPECT_EQ(normalize_base_url("///"), "");
}

TEST(ModelCatalogs, LocalRows) {
    struct Row {
        std::string id, label, note;
        std::vector<std::string> aliases;
    };
    const std::vector<Row> expected = {
        {"qwen3:14b", "Qwen3 14B", "Default local agent", {"qwen3:14b", "qwen3-14b"}},
        {"qwen3:32b", "Qwen3 32B", "Stronger local quality", {"qwen3:32b", "qwen3-32b"}},
        {"llama3.3:70b", "Llama 3.3 70B", "High-end local (needs RAM/GPU)", {"llama3.3:70b", "llama-3.3-70b"}},
        {"gpt-oss:20b", "GPT-OSS 20B", "Compact open reasoning", {"gpt-oss:20b", "gpt-oss-20b"}},
        {"gpt-oss:120b", "GPT-OSS 120B", "Best open local (heavy)", {"gpt-oss:120b", "gpt-oss-120b"}},
    };
    const auto rows = local_model_catalog();
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].id, expected[i].id);
        EXPECT_EQ(rows[i].label, expected[i].label);
        EXPECT_EQ(rows[i].note, expected[i].note);
        EXPECT_EQ(std::vector<std::string>(rows[i].aliases.begin(), rows[i].aliases.end()), expected[i].aliases);
    }
    EXPECT_EQ(model_catalog_lookup(" qwen3-14b\t"), &rows[0]);
    EXPECT_EQ(model_catalog_lookup("Qwen3:14b"), nullptr);
}

TEST(ModelCatalogs, OpenRouterRows) {
    struct Row {
        std::string id, label, vendor, note;
        std::vector<std::string> order;  // empty: no routing
    };
    const std::vector<Row> expected = {
        {"openai/gpt-5.5", "GPT-5.5", "OpenAI", "Frontier (prior gen)", {}},
        {"openai/gpt-5.6-sol", "GPT-5.6", "OpenAI", "Cloud default", {}},
        {"google/gemini-3.5-flash", "Gemini 3.5 Flash", "Google", "Fast agent / coding", {}},
        {"google/gemini-3.1-pro-preview", "Gemini 3.1 Pro", "Google", "Strongest reasoning + vision", {}},
        {"google/gemini-3-flash-preview", "Gemini 3 Flash", "Google", "Speed + grounding", {}},
        {"anthropic/claude-sonnet-4", "Claude Sonnet 4", "Anthropic", "Workhorse (4.x line)", {}},
        {"anthropic/claude-sonnet-4.5", "Claude Sonnet 4.5", "Anthropic", "Mid Sonnet", {}},
        {"anthropic/claude-sonnet-4.6", "Claude Sonnet 4.6", "Anthropic", "Latest Sonnet 4.x", {}},
        {"anthropic/claude-opus-4.8", "Claude Opus 4.8", "Anthropic", "Deep agentic / coding", {}},
        {"anthropic/claude-fable-5", "Claude Fable 5", "Anthropic", "Best agent quality", {}},
        {"x-ai/grok-4.5", "Grok 4.5", "xAI", "Flagship coding / agents", {}},
        {"x-ai/grok-4.3", "Grok 4.3", "xAI", "General, large context", {}},
        {"x-ai/grok-4.20", "Grok 4.20 Reasoning", "xAI", "Fast agentic tool calling", {}},
        {"moonshotai/kimi-k3", "Kimi K3", "Kimi", "Vision + 1M context", {"moonshotai"}},
        {"moonshotai/kimi-k2.6", "Kimi K2.6", "Kimi", "General agent / multimodal", {"moonshotai"}},
        {"moonshotai/kimi-k2.7-code", "Kimi K2.7 Code", "Kimi", "Coding specialist", {"moonshotai"}},
        {"moonshotai/kimi-k2.7-code-highspeed", "Kimi K2.7 Code Highspeed", "Kimi", "Fast coding variant",
         {"moonshotai"}},
        {"z-ai/glm-5", "GLM-5", "GLM", "Flagship agentic", {"z-ai"}},
        {"z-ai/glm-5.1", "GLM-5.1", "GLM", "Refined flagship", {"z-ai"}},
        {"z-ai/glm-5.2", "GLM-5.2", "GLM", "Latest coding / 1M ctx", {"z-ai"}},
        {"z-ai/glm-4.5", "GLM-4.5", "GLM", "Prior open workhorse", {"z-ai"}},
        {"openai/gpt-oss-120b", "GPT-OSS 120B", "Open weight", "Fast/cheap iteration (Groq)", {"groq"}},
        {"meta-llama/llama-3.3-70b-instruct", "Llama 3.3 70B", "Open weight", "Reliable general + tools", {"groq"}},
    };
    const auto rows = openrouter_model_catalog();
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& e = expected[i];
        EXPECT_EQ(rows[i].id, e.id);
        EXPECT_EQ(rows[i].label, e.label);
        EXPECT_EQ(rows[i].vendor, e.vendor);
        EXPECT_EQ(rows[i].note, e.note);
        ASSERT_EQ(rows[i].routing.has_value(), !e.order.empty()) << e.id;
        if (rows[i].routing) {
            EXPECT_EQ(std::vector<std::string>(rows[i].routing->order.begin(), rows[i].routing->order.end()), e.order);
            EXPECT_FALSE(rows[i].routing->allow_fallbacks);
        }
        EXPECT_EQ(openrouter_model_lookup(" " + e.id + " "), &rows[i]);
    }
}

TEST(ModelCatalogs, InstalledNames) {
    struct Case {
        std::string installed;
        std::string alias;
        bool matches;
    };
    const Case cases[] = {
        {"qwen3:14b", "qwen3:14b", true},
        {"  qwen3:14b\n", "qwen3:14b", true},
        {"qwen3:14b-q4_K_M", "qwen3:14b", true},
        {"registry.local/library/qwen3:14b", "qwen3:14b", true},
        {"hf.co:qwen3-14b", "qwen3-14b", true},
        {"qwen3-14b:latest", "qwen3-14b", true},
        {"qwen3:14bx", "qwen3:14b", false},
        {"Qwen3:14b", "qwen3:14b", false},
        {"qwen3", "qwen3:14b", false},
        {"xqwen3:14b", "qwen3:14b", false},
        {"qwen3:14b.gguf", "qwen3:14b", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(installed_name_matches(c.installed, c.alias), c.matches) << c.installed << " / " << c.alias;
    }

    // The alias loop is the outer one: the exact spelling wins though listed later.
    const std::vector<std::string> server = {" qwen3-14b ", "llama-3.3-70b:q8", "qwen3:14b"};
    EXPECT_EQ(installed_model_name("qwen3:14b", server), "qwen3:14b");
    EXPECT_EQ(installed_model_name("qwen3-14b", server), "qwen3:14b");
    EXPECT_EQ(installed_model_name("llama3.3:70b", server), "llama-3.3-70b:q8");
    EXPECT_EQ(installed_model_name("gpt-oss:20b", server), std::nullopt);
    EXPECT_EQ(installed_model_name("mistral:7b", {std::vector<std::string>{"mistral:7b"}}), std::nullopt);
    // Untrimmed, as the server reported it.
    EXPECT_EQ(installed_model_name("qwen3:14b", std::vector<std::string>{" qwen3-14b "}), " qwen3-14b ");

    const auto rows = local_catalog_rows(server);
    ASSERT_EQ(rows.size(), 5u);
    const std::optional<std::string> names[] = {"qwen3:14b", std::nullopt, "llama-3.3-70b:q8", std::nullopt,
                                                std::nullopt};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].entry, &local_model_catalog()[i]);
        EXPECT_EQ(rows[i].installed, names[i].has_value());
        EXPECT_EQ(rows[i].installed_name, names[i]);
    }
}

class ProviderHeaders : public ::testing::Test {
protected:
    void SetUp() override { net::testing::unset_proxy_variables(); }

    net::testing::RecordedRequest send(ChatCompletionsClient& client) {
        server.push(net::testing::ScriptedReply::text(200, "{}", "application/json"));
        net::Request request;
        request.method = "POST";
        request.url = client.base_url + "/chat/completions";
        request.body = "{}";
        provider_headers(client, request);
        auto response = client.http.send(request);
        EXPECT_TRUE(response.has_value()) << response.error().message;
        const auto got = server.requests();
        return got.empty() ? net::testing::RecordedRequest{} : got.back();
    }

    net::testing::LoopbackServer server;
};

TEST_F(ProviderHeaders, AuthorizationAndAttribution) {
    auto empty_key = ChatCompletionsClient::create(server.url("/v1"), "m", "", neutral_routing());
    auto got = send(empty_key);
    EXPECT_EQ(got.header("Authorization"), "Bearer ");
    EXPECT_FALSE(got.header("HTTP-Referer").has_value());
    EXPECT_FALSE(got.header("X-Title").has_value());

    auto no_key = ChatCompletionsClient::create(server.url("/v1"), "m", std::nullopt, neutral_routing());
    EXPECT_FALSE(send(no_key).header("Authorization").has_value());

    auto openrouter =
        ChatCompletionsClient::create(server.url("/api/v1"), "moonshotai/kimi-k3", "sk-or-0123456789",
                                      openrouter_routing("moonshotai/kimi-k3"));
    got = send(openrouter);
    EXPECT_EQ(got.target, "/api/v1/chat/completions");
    EXPECT_EQ(got.header("Authorization"), "Bearer sk-or-0123456789");
    EXPECT_EQ(got.header("HTTP-Referer"), "https://tarvine.invalid");
    EXPECT_EQ(got.header("X-Title"), "Tarvine");
    EXPECT_EQ(openrouter.redact("bad key sk-or-0123456789"), "bad key [redacted]");
}

TEST_F(ProviderHeaders, TrailingSlashesGiveTheSameUrl) {
    for (const char* slashes : {"", "/", "///"}) {
        auto config = custom_provider_config(server.url("/v1") + slashes, "m", std::nullopt, false, false);
        auto& client = std::get<ChatCompletionsClient>(config);
        EXPECT_EQ(send(client).target, "/v1/chat/completions") << "'" << slashes << "'";
    }
}

}  // namespace
}  // namespace tarvine::ai
