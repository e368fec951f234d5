#pragma once

// The events of a Responses stream: one data payload decoded into its record,
// or refused with one exact message.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tarvine/ai/json.hpp"

namespace tarvine::ai {

struct ResponseApiError {
    std::string message;
    bool operator==(const ResponseApiError&) const = default;
};

struct IncompleteDetails {
    std::string reason;
    bool operator==(const IncompleteDetails&) const = default;
};

// The "response" object of the terminal and failed events.
struct ResponseEnvelope {
    std::vector<Json> output;  // output items as parsed, unread
    std::optional<ResponseApiError> error;
    std::optional<IncompleteDetails> incomplete_details;
    bool operator==(const ResponseEnvelope&) const = default;
};

namespace responses_event {
struct OutputTextDelta {
    std::string delta;
    bool operator==(const OutputTextDelta&) const = default;
};
struct ReasoningSummaryTextDelta {
    std::string delta;
    bool operator==(const ReasoningSummaryTextDelta&) const = default;
};
struct OutputItemAdded {
    std::uint64_t output_index = 0;
    Json item;
    bool operator==(const OutputItemAdded&) const = default;
};
struct FunctionCallArgumentsDelta {
    std::uint64_t output_index = 0;
    std::string delta;
    bool operator==(const FunctionCallArgumentsDelta&) const = default;
};
struct FunctionCallArgumentsDone {
    std::uint64_t output_index = 0;
    std::string arguments;
    bool operator==(const FunctionCallArgumentsDone&) const = default;
};
struct OutputItemDone {
    std::uint64_t output_index = 0;
    Json item;
    bool operator==(const OutputItemDone&) const = default;
};
struct Completed {
    ResponseEnvelope response;
    bool operator==(const Completed&) const = default;
};
struct Incomplete {
    ResponseEnvelope response;
    bool operator==(const Incomplete&) const = default;
};
struct Failed {
    ResponseEnvelope response;
    bool operator==(const Failed&) const = default;
};
struct Error {
    std::string message;
    bool operator==(const Error&) const = default;
};
// A kind this client does not use.
struct Other {
    bool operator==(const Other&) const = default;
};
}  // namespace responses_event

using ResponsesEvent =
    std::variant<responses_event::OutputTextDelta, responses_event::ReasoningSummaryTextDelta,
                 responses_event::OutputItemAdded, responses_event::FunctionCallArgumentsDelta,
                 responses_event::FunctionCallArgumentsDone, responses_event::OutputItemDone,
                 responses_event::Completed, responses_event::Incomplete, responses_event::Failed,
                 responses_event::Error, responses_event::Other>;

// One data payload (already trimmed, never empty or "[DONE]"). Members may
// come in any order and "type" anywhere among them; members a kind does not
// name are ignored, a named one given twice is refused. The message of a
// refusal found in the text or its "type" ends with " at line L column C".
[[nodiscard]] std::expected<ResponsesEvent, std::string> parse_responses_event(std::string_view payload);

}  // namespace tarvine::ai
