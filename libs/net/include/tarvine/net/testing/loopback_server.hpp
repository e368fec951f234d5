#pragma once

// An HTTP/1.1 server on 127.0.0.1 for tests and benchmarks: it answers each
// request from a script and records what it received. Raw sockets, one thread
// per connection, keep-alive between scripted replies.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tarvine/net/http_agent.hpp"

namespace tarvine::net::testing {

struct RecordedRequest {
    std::string method;
    std::string target;  // path and query as sent
    std::vector<Header> headers;
    std::string body;

    [[nodiscard]] std::optional<std::string_view> header(std::string_view name) const {
        return find_header(headers, name);
    }
};

// Body bytes written on their own, after a pause.
struct BodyPiece {
    std::string bytes;
    std::chrono::milliseconds pause_before{0};
};

struct ScriptedReply {
    int status = 200;
    std::vector<Header> headers;
    // Written apart with TCP_NODELAY, so the client sees the cuts.
    std::vector<BodyPiece> body;
    // Chunked transfer coding (one chunk per piece) instead of Content-Length.
    bool chunked = false;
    // The body is gzip-compressed as a whole and sent as one piece with
    // "Content-Encoding: gzip".
    bool gzip = false;
    // Close the connection after this many body bytes on the wire (the
    // announced length stays the full one).
    std::optional<std::size_t> drop_after;
    // Read the request, then say nothing until the server stops.
    bool hang = false;
    // Read the request, then close without a word.
    bool close_without_reply = false;

    static ScriptedReply text(int status, std::string body, std::string content_type = "text/plain");
    static ScriptedReply redirect(int status, std::string location);
    // Each piece written apart, in order.
    static ScriptedReply pieces(int status, std::vector<std::string> parts, bool chunked = true);
};

class LoopbackServer {
public:
    using Handler = std::function<ScriptedReply(const RecordedRequest&)>;

    // Listens on 127.0.0.1 with a port of the system's choosing; aborts the
    // process when it cannot (a test cannot run without it).
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    [[nodiscard]] std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:{port}" followed by `target`.
    [[nodiscard]] std::string url(std::string_view target = "") const;

    // Replies given in order, one per request; with none left the handler
    // answers, and without a handler a 404 "no scripted reply".
    void push(ScriptedReply reply);
    void set_handler(Handler handler);

    [[nodiscard]] std::vector<RecordedRequest> requests() const;
    // Waits until `count` requests have been recorded; false on time-out.
    bool wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const;

    // Closes the listener and every connection, ending hangs and pauses.
    void stop();

private:
    void accept_loop();
    void serve(int fd);
    ScriptedReply next_reply(const RecordedRequest& request);
    bool wait_or_stop(std::chrono::milliseconds pause);

    int listen_fd_ = -1;
    int wake_pipe_[2] = {-1, -1};
    std::uint16_t port_ = 0;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    std::deque<ScriptedReply> replies_;
    Handler handler_;
    std::vector<RecordedRequest> requests_;
    std::vector<int> connections_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

// A port on 127.0.0.1 on which nothing listens (bound once, then closed).
[[nodiscard]] std::uint16_t closed_port();

// Drops the proxy variables, so that libcurl talks to 127.0.0.1 directly.
void unset_proxy_variables();

}  // namespace tarvine::net::testing
