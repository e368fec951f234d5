#include "tarvine/net/http_agent.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tarvine/net/testing/loopback_server.hpp"

namespace tarvine::net {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackServer;
using testing::ScriptedReply;

// Fails the whole run instead of letting a stuck transfer hang it.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit)
        : thread_([this, limit] {
              std::unique_lock lock(mutex_);
              if (!done_cv_.wait_for(lock, limit, [&] { return done_; })) {
                  std::fprintf(stderr, "watchdog: the transfer did not end in time\n");
                  std::abort();
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    std::thread thread_;
};

class HttpAgentTest : public ::testing::Test {
protected:
    void SetUp() override { testing::unset_proxy_variables(); }

    std::vector<std::string> all_lines(HttpResponse& r) {
        std::vector<std::string> lines;
        while (true) {
            auto line = r.next_line();
            EXPECT_TRUE(line.has_value()) << line.error().message;
            if (!line || !*line) return lines;
            lines.push_back(**line);
        }
    }

    LoopbackServer server;
    HttpAgent agent;
};

TEST_F(HttpAgentTest, SendsMethodHeadersAndBodyAndReadsTheStatus) {
    ScriptedReply reply = ScriptedReply::text(201, "made");
    reply.headers.push_back({"X-Answer", "42"});
    server.push(reply);

    Request req;
    req.method = "POST";
    req.url = server.url("/v1/things?q=a+b");
    req.headers = {{"Authorization", "Bearer k"}, {"Content-Type", "application/json"}};
    req.body = std::string(200000, 'x');  // large enough that an Expect round trip would show
    auto r = agent.send(req);
    ASSERT_TRUE(r.has_value()) << r.error().message;
    EXPECT_EQ(r->status(), 201);
    EXPECT_EQ(r->header("x-answer"), "42");
    EXPECT_EQ(r->read_text(100).value(), "made");

    const auto got = server.requests();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].target, "/v1/things?q=a+b");
    EXPECT_EQ(got[0].header("Authorization"), "Bearer k");
    EXPECT_EQ(got[0].body.size(), 200000u);
    EXPECT_FALSE(got[0].header("Expect").has_value());
    EXPECT_TRUE(got[0].header("Accept-Encoding").has_value());
}

TEST_F(HttpAgentTest, LinesComeOutWholeWhereverThePiecesAreCut) {
    // "é" is C3 A9: the second piece starts inside it.
    for (bool chunked : {true, false}) {
        server.push(ScriptedReply::pieces(200, {"data: caf\xC3", "\xA9\r\n", "\n", "data: {\"a\"", ":1}\nlast"},
                                          chunked));
        Request req;
        req.url = server.url("/stream");
        auto r = agent.send(req);
        ASSERT_TRUE(r.has_value()) << r.error().message;
        EXPECT_EQ(all_lines(*r), (std::vector<std::string>{"data: caf\xC3\xA9", "", "data: {\"a\":1}", "last"}))
            << "chunked " << chunked;
    }
}

TEST_F(HttpAgentTest, DecodesGzipAndChunkedBodies) {
    std::string body;
    for (int i = 0; i < 5000; ++i) body += "line " + std::to_string(i) + "\n";
    ScriptedReply gz = ScriptedReply::text(200, body);
    gz.gzip = true;
    server.push(gz);
    ScriptedReply chunked = ScriptedReply::pieces(200, {body.substr(0, 100), body.substr(100)});
    server.push(chunked);
    for (int i = 0; i < 2; ++i) {
        Request req;
        req.url = server.url("/b");
        auto r = agent.send(req);
        ASSERT_TRUE(r.has_value()) << r.error().message;
        auto text = r->read_text(1 << 20);
        ASSERT_TRUE(text.has_value()) << text.error().message;
        EXPECT_EQ(*text, body);
    }
}

TEST_F(HttpAgentTest, TransportFailuresBeginWithTheUrl) {
    struct Case {
        std::string url;
        std::string contains;
    };
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(testing::closed_port()) + "/v1", "Couldn't connect to server"},
        {"file:///etc/hostname", "Unsupported protocol"},
        {"ftp://127.0.0.1/x", "Unsupported protocol"},
    };
    for (const auto& c : cases) {
        Request req;
        req.url = c.url;
        auto r = agent.send(req);
        ASSERT_FALSE(r.has_value()) << c.url;
        EXPECT_EQ(r.error().kind, HttpErrorKind::Transport) << c.url;
        EXPECT_TRUE(r.error().message.starts_with(c.url + ": ")) << r.error().message;
        EXPECT_NE(r.error().message.find(c.contains), std::string::npos) << r.error().message;
    }
    // A server that closes without answering never gave a status either.
    ScriptedReply silent;
    silent.close_without_reply = true;
    server.push(silent);
    Request req;
    req.url = server.url("/gone");
    auto r = agent.send(req);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, HttpErrorKind::Transport);
}

TEST_F(HttpAgentTest, ADropMidBodyIsAReadError) {
    for (bool chunked : {false, true}) {
        ScriptedReply reply = ScriptedReply::pieces(200, {"data: one\n", std::string(1000, 'z')}, chunked);
        reply.drop_after = chunked ? 30 : 20;
        server.push(reply);
        Request req;
        req.url = server.url("/drop");
        auto r = agent.send(req);
        ASSERT_TRUE(r.has_value()) << r.error().message;
        EXPECT_EQ(r->status(), 200);
        auto first = r->next_line();
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(*first, "data: one");
        auto second = r->next_line();
        ASSERT_FALSE(second.has_value());
        EXPECT_EQ(second.error().kind, HttpErrorKind::Read);
        EXPECT_FALSE(second.error().message.empty());
    }
}

TEST_F(HttpAgentTest, ASilentServerIsCancelledFromAnotherThread) {
    Watchdog watchdog(30s);
    struct Case {
        bool headers_first;  // the status arrives, then the body stalls
    };
    for (const Case c : {Case{false}, Case{true}}) {
        if (c.headers_first) {
            ScriptedReply stall = ScriptedReply::pieces(200, {"data: a\n", "never"});
            stall.body[1].pause_before = std::chrono::hours(1);
            server.push(stall);
        } else {
            ScriptedReply hang;
            hang.hang = true;
            server.push(hang);
        }
        std::atomic<bool> abort{false};
        std::jthread setter([&] {
            server.wait_for_requests(c.headers_first ? 2 : 1, 10s);
            std::this_thread::sleep_for(100ms);
            abort = true;
        });
        Request req;
        req.url = server.url("/silent");
        req.options.abort = &abort;
        auto r = agent.send(req);
        if (!c.headers_first) {
            ASSERT_FALSE(r.has_value());
            EXPECT_EQ(r.error(), (HttpError{HttpErrorKind::Cancelled, "cancelled"}));
            continue;
        }
        ASSERT_TRUE(r.has_value()) << r.error().message;
        EXPECT_EQ(r->next_line().value(), "data: a");
        auto next = r->next_line();
        ASSERT_FALSE(next.has_value());
        EXPECT_EQ(next.error(), (HttpError{HttpErrorKind::Cancelled, "cancelled"}));
    }
}

TEST_F(HttpAgentTest, ALowSpeedLimitEndsAStalledBody) {
    Watchdog watchdog(30s);
    ScriptedReply stall = ScriptedReply::pieces(200, {"ab", "cd"}, false);
    stall.body[1].pause_before = std::chrono::hours(1);
    server.push(stall);
    Request req;
    req.url = server.url("/stall");
    req.options.low_speed = LowSpeedLimit{1, 1s};
    auto r = agent.send(req);
    ASSERT_TRUE(r.has_value()) << r.error().message;
    auto body = r->read_text(100);
    ASSERT_FALSE(body.has_value());
    EXPECT_EQ(body.error().kind, HttpErrorKind::Read);
}

TEST_F(HttpAgentTest, RedirectsToAnotherPortDropTheAuthorization) {
    LoopbackServer other;
    other.push(ScriptedReply::text(200, "there"));
    server.push(ScriptedReply::redirect(302, other.url("/landed")));
    Request req;
    req.url = server.url("/start");
    req.headers = {{"Authorization", "Bearer secret"}, {"X-Other", "kept"}};
    auto r = agent.send(req);
    ASSERT_TRUE(r.has_value()) << r.error().message;
    EXPECT_EQ(r->status(), 200);
    EXPECT_EQ(r->effective_url(), other.url("/landed"));
    EXPECT_EQ(r->read_text(100).value(), "there");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].header("Authorization"), "Bearer secret");
    const auto landed = other.requests();
    ASSERT_EQ(landed.size(), 1u);
    EXPECT_FALSE(landed[0].header("Authorization").has_value());
    EXPECT_EQ(landed[0].header("X-Other"), "kept");
}

TEST_F(HttpAgentTest, RedirectLimitAndFinalStatus) {
    // Two hops within a limit of two arrive at the final 404 with its own headers.
    ScriptedReply hop = ScriptedReply::redirect(301, "/next");
    hop.headers.push_back({"ETag", "\"old\""});
    server.push(hop);
    server.push(ScriptedReply::redirect(307, "/last"));
    server.push(ScriptedReply::text(404, "missing"));
    Request req;
    req.url = server.url("/first");
    req.options.max_redirects = 2;
    auto r = agent.send(req);
    ASSERT_TRUE(r.has_value()) << r.error().message;
    EXPECT_EQ(r->status(), 404);
    EXPECT_FALSE(r->header("ETag").has_value());
    EXPECT_EQ(r->read_text(100).value(), "missing");

    for (int i = 0; i < 3; ++i) server.push(ScriptedReply::redirect(302, "/again"));
    auto too_many = agent.send(req);
    ASSERT_FALSE(too_many.has_value());
    EXPECT_EQ(too_many.error().kind, HttpErrorKind::Transport);
    EXPECT_NE(too_many.error().message.find("redirect"), std::string::npos) << too_many.error().message;

    // Not following hands back the redirect itself.
    server.push(ScriptedReply::redirect(302, "/elsewhere"));
    req.options.max_redirects = 0;
    auto unfollowed = agent.send(req);
    ASSERT_TRUE(unfollowed.has_value());
    EXPECT_EQ(unfollowed->status(), 302);
    EXPECT_EQ(unfollowed->header("location"), "/elsewhere");
}

TEST_F(HttpAgentTest, BodyCapsAndLineLimit) {
    const std::string body(1000, 'b');
    // The request's cap fails the transfer; read_text's cap fails the read;
    // read_prefix keeps the start.
    server.push(ScriptedReply::text(200, body));
    Request capped;
    capped.url = server.url("/cap");
    capped.options.body_cap = 999;
    auto r1 = agent.send(capped);
    ASSERT_TRUE(r1.has_value());
    EXPECT_EQ(r1->read_text(5000).error(), (HttpError{HttpErrorKind::Read, "body is larger than 999 bytes"}));

    Request plain;
    plain.url = server.url("/cap");
    server.push(ScriptedReply::text(200, body));
    auto r2 = agent.send(plain);
    ASSERT_TRUE(r2.has_value());
    EXPECT_EQ(r2->read_text(999).error(), (HttpError{HttpErrorKind::Read, "body is larger than 999 bytes"}));
    server.push(ScriptedReply::text(200, body));
    auto r3 = agent.send(plain);
    ASSERT_TRUE(r3.has_value());
    EXPECT_EQ(r3->read_text(1000).value(), body);
    server.push(ScriptedReply::text(500, body));
    auto r4 = agent.send(plain);
    ASSERT_TRUE(r4.has_value());
    EXPECT_EQ(r4->read_prefix(10).value(), std::string(10, 'b'));

    // A line of exactly the limit passes; one byte more fails.
    std::string exact(max_line_bytes, 'l');
    server.push(ScriptedReply::pieces(200, {exact + "\n", "x" + exact + "\n"}));
    auto r5 = agent.send(plain);
    ASSERT_TRUE(r5.has_value());
    auto line = r5->next_line();
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->value().size(), max_line_bytes);
    EXPECT_EQ(r5->next_line().error(),
              (HttpError{HttpErrorKind::Read, "line longer than 16777216 bytes"}));
}

TEST_F(HttpAgentTest, ChunksAndConnectionReuse) {
    server.push(ScriptedReply::pieces(200, {"abc", "def"}));
    server.push(ScriptedReply::text(204, ""));
    Request req;
    req.url = server.url("/c");
    auto r = agent.send(req);
    ASSERT_TRUE(r.has_value());
    std::string got;
    while (true) {
        auto chunk = r->next_chunk();
        ASSERT_TRUE(chunk.has_value());
        if (!*chunk) break;
        got += **chunk;
    }
    EXPECT_EQ(got, "abcdef");
    EXPECT_EQ(r->body_bytes(), 6u);
    auto empty = agent.send(req);
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->status(), 204);
    EXPECT_EQ(empty->next_line().value(), std::nullopt);
}

}  // namespace
}  // namespace tarvine::net
