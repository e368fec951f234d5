#include "tarvine/ai/providers/sse.hpp"

#include <algorithm>
#include <thread>
#include <utility>

#include "tarvine/ai/text.hpp"

namespace tarvine::ai {

namespace {

constexpr int attempts = 3;
constexpr std::chrono::milliseconds slice{50};

bool retryable(std::uint16_t status) { return status == 408 || status == 429 || (status >= 500 && status <= 599); }

}  // namespace

const BackoffSleeper& real_sleeper() {
    static const BackoffSleeper sleeper = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
    return sleeper;
}

std::optional<std::string_view> sse_payload(std::string_view line) {
    if (!line.starts_with("data:")) return std::nullopt;
    return trim_white_space(line.substr(5));
}

std::chrono::milliseconds backoff_pause(int attempt) {
    return attempt == 0 ? std::chrono::milliseconds(300) : std::chrono::milliseconds(900);
}

bool sleep_unless_cancelled(std::chrono::milliseconds pause, const std::atomic<bool>& cancel,
                            const BackoffSleeper& sleeper) {
    while (pause.count() > 0) {
        if (cancel.load()) return false;
        const auto step = std::min(pause, slice);
        sleeper(step);
        pause -= step;
    }
    return !cancel.load();
}

std::expected<net::HttpResponse, SendFailure> send_with_retries(
    net::HttpAgent& http, net::Request request, const std::atomic<bool>& cancel, const BackoffSleeper& sleeper,
    const std::function<std::string(std::string_view)>& redact) {
    request.options.abort = &cancel;
    for (int attempt = 0;; ++attempt) {
        if (cancel.load()) return std::unexpected(SendFailure{provider_error::Cancelled{}, std::nullopt});
        auto response = http.send(request);
        const bool last = attempt + 1 == attempts;
        if (!response) {
            if (response.error().kind == net::HttpErrorKind::Cancelled) {
                return std::unexpected(SendFailure{provider_error::Cancelled{}, std::nullopt});
            }
            if (last) {
                return std::unexpected(
                    SendFailure{provider_error::Transport{redact(response.error().message)}, std::nullopt});
            }
        } else if (response->status() >= 400) {
            if (last || !retryable(response->status())) {
                const auto status = response->status();
                return std::unexpected(SendFailure{provider_error::HttpStatus{status, {}}, std::move(*response)});
            }
        } else {
            return std::move(*response);
        }
        if (!sleep_unless_cancelled(backoff_pause(attempt), cancel, sleeper)) {
            return std::unexpected(SendFailure{provider_error::Cancelled{}, std::nullopt});
        }
    }
}

std::expected<bool, ProviderError> read_sse_stream(net::HttpResponse& response, const std::atomic<bool>& cancel,
                                                   const SseRules& rules, const SsePayloadHandler& on_payload) {
    bool saw_data = false;
    const auto read_failure = [&](std::string_view why) {
        return std::unexpected(provider_error::Transport{std::string(rules.read_failure_prefix) + std::string(why)});
    };
    for (;;) {
        auto line = response.next_line();
        if (cancel.load()) return std::unexpected(provider_error::Cancelled{});
        if (!line) {
            if (line.error().kind == net::HttpErrorKind::Cancelled) {
                return std::unexpected(provider_error::Cancelled{});
            }
            return read_failure(line.error().message);
        }
        if (!line->has_value()) return saw_data;
        const std::string& text = **line;
        if (!is_utf8(text)) return read_failure("stream did not contain valid UTF-8");
        const auto payload = sse_payload(text);
        if (!payload) continue;
        saw_data = true;
        if (*payload == "[DONE]") return saw_data;
        if (payload->empty() && rules.skip_empty_payload) continue;
        auto step = on_payload(*payload);
        if (!step) return std::unexpected(std::move(step.error()));
        if (*step == SseStep::Stop) return saw_data;
    }
}

}  // namespace tarvine::ai
