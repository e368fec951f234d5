#pragma once

// The provider-neutral records of a conversation with a language model: what
// the turn loop sends, what a round trip returns, what is streamed meanwhile
// and what the desktop is told.

#include <any>
#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tarvine/ai/json.hpp"
#include "tarvine/ai/providers/provider_error.hpp"

namespace tarvine::ai {

// Encoded image bytes, shared by the conversation, the events and the outcome
// history without copies, and never changed once made.
using ImageBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

struct ImageAttachment {
    std::string media_type;  // "image/png"
    std::string label;       // shown in place of the image once it is dropped
    ImageBytes data;

    // What the image budgets count.
    [[nodiscard]] std::size_t byte_length() const { return data ? data->size() : 0; }

    bool operator==(const ImageAttachment&) const = default;
};

[[nodiscard]] ImageBytes make_image_bytes(std::vector<std::uint8_t> bytes);

// "data:{media_type};base64,{data}".
[[nodiscard]] std::string image_data_url(const ImageAttachment& image);

struct ToolCall {
    std::string id;  // the provider's call id
    std::string name;
    Json arguments;  // an empty object for an empty or blank argument text

    bool operator==(const ToolCall&) const = default;
};

namespace message {
struct System {
    std::string content;
    bool operator==(const System&) const = default;
};
struct User {
    std::string content;
    std::vector<ImageAttachment> images;
    bool operator==(const User&) const = default;
};
struct Assistant {
    std::string content;
    std::vector<ToolCall> tool_calls;  // in the order the model made them
    bool operator==(const Assistant&) const = default;
};
struct ToolResult {
    std::string call_id;
    std::string content;
    std::vector<ImageAttachment> images;
    bool operator==(const ToolResult&) const = default;
};
}  // namespace message

using ConversationMessage = std::variant<message::System, message::User, message::Assistant, message::ToolResult>;

struct ToolDefinition {
    std::string name;
    std::string description;
    Json parameters;  // the tool's JSON Schema

    bool operator==(const ToolDefinition&) const = default;
};

// Borrowed views; the clients never change them.
struct ModelRequest {
    std::span<const ConversationMessage> messages;
    std::span<const ToolDefinition> tools;
};

enum class FinishReason : std::uint8_t { Stop = 0, ToolCalls = 1, Length = 2, Other = 3 };

struct ModelReply {
    std::string text;
    std::string reasoning;  // left empty by the Chat Completions client
    std::vector<ToolCall> tool_calls;
    FinishReason finish = FinishReason::Stop;

    bool operator==(const ModelReply&) const = default;
};

enum class StreamDeltaKind : std::uint8_t { Text = 0, Reasoning = 1 };

// A fragment reported while a reply arrives: never empty, in stream order,
// borrowed for the duration of the report.
struct StreamDelta {
    StreamDeltaKind kind = StreamDeltaKind::Text;
    std::string_view text;
};

using StreamSink = std::function<void(const StreamDelta&)>;

// How the turn loop asks the model. One round trip per call, on the caller's
// thread; the sink is called on that thread before the call returns. A set
// cancel flag (read, never written) ends the round trip as Cancelled.
class ModelClient {
public:
    virtual ~ModelClient() = default;
    [[nodiscard]] virtual std::expected<ModelReply, ProviderError> send_provider_request(
        const ModelRequest& request, const std::atomic<bool>& cancel, const StreamSink& sink) = 0;
};

// An edit-tool call as decoded from the model's arguments: the tool's name
// and its argument record. Only the edit-tool set that decoded it knows the
// record's type and looks inside.
class EditCall {
public:
    EditCall() = default;
    EditCall(std::string tool, std::any record) : tool_(std::move(tool)), record_(std::move(record)) {}

    [[nodiscard]] const std::string& tool() const { return tool_; }
    [[nodiscard]] bool has_record() const { return record_.has_value(); }

    // The record when it is a T, else nullptr.
    template <class T>
    [[nodiscard]] const T* record_as() const {
        return std::any_cast<T>(&record_);
    }

private:
    std::string tool_;
    std::any record_;
};

namespace agent_event {
struct TextDelta {
    std::string text;
};
struct ReasoningDelta {
    std::string text;
};
struct EditApplied {
    EditCall call;
    std::string summary;
};
struct ToolOutput {
    std::string tool;
    std::string preview;  // first line of the result, at most 120 characters and "…"
};
struct Image {
    ImageAttachment image;
};
}  // namespace agent_event

// What the turn loop reports to the desktop while a prompt runs. The sink
// owns each event once handed over.
using AgentEvent = std::variant<agent_event::TextDelta, agent_event::ReasoningDelta, agent_event::EditApplied,
                                agent_event::ToolOutput, agent_event::Image>;

using AgentEventSink = std::function<void(AgentEvent)>;

}  // namespace tarvine::ai
