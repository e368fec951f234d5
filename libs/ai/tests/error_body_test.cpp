#include "tarvine/ai/providers/error_body.hpp"

#include <string>

#include <gtest/gtest.h>

#include "tarvine/net/http_agent.hpp"
#include "tarvine/net/testing/loopback_server.hpp"

namespace tarvine::ai {
namespace {

using net::testing::ScriptedReply;

class ErrorBody : public ::testing::Test {
protected:
    void SetUp() override { net::testing::unset_proxy_variables(); }

    std::string fetch(ScriptedReply reply, std::size_t keep) {
        server.push(std::move(reply));
        net::Request request;
        request.url = server.url("/chat/completions");
        auto response = agent.send(request);
        EXPECT_TRUE(response.has_value());
        if (!response) return {};
        EXPECT_GE(response->status(), 400);
        return read_error_body(*response, keep);
    }

    net::testing::LoopbackServer server;
    net::HttpAgent agent;
};

TEST_F(ErrorBody, CutAtACharacterBoundary) {
    const std::string e_acute = "\xC3\xA9";
    struct Case {
        std::string body;
        std::size_t keep;
        std::string text;
    };
    const Case cases[] = {
        {std::string(600, 'a'), 500, std::string(500, 'a') + "\xE2\x80\xA6"},
        {std::string(500, 'a'), 500, std::string(500, 'a')},
        // byte 500 is the first half of "é": cut before it
        {std::string(499, 'a') + e_acute + "zz", 500, std::string(499, 'a') + "\xE2\x80\xA6"},
        {std::string(201, 'b'), 200, std::string(200, 'b') + "\xE2\x80\xA6"},
        {"", 500, ""},
        {"bad \xFF byte", 500, "<unreadable error body>"},
        // far past the read limit, with a character across the limit
        {std::string(error_body_read_limit - 1, 'c') + e_acute + std::string(100000, 'd'), 500,
         std::string(500, 'c') + "\xE2\x80\xA6"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fetch(ScriptedReply::text(429, c.body), c.keep), c.text) << c.body.substr(0, 20);
    }
}

TEST_F(ErrorBody, ACutOffBodyIsUnreadable) {
    ScriptedReply reply = ScriptedReply::pieces(503, {"over", std::string(100, 'x')}, false);
    reply.drop_after = 10;
    EXPECT_EQ(fetch(reply, 500), "<unreadable error body>");
}

}  // namespace
}  // namespace tarvine::ai
