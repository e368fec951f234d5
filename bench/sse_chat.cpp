// The Chat Completions stream's own cost.
//
// From memory: 20,000 recorded chunk lines (about 4 MB of answer text and
// tool-call argument fragments) split into lines, framed and handled, next to
// parse_json of the same payloads alone ("ratio_to_parse_json").
//
// Over loopback: the same bytes served by the loopback server and read line
// by line through libcurl, next to a plain socket read of the same reply
// ("ratio_to_socket_read").
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "tarvine/ai/providers/openai_compat.hpp"
#include "tarvine/net/testing/loopback_server.hpp"

namespace {

namespace ai = tarvine::ai;
namespace net = tarvine::net;

constexpr int kLines = 20'000;

const std::string& stream_text() {
    static const std::string text = [] {
        std::string out;
        const std::string words = "The quick brown fox trims the clip at two seconds and adds a marker \xC3\xA9t\xC3\xA9 ";
        for (int i = 0; i < kLines; ++i) {
            ai::Json delta;
            if (i % 4 == 3) {
                delta["tool_calls"] = ai::Json::array({ai::Json{
                    {"index", (i / 4) % 3},
                    {"function", ai::Json{{"arguments", "{\"clip\":" + std::to_string(i) + ",\"at\":1.5," + words}}}}});
            } else {
                delta["content"] = words + std::to_string(i);
            }
            out += "data: " +
                   ai::write_compact(ai::Json{{"id", "chatcmpl-0123456789"},
                                              {"object", "chat.completion.chunk"},
                                              {"choices", ai::Json::array({ai::Json{{"index", 0}, {"delta", delta}}})}}) +
                   "\n\n";
        }
        out += "data: [DONE]\n\n";
        return out;
    }();
    return text;
}

std::vector<std::string_view> payloads() {
    std::vector<std::string_view> out;
    std::string_view rest = stream_text();
    while (!rest.empty()) {
        const auto nl = rest.find('\n');
        if (auto p = ai::sse_payload(rest.substr(0, nl)); p && *p != "[DONE]") out.push_back(*p);
        rest.remove_prefix(nl + 1);
    }
    return out;
}

template <class F>
double seconds_of(F&& f, int rounds) {
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void parse_only() {
    static const auto all = payloads();
    for (const auto p : all) benchmark::DoNotOptimize(ai::parse_json(p));
}

double parse_seconds() {
    static const double s = seconds_of(parse_only, 5);
    return s;
}

// Line splitting, framing and chunk handling, as the round trip does them.
void frame_and_handle() {
    ai::ChatStream stream;
    std::size_t delivered = 0;
    const ai::StreamSink sink = [&](const ai::StreamDelta& d) { delivered += d.text.size(); };
    std::string_view rest = stream_text();
    while (!rest.empty()) {
        const auto nl = rest.find('\n');
        const auto payload = ai::sse_payload(rest.substr(0, nl));
        rest.remove_prefix(nl + 1);
        if (!payload) continue;
        if (*payload == "[DONE]") break;
        if (!stream.handle_chunk(*payload, sink)) std::abort();
    }
    benchmark::DoNotOptimize(delivered);
    benchmark::DoNotOptimize(stream.fragments.size());
}

void BM_ParseJsonOnly(benchmark::State& state) {
    for (auto _ : state) parse_only();
    state.counters["MB"] = static_cast<double>(stream_text().size()) / 1e6;
}

void BM_FrameAndHandleChunks(benchmark::State& state) {
    parse_seconds();
    for (auto _ : state) frame_and_handle();
    state.counters["ratio_to_parse_json"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * parse_seconds(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

net::testing::LoopbackServer& server() {
    static net::testing::LoopbackServer s;
    static const bool ready = [] {
        net::testing::unset_proxy_variables();
        s.set_handler([](const auto&) { return net::testing::ScriptedReply::text(200, stream_text(), "text/event-stream"); });
        return true;
    }();
    (void)ready;
    return s;
}

void socket_read() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(server().port());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) std::abort();
    const std::string request = "GET /s HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    if (::write(fd, request.data(), request.size()) != static_cast<ssize_t>(request.size())) std::abort();
    static std::vector<char> buf(1 << 16);
    std::string head;
    std::size_t body = 0;
    bool in_body = false;
    while (!in_body || body < stream_text().size()) {
        const auto n = ::read(fd, buf.data(), buf.size());
        if (n <= 0) std::abort();
        if (!in_body) {
            head.append(buf.data(), static_cast<std::size_t>(n));
            const auto end = head.find("\r\n\r\n");
            if (end == std::string::npos) continue;
            in_body = true;
            body = head.size() - end - 4;
        } else {
            body += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
}

double socket_seconds() {
    static const double s = seconds_of(socket_read, 10);
    return s;
}

void libcurl_lines(net::HttpAgent& agent) {
    net::Request request;
    request.url = server().url("/s");
    auto response = agent.send(request);
    if (!response) std::abort();
    std::size_t lines = 0;
    while (auto line = response->next_line()) {
        if (!line->has_value()) break;
        ++lines;
    }
    benchmark::DoNotOptimize(lines);
}

void BM_SocketRead(benchmark::State& state) {
    for (auto _ : state) socket_read();
}

void BM_LibcurlLines(benchmark::State& state) {
    net::HttpAgent agent;
    socket_seconds();
    for (auto _ : state) libcurl_lines(agent);
    state.counters["ratio_to_socket_read"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * socket_seconds(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_ParseJsonOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameAndHandleChunks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SocketRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibcurlLines)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
