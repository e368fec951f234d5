#include "tarvine/net/testing/loopback_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <fmt/format.h>
#include <zlib.h>

namespace tarvine::net::testing {

namespace {

[[noreturn]] void die(const char* what) {
    std::fprintf(stderr, "loopback server: %s: %s\n", what, std::strerror(errno));
    std::abort();
}

std::string_view reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 204: return "No Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 404: return "Not Found";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

std::string gzip(std::string_view data) {
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        die("deflateInit2");
    }
    std::string out(deflateBound(&z, data.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) die("deflate");
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

ScriptedReply ScriptedReply::text(int status, std::string body, std::string content_type) {
    ScriptedReply r;
    r.status = status;
    r.headers.push_back({"Content-Type", std::move(content_type)});
    r.body.push_back({std::move(body), {}});
    return r;
}

ScriptedReply ScriptedReply::redirect(int status, std::string location) {
    ScriptedReply r;
    r.status = status;
    r.headers.push_back({"Location", std::move(location)});
    return r;
}

ScriptedReply ScriptedReply::pieces(int status, std::vector<std::string> parts, bool chunked) {
    ScriptedReply r;
    r.status = status;
    r.chunked = chunked;
    for (auto& p : parts) {
        // A short pause lets each piece leave in its own segment.
        r.body.push_back({std::move(p), std::chrono::milliseconds(5)});
    }
    return r;
}

LoopbackServer::LoopbackServer() {
    if (pipe2(wake_pipe_, O_CLOEXEC | O_NONBLOCK) != 0) die("pipe2");
    listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) die("socket");
    const int one = 1;
    setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) die("bind");
    if (listen(listen_fd_, 64) != 0) die("listen");
    socklen_t len = sizeof addr;
    if (getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) die("getsockname");
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackServer::~LoopbackServer() { stop(); }

std::string LoopbackServer::url(std::string_view target) const {
    return fmt::format("http://127.0.0.1:{}{}", port_, target);
}

void LoopbackServer::push(ScriptedReply reply) {
    std::lock_guard lock(mutex_);
    replies_.push_back(std::move(reply));
}

void LoopbackServer::set_handler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

std::vector<RecordedRequest> LoopbackServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool LoopbackServer::wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

void LoopbackServer::stop() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
        for (int fd : connections_) shutdown(fd, SHUT_RDWR);
    }
    changed_.notify_all();
    const char byte = 1;
    [[maybe_unused]] auto w = write(wake_pipe_[1], &byte, 1);
    if (acceptor_.joinable()) acceptor_.join();
    {
        std::lock_guard lock(mutex_);
        threads = std::move(threads_);
    }
    for (auto& t : threads) t.join();
    close(listen_fd_);
    close(wake_pipe_[0]);
    close(wake_pipe_[1]);
}

bool LoopbackServer::wait_or_stop(std::chrono::milliseconds pause) {
    std::unique_lock lock(mutex_);
    return !changed_.wait_for(lock, pause, [&] { return stopping_; });
}

void LoopbackServer::accept_loop() {
    while (true) {
        pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            die("poll");
        }
        if (fds[1].revents != 0) return;
        const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::lock_guard lock(mutex_);
        if (stopping_) {
            close(fd);
            return;
        }
        connections_.push_back(fd);
        threads_.emplace_back([this, fd] { serve(fd); });
    }
}

ScriptedReply LoopbackServer::next_reply(const RecordedRequest& request) {
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        if (!replies_.empty()) {
            ScriptedReply r = std::move(replies_.front());
            replies_.pop_front();
            changed_.notify_all();
            return r;
        }
        handler = handler_;
    }
    changed_.notify_all();
    if (handler) return handler(request);
    return ScriptedReply::text(404, "no scripted reply");
}

namespace {

// Reads into `in` until it holds `want` bytes or the peer or the server
// closes. False when it did not get them.
bool read_until(int fd, int wake_fd, std::string& in, const std::function<bool()>& enough) {
    char buf[16384];
    while (!enough()) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (fds[1].revents != 0) return false;
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        in.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

bool send_all(int fd, int wake_fd, std::string_view data) {
    while (!data.empty()) {
        pollfd fds[2] = {{fd, POLLOUT, 0}, {wake_fd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (fds[1].revents != 0) return false;
        const ssize_t n = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

void LoopbackServer::serve(int fd) {
    const int wake = wake_pipe_[0];
    std::string in;
    while (true) {
        // The request head.
        std::size_t head_end = std::string::npos;
        if (!read_until(fd, wake, in, [&] {
                head_end = in.find("\r\n\r\n");
                return head_end != std::string::npos;
            })) {
            break;
        }
        RecordedRequest req;
        const std::string_view head(in.data(), head_end);
        std::size_t line_end = head.find("\r\n");
        const std::string_view request_line = head.substr(0, line_end);
        const auto sp1 = request_line.find(' ');
        const auto sp2 = request_line.rfind(' ');
        req.method = std::string(request_line.substr(0, sp1));
        req.target = std::string(request_line.substr(sp1 + 1, sp2 - sp1 - 1));
        std::size_t content_length = 0;
        while (line_end != std::string_view::npos && line_end < head.size()) {
            const std::size_t start = line_end + 2;
            line_end = head.find("\r\n", start);
            const std::string_view line =
                head.substr(start, line_end == std::string_view::npos ? std::string_view::npos : line_end - start);
            const auto colon = line.find(':');
            if (colon == std::string_view::npos) continue;
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
            req.headers.push_back({std::string(line.substr(0, colon)), std::string(value)});
            if (lower(line.substr(0, colon)) == "content-length") {
                content_length = std::strtoull(std::string(value).c_str(), nullptr, 10);
            }
        }
        in.erase(0, head_end + 4);
        if (!read_until(fd, wake, in, [&] { return in.size() >= content_length; })) break;
        req.body = in.substr(0, content_length);
        in.erase(0, content_length);

        ScriptedReply reply = next_reply(req);
        if (reply.close_without_reply) break;
        if (reply.hang) {
            wait_or_stop(std::chrono::hours(24));
            break;
        }
        if (reply.gzip) {
            std::string whole;
            for (const auto& p : reply.body) whole += p.bytes;
            reply.body = {{gzip(whole), {}}};
            reply.headers.push_back({"Content-Encoding", "gzip"});
        }
        std::size_t total = 0;
        for (const auto& p : reply.body) total += p.bytes.size();
        std::string out = fmt::format("HTTP/1.1 {} {}\r\n", reply.status, reason(reply.status));
        for (const auto& h : reply.headers) out += fmt::format("{}: {}\r\n", h.name, h.value);
        if (reply.chunked) {
            out += "Transfer-Encoding: chunked\r\n";
        } else if (!find_header(reply.headers, "Content-Length")) {
            out += fmt::format("Content-Length: {}\r\n", total);
        }
        out += "\r\n";
        if (!send_all(fd, wake, out)) break;

        bool ok = true;
        std::size_t sent = 0;
        for (const auto& piece : reply.body) {
            if (piece.pause_before.count() > 0 && !wait_or_stop(piece.pause_before)) {
                ok = false;
                break;
            }
            std::string wire;
            if (reply.chunked) {
                if (piece.bytes.empty()) continue;
                wire = fmt::format("{:x}\r\n{}\r\n", piece.bytes.size(), piece.bytes);
            } else {
                wire = piece.bytes;
            }
            if (reply.drop_after && sent + wire.size() >= *reply.drop_after) {
                send_all(fd, wake, std::string_view(wire).substr(0, *reply.drop_after - sent));
                ok = false;
                break;
            }
            if (!send_all(fd, wake, wire)) {
                ok = false;
                break;
            }
            sent += wire.size();
        }
        if (ok && reply.chunked && !send_all(fd, wake, "0\r\n\r\n")) ok = false;
        if (!ok) break;
    }
    {
        std::lock_guard lock(mutex_);
        std::erase(connections_, fd);
    }
    close(fd);
}

std::uint16_t closed_port() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) die("socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) die("bind");
    socklen_t len = sizeof addr;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) die("getsockname");
    close(fd);
    return ntohs(addr.sin_port);
}

void unset_proxy_variables() {
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY",
                             "all_proxy", "NO_PROXY", "no_proxy"}) {
        unsetenv(name);
    }
}

}  // namespace tarvine::net::testing
