#pragma once

// What the two streaming protocols share: sending one POST with up to three
// attempts and back-off, and framing a server-sent event body into data
// payloads, line by line, as they arrive.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tarvine/ai/providers/provider_error.hpp"
#include "tarvine/net/http_agent.hpp"

namespace tarvine::ai {

// Sleeps one slice of a back-off pause (never more than 50 ms). Tests put in
// one that records the slices instead of waiting.
using BackoffSleeper = std::function<void(std::chrono::milliseconds)>;

// std::this_thread::sleep_for.
[[nodiscard]] const BackoffSleeper& real_sleeper();

// The payload of one body line: the text after "data:" without white space at
// either end, or nothing for a line that is no data line (blank, comment,
// "event:", "id:", "retry:", or anything not starting with exactly "data:").
[[nodiscard]] std::optional<std::string_view> sse_payload(std::string_view line);

// The pause after attempt `attempt` fails: 300 ms after the first, 900 ms
// after the second.
[[nodiscard]] std::chrono::milliseconds backoff_pause(int attempt);

// Sleeps `pause` in slices of at most 50 ms, looking at the flag before
// each; false when the flag was found set.
[[nodiscard]] bool sleep_unless_cancelled(std::chrono::milliseconds pause, const std::atomic<bool>& cancel,
                                          const BackoffSleeper& sleeper);

// The outcome of `send_with_retries` that is not a stream to read.
struct SendFailure {
    ProviderError error;
    // A refused status: the response, for its body.
    std::optional<net::HttpResponse> refused;
};

// Sends `request` up to three times: a missing response, 408, 429 and 5xx
// are tried again after the back-off; any other status of 400 or above, or a
// retryable one on the last attempt, comes back in `refused` with an
// HttpStatus error whose body the caller fills. The cancel flag is read
// before every attempt and every slice of a pause, and is the transfer's
// abort flag. Transport texts go through `redact`.
[[nodiscard]] std::expected<net::HttpResponse, SendFailure> send_with_retries(
    net::HttpAgent& http, net::Request request, const std::atomic<bool>& cancel, const BackoffSleeper& sleeper,
    const std::function<std::string(std::string_view)>& redact);

struct SseRules {
    // An empty payload is skipped rather than handed over.
    bool skip_empty_payload = false;
    // Put before the reason of a failed read ("stream read failed: ").
    std::string_view read_failure_prefix;
};

enum class SseStep : unsigned char { Continue, Stop };

using SsePayloadHandler = std::function<std::expected<SseStep, ProviderError>(std::string_view)>;

// Hands every payload, as soon as its line is complete, to `on_payload`,
// until the body ends, "[DONE]" comes or the handler says Stop. The flag is
// read before every line is looked at; a line that is not UTF-8 is a failed
// read. True when at least one data line came.
[[nodiscard]] std::expected<bool, ProviderError> read_sse_stream(net::HttpResponse& response,
                                                                 const std::atomic<bool>& cancel,
                                                                 const SseRules& rules,
                                                                 const SsePayloadHandler& on_payload);

}  // namespace tarvine::ai
