#include "tarvine/net/http_agent.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

#include <curl/curl.h>
#include <fmt/format.h>

namespace tarvine::net {

namespace {

// How long one wait for the network lasts before the abort flag is read again.
constexpr int poll_slice_ms = 50;
// Decoded bytes held for the reader before the transfer is paused; above the
// line limit so that a line up to that limit can always complete.
constexpr std::size_t pause_above_bytes = max_line_bytes + (1u << 20);

[[noreturn]] void die(const char* what) {
    std::fprintf(stderr, "tarvine::net: %s\n", what);
    std::abort();
}

void global_init() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            die("curl_global_init failed");
        }
    });
}

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

std::string_view trim_http(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
        s.remove_suffix(1);
    }
    return s;
}

bool followed_redirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

std::optional<std::string_view> find_header(const std::vector<Header>& headers, std::string_view name) {
    for (const auto& h : headers) {
        if (iequals(h.name, name)) return std::string_view(h.value);
    }
    return std::nullopt;
}

struct AgentState {
    CURLM* multi = nullptr;

    AgentState() {
        global_init();
        multi = curl_multi_init();
        if (multi == nullptr) die("curl_multi_init failed");
    }
    ~AgentState() { curl_multi_cleanup(multi); }
    AgentState(const AgentState&) = delete;
    AgentState& operator=(const AgentState&) = delete;
};

// One transfer in progress. Its callbacks only record what arrives; every
// decision is taken by the reader between calls into libcurl, so nothing
// escapes a callback.
struct Transfer {
    std::shared_ptr<AgentState> agent;
    CURL* easy = nullptr;
    curl_slist* header_list = nullptr;
    std::string url;
    std::string effective_url;
    std::string body;
    const std::atomic<bool>* abort = nullptr;
    std::uint64_t body_cap = unlimited_body;
    long max_redirects = 0;
    char error_buffer[CURL_ERROR_SIZE] = {};

    // The response being received: reset at each status line.
    int status = 0;
    std::vector<Header> headers;
    bool headers_final = false;  // the blank line after a final status arrived
    bool body_started = false;

    // Decoded body bytes not yet handed out start at `read_pos`.
    std::string buffer;
    std::size_t read_pos = 0;
    std::string chunk;  // the bytes `next_chunk` last handed out
    std::uint64_t received = 0;
    bool over_cap = false;
    bool paused = false;

    bool in_multi = false;
    bool done = false;
    std::optional<HttpError> failure;  // how the transfer ended, when it failed

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    ~Transfer() {
        if (in_multi) curl_multi_remove_handle(agent->multi, easy);
        if (easy != nullptr) curl_easy_cleanup(easy);
        curl_slist_free_all(header_list);
    }

    [[nodiscard]] std::size_t buffered() const { return buffer.size() - read_pos; }

    void compact() {
        if (read_pos > 0) {
            buffer.erase(0, read_pos);
            read_pos = 0;
        }
    }

    static size_t on_write(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        t->body_started = true;
        if (t->buffered() >= pause_above_bytes) {
            t->paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        if (n > t->body_cap - t->received) {
            t->over_cap = true;
            return 0;  // ends the transfer with a write error, reported as over the cap
        }
        t->received += n;
        if (t->read_pos > 0 && t->read_pos == t->buffer.size()) {
            t->buffer.clear();
            t->read_pos = 0;
        }
        t->buffer.append(data, n);
        return n;
    }

    static size_t on_header(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        const std::string_view line = trim_http(std::string_view(data, n));
        if (line.starts_with("HTTP/")) {
            t->status = 0;
            t->headers.clear();
            t->headers_final = false;
            const auto space = line.find(' ');
            if (space != std::string_view::npos) {
                const std::string_view code = line.substr(space + 1, 3);
                int value = 0;
                for (char c : code) {
                    if (c < '0' || c > '9') {
                        value = 0;
                        break;
                    }
                    value = value * 10 + (c - '0');
                }
                t->status = value;
            }
        } else if (line.empty()) {
            // Interim answers and the redirects libcurl will follow are not
            // the final response.
            const bool interim = t->status < 200;
            const bool redirect = t->max_redirects > 0 && followed_redirect(t->status) &&
                                  find_header(t->headers, "Location").has_value();
            t->headers_final = t->status != 0 && !interim && !redirect;
        } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
            t->headers.push_back(
                Header{std::string(line.substr(0, colon)), std::string(trim_http(line.substr(colon + 1)))});
        }
        return n;
    }

    HttpError transport_error(CURLcode code) const {
        std::string text = curl_easy_strerror(code);
        const std::string_view detail = trim_http(error_buffer);
        if (!detail.empty() && detail != text) {
            text = fmt::format("{} ({})", text, detail);
        }
        return HttpError{HttpErrorKind::Transport, fmt::format("{}: {}", url, text)};
    }

    HttpError read_error(CURLcode code) const {
        if (over_cap) {
            return HttpError{HttpErrorKind::Read, fmt::format("body is larger than {} bytes", body_cap)};
        }
        std::string text = curl_easy_strerror(code);
        const std::string_view detail = trim_http(error_buffer);
        if (!detail.empty() && detail != text) {
            text = fmt::format("{} ({})", text, detail);
        }
        return HttpError{HttpErrorKind::Read, std::move(text)};
    }

    void finish(std::optional<HttpError> error) {
        if (in_multi) {
            curl_multi_remove_handle(agent->multi, easy);
            in_multi = false;
        }
        done = true;
        failure = std::move(error);
    }

    [[nodiscard]] bool abort_requested() const {
        return abort != nullptr && abort->load(std::memory_order_relaxed);
    }

    // Moves the transfer on until `ready()` holds or it ends (done, with
    // `failure` set when it failed or was cancelled).
    template <class Ready>
    void drive(Ready ready) {
        while (!done && !ready()) {
            if (abort_requested()) {
                finish(HttpError{HttpErrorKind::Cancelled, "cancelled"});
                return;
            }
            if (paused) {
                compact();
                paused = false;
                curl_easy_pause(easy, CURLPAUSE_CONT);
                if (done || ready()) return;
            }
            int running = 0;
            CURLMcode mc = curl_multi_perform(agent->multi, &running);
            if (mc != CURLM_OK) {
                finish(HttpError{HttpErrorKind::Transport,
                                 fmt::format("{}: {}", url, curl_multi_strerror(mc))});
                return;
            }
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(agent->multi, &queued)) {
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
                    const CURLcode code = msg->data.result;
                    if (code == CURLE_OK) {
                        finish(std::nullopt);
                    } else if (headers_final || body_started) {
                        finish(read_error(code));
                    } else {
                        finish(transport_error(code));
                    }
                    break;
                }
            }
            if (done || ready()) return;
            if (abort_requested()) continue;
            mc = curl_multi_poll(agent->multi, nullptr, 0, poll_slice_ms, nullptr);
            if (mc != CURLM_OK) {
                finish(HttpError{HttpErrorKind::Transport,
                                 fmt::format("{}: {}", url, curl_multi_strerror(mc))});
                return;
            }
        }
    }

    // A failure to report once the buffered bytes are used up.
    [[nodiscard]] std::optional<HttpError> end_error() const { return failure; }
};

namespace {

template <class T>
void set(CURL* easy, CURLoption option, T value) {
    if (curl_easy_setopt(easy, option, value) != CURLE_OK) {
        die("curl_easy_setopt refused an option this build relies on");
    }
}

bool sends_body(const Request& r) {
    return !r.body.empty() || r.method == "POST" || r.method == "PUT" || r.method == "PATCH";
}

}  // namespace

HttpAgent::HttpAgent(std::chrono::milliseconds connect_timeout)
    : state_(std::make_shared<AgentState>()), connect_timeout_(connect_timeout) {}
HttpAgent::HttpAgent(HttpAgent&&) noexcept = default;
HttpAgent& HttpAgent::operator=(HttpAgent&&) noexcept = default;
HttpAgent::~HttpAgent() = default;

std::chrono::milliseconds HttpAgent::connect_timeout() const { return connect_timeout_; }

std::expected<HttpResponse, HttpError> HttpAgent::send(const Request& request) {
    const RequestOptions& o = request.options;
    auto t = std::make_unique<Transfer>();
    t->agent = state_;
    t->url = request.url;
    t->body = request.body;
    t->abort = o.abort;
    t->body_cap = o.body_cap;
    t->max_redirects = o.max_redirects;
    if (t->abort_requested()) {
        return std::unexpected(HttpError{HttpErrorKind::Cancelled, "cancelled"});
    }

    t->easy = curl_easy_init();
    if (t->easy == nullptr) die("curl_easy_init failed");
    CURL* e = t->easy;
    set(e, CURLOPT_URL, t->url.c_str());
    set(e, CURLOPT_NOSIGNAL, 1L);
    set(e, CURLOPT_PROTOCOLS_STR, "http,https");
    set(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(e, CURLOPT_ERRORBUFFER, t->error_buffer);
    set(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    set(e, CURLOPT_WRITEFUNCTION, &Transfer::on_write);
    set(e, CURLOPT_WRITEDATA, static_cast<void*>(t.get()));
    set(e, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
    set(e, CURLOPT_HEADERDATA, static_cast<void*>(t.get()));
    set(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(o.connect_timeout.value_or(connect_timeout_).count()));
    if (o.timeout) set(e, CURLOPT_TIMEOUT_MS, static_cast<long>(o.timeout->count()));
    if (o.low_speed) {
        set(e, CURLOPT_LOW_SPEED_LIMIT, o.low_speed->bytes_per_second);
        set(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(o.low_speed->duration.count()));
    }
    if (o.max_redirects > 0) {
        set(e, CURLOPT_FOLLOWLOCATION, 1L);
        set(e, CURLOPT_MAXREDIRS, o.max_redirects);
    }
    if (o.accept_encoding) set(e, CURLOPT_ACCEPT_ENCODING, "");

    if (request.method == "GET") {
        set(e, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD") {
        set(e, CURLOPT_NOBODY, 1L);
    } else if (request.method != "POST") {
        set(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    if (sends_body(request)) {
        if (request.method != "POST") set(e, CURLOPT_POST, 1L);
        set(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
        set(e, CURLOPT_POSTFIELDS, t->body.c_str());
        if (request.method != "POST") set(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    for (const auto& h : request.headers) {
        const std::string line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
        t->header_list = curl_slist_append(t->header_list, line.c_str());
    }
    // No "Expect: 100-continue" round trip before a large body.
    t->header_list = curl_slist_append(t->header_list, "Expect:");
    if (t->header_list == nullptr) die("curl_slist_append failed");
    set(e, CURLOPT_HTTPHEADER, t->header_list);

    if (curl_multi_add_handle(state_->multi, e) != CURLM_OK) die("curl_multi_add_handle failed");
    t->in_multi = true;

    Transfer& tr = *t;
    tr.drive([&] { return tr.headers_final || tr.body_started; });
    if (!tr.headers_final && !tr.body_started) {
        if (tr.failure) return std::unexpected(*tr.failure);
        // Ended cleanly without a final header block (a redirect that was
        // not followed answers with its own status).
        if (tr.status == 0) {
            return std::unexpected(
                HttpError{HttpErrorKind::Transport, fmt::format("{}: no response status", tr.url)});
        }
    }
    if (tr.failure && tr.failure->kind == HttpErrorKind::Cancelled) {
        return std::unexpected(*tr.failure);
    }
    char* effective = nullptr;
    tr.effective_url = curl_easy_getinfo(e, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective
                           ? std::string(effective)
                           : tr.url;
    return HttpResponse(std::move(t));
}

HttpResponse::HttpResponse(std::unique_ptr<Transfer> t) : t_(std::move(t)) {}
HttpResponse::HttpResponse(HttpResponse&&) noexcept = default;
HttpResponse& HttpResponse::operator=(HttpResponse&&) noexcept = default;
HttpResponse::~HttpResponse() = default;

std::uint16_t HttpResponse::status() const { return static_cast<std::uint16_t>(t_->status); }
const std::vector<Header>& HttpResponse::headers() const { return t_->headers; }
std::optional<std::string_view> HttpResponse::header(std::string_view name) const {
    return find_header(t_->headers, name);
}
const std::string& HttpResponse::effective_url() const { return t_->effective_url; }

std::uint64_t HttpResponse::body_bytes() const { return t_->received; }

std::expected<std::optional<std::string>, HttpError> HttpResponse::next_line() {
    Transfer& t = *t_;
    std::size_t scanned = 0;  // bytes after read_pos already known to hold no line feed
    std::size_t newline = std::string::npos;
    auto ready = [&] {
        newline = t.buffer.find('\n', t.read_pos + scanned);
        if (newline != std::string::npos) return true;
        scanned = t.buffered();
        return scanned > max_line_bytes;
    };
    t.drive(ready);
    if (newline == std::string::npos) {
        newline = t.buffer.find('\n', t.read_pos + scanned);
    }
    if (newline != std::string::npos && newline - t.read_pos <= max_line_bytes) {
        std::size_t end = newline;
        if (end > t.read_pos && t.buffer[end - 1] == '\r') --end;
        std::string line = t.buffer.substr(t.read_pos, end - t.read_pos);
        t.read_pos = newline + 1;
        return line;
    }
    if (t.buffered() > max_line_bytes) {
        return std::unexpected(
            HttpError{HttpErrorKind::Read, fmt::format("line longer than {} bytes", max_line_bytes)});
    }
    // The transfer is over: a failure wins over a partial last line.
    if (auto err = t.end_error()) return std::unexpected(*err);
    if (t.buffered() == 0) return std::optional<std::string>{};
    std::size_t end = t.buffer.size();
    if (t.buffer[end - 1] == '\r') --end;
    std::string line = t.buffer.substr(t.read_pos, end - t.read_pos);
    t.read_pos = t.buffer.size();
    return line;
}

std::expected<std::string, HttpError> HttpResponse::read_text(std::size_t cap) {
    Transfer& t = *t_;
    std::string out;
    while (true) {
        if (t.buffered() > cap - out.size()) {
            return std::unexpected(
                HttpError{HttpErrorKind::Read, fmt::format("body is larger than {} bytes", cap)});
        }
        out.append(t.buffer, t.read_pos);
        t.buffer.clear();
        t.read_pos = 0;
        if (t.done) break;
        t.drive([&] { return t.buffered() > 0; });
    }
    if (auto err = t.end_error()) return std::unexpected(*err);
    return out;
}

std::expected<std::string, HttpError> HttpResponse::read_prefix(std::size_t cap) {
    Transfer& t = *t_;
    t.drive([&] { return t.buffered() >= cap; });
    const std::size_t n = std::min(cap, t.buffered());
    if (n < cap) {
        if (auto err = t.end_error()) return std::unexpected(*err);
    }
    std::string out = t.buffer.substr(t.read_pos, n);
    t.read_pos += n;
    return out;
}

std::expected<std::optional<std::string_view>, HttpError> HttpResponse::next_chunk() {
    Transfer& t = *t_;
    t.drive([&] { return t.buffered() > 0; });
    if (t.buffered() == 0) {
        if (auto err = t.end_error()) return std::unexpected(*err);
        return std::optional<std::string_view>{};
    }
    // Hand the buffer over whole rather than copying it: downloads stream
    // every byte through here.
    t.compact();
    t.chunk.swap(t.buffer);
    t.buffer.clear();
    return std::optional<std::string_view>(t.chunk);
}

}  // namespace tarvine::net
