#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvine::net {

struct Header {
    std::string name;
    std::string value;

    bool operator==(const Header&) const = default;
};

// The first header of that name (ASCII case-insensitive), or nothing.
[[nodiscard]] std::optional<std::string_view> find_header(const std::vector<Header>& headers,
                                                          std::string_view name);

// A transfer that moves fewer than `bytes_per_second` for `duration` fails.
struct LowSpeedLimit {
    long bytes_per_second = 1;
    std::chrono::seconds duration{60};
};

inline constexpr std::uint64_t unlimited_body = std::numeric_limits<std::uint64_t>::max();

// What one request asks of its transfer. Nothing is inherited from earlier
// requests of the same agent.
struct RequestOptions {
    // Time to establish the connection; unset takes the agent's.
    std::optional<std::chrono::milliseconds> connect_timeout;
    // The whole transfer, body included; unset means no limit (a stream may
    // stay open as long as the server keeps sending).
    std::optional<std::chrono::milliseconds> timeout;
    std::optional<LowSpeedLimit> low_speed;
    // Redirects followed (http and https only); 0 follows none.
    long max_redirects = 10;
    // Offer gzip and deflate and decode the body.
    bool accept_encoding = true;
    // Decoded body bytes beyond this fail the read with "body is larger than
    // {cap} bytes".
    std::uint64_t body_cap = unlimited_body;
    // Read, never written; once set the transfer ends as cancelled within
    // about 50 ms, whether or not the server is sending.
    const std::atomic<bool>* abort = nullptr;
};

struct Request {
    std::string method = "GET";
    std::string url;
    std::vector<Header> headers;
    // Sent with its length when non-empty (or always for POST, PUT, PATCH).
    std::string body;
    RequestOptions options;
};

enum class HttpErrorKind : std::uint8_t {
    // No final status: the address, connection, TLS or redirects failed.
    // `message` is "{url}: {libcurl's text}".
    Transport,
    // The status arrived but the body could not be read whole; `message`
    // is the reason alone ("Transferred a partial file", "line longer than
    // 16777216 bytes"), for the caller to place.
    Read,
    // The abort flag was seen set. `message` is "cancelled".
    Cancelled,
};

struct HttpError {
    HttpErrorKind kind = HttpErrorKind::Transport;
    std::string message;

    bool operator==(const HttpError&) const = default;
};

// Longest body line `HttpResponse::next_line` hands out.
inline constexpr std::size_t max_line_bytes = 16u << 20;

struct Transfer;

// A response whose status and headers have arrived; its body is read on the
// calling thread, a piece at a time. Dropping it ends the transfer.
class HttpResponse {
public:
    HttpResponse(HttpResponse&&) noexcept;
    HttpResponse& operator=(HttpResponse&&) noexcept;
    ~HttpResponse();

    // The status of the last response of a redirect chain.
    [[nodiscard]] std::uint16_t status() const;
    // The headers of that response, in arrival order.
    [[nodiscard]] const std::vector<Header>& headers() const;
    [[nodiscard]] std::optional<std::string_view> header(std::string_view name) const;
    // The URL that answered, after redirects.
    [[nodiscard]] const std::string& effective_url() const;

    // The next body line as soon as it is complete, without its line feed
    // and a carriage return before it; a last line without a line feed
    // comes at the end; nothing once the body is over. Lines are raw bytes:
    // one cut inside a multi-byte character comes out whole.
    [[nodiscard]] std::expected<std::optional<std::string>, HttpError> next_line();

    // The rest of the body. More than `cap` bytes fail with "body is larger
    // than {cap} bytes".
    [[nodiscard]] std::expected<std::string, HttpError> read_text(std::size_t cap);

    // At most `cap` bytes of the rest of the body; the remainder is never read.
    [[nodiscard]] std::expected<std::string, HttpError> read_prefix(std::size_t cap);

    // The next bytes that arrived, as many as are there; nothing at the end.
    // The view lives until the next call.
    [[nodiscard]] std::expected<std::optional<std::string_view>, HttpError> next_chunk();

    // Decoded body bytes received so far.
    [[nodiscard]] std::uint64_t body_bytes() const;

private:
    friend class HttpAgent;
    explicit HttpResponse(std::unique_ptr<Transfer> t);
    std::unique_ptr<Transfer> t_;
};

struct AgentState;

// One HTTP client with its own connection pool. Used by one thread at a time;
// every transfer runs on the calling thread, woken at least every 50 ms to
// look at the request's abort flag. Moving it keeps its pool; responses must
// not outlive it.
class HttpAgent {
public:
    explicit HttpAgent(std::chrono::milliseconds connect_timeout = std::chrono::seconds(10));
    HttpAgent(HttpAgent&&) noexcept;
    HttpAgent& operator=(HttpAgent&&) noexcept;
    ~HttpAgent();

    [[nodiscard]] std::chrono::milliseconds connect_timeout() const;

    // Sends the request and returns once the final status and headers are
    // in (or the transfer ended): a Transport error when there is none, a
    // Cancelled error when the flag was set first.
    [[nodiscard]] std::expected<HttpResponse, HttpError> send(const Request& request);

private:
    std::shared_ptr<AgentState> state_;
    std::chrono::milliseconds connect_timeout_;
};

}  // namespace tarvine::net
