#include "tarvine/ai/providers/responses_events.hpp"

#include <array>
#include <utility>

#include "../json_tree.hpp"
#include "tarvine/models/persist/json_parser.hpp"
#include "tarvine/models/persist/read_rules.hpp"

namespace tarvine::ai {

namespace {

namespace persist = models::persist;
using persist::JsonValue;
using Kind = JsonValue::Kind;

// The reader keeps one member per key, sorted; the event needs the members in
// text order and must see a key given twice. The text is already known to be
// well-formed, so a plain scan finds them.
struct MemberSpan {
    std::string key;
    std::size_t begin = 0;  // the value's first byte
    std::size_t end = 0;    // one past its last
};

class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    // The members of the object starting at `open` ('{'), in text order.
    std::vector<MemberSpan> members(std::size_t open) {
        std::vector<MemberSpan> out;
        pos_ = open + 1;
        skip_ws();
        if (text_[pos_] == '}') return out;
        for (;;) {
            skip_ws();
            const std::size_t key_begin = pos_;
            skip_string();
            std::string key = key_text(text_.substr(key_begin, pos_ - key_begin));
            skip_ws();
            ++pos_;  // ':'
            skip_ws();
            const std::size_t begin = pos_;
            skip_value();
            out.push_back({std::move(key), begin, pos_});
            skip_ws();
            if (text_[pos_++] == '}') return out;
        }
    }

private:
    static std::string key_text(std::string_view quoted) {
        if (quoted.find('\\') == std::string_view::npos) return std::string(quoted.substr(1, quoted.size() - 2));
        auto v = persist::parse_json(quoted);
        return v && v->get_if<std::string>() ? *v->get_if<std::string>() : std::string();
    }
    void skip_ws() {
        while (pos_ < text_.size() &&
               (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r')) {
            ++pos_;
        }
    }
    void skip_string() {
        ++pos_;
        while (pos_ < text_.size() && text_[pos_] != '"') pos_ += text_[pos_] == '\\' ? 2 : 1;
        ++pos_;
    }
    void skip_value() {
        const char c = text_[pos_];
        if (c == '"') return skip_string();
        if (c == '{' || c == '[') {
            int depth = 0;
            while (pos_ < text_.size()) {
                const char d = text_[pos_];
                if (d == '"') {
                    skip_string();
                    continue;
                }
                ++pos_;
                if (d == '{' || d == '[') ++depth;
                if ((d == '}' || d == ']') && --depth == 0) return;
            }
            return;
        }
        while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '}' && text_[pos_] != ']' &&
               text_[pos_] != ' ' && text_[pos_] != '\t' && text_[pos_] != '\n' && text_[pos_] != '\r') {
            ++pos_;
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

using Failure = std::unexpected<std::string>;

std::string message_of(persist::ReadError e) { return std::move(e.message); }

// The members of the object `obj` (at `open` in `text`) in text order, each
// with its value: the reader's for keys given once, read again from the text
// for a key given twice (the reader kept only the last).
struct OrderedMember {
    std::string key;
    JsonValue value;
    std::string_view source;  // the text the value's offsets point into
};

std::vector<OrderedMember> ordered_members(std::string_view text, const JsonValue& obj) {
    Scanner scanner(text);
    auto spans = scanner.members(obj.offset());
    std::vector<OrderedMember> out;
    out.reserve(spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
        bool repeated = false;
        for (std::size_t j = 0; j < spans.size() && !repeated; ++j) repeated = j != i && spans[j].key == spans[i].key;
        if (!repeated) {
            out.push_back({spans[i].key, *obj.find(spans[i].key), text});
        } else {
            const auto span = text.substr(spans[i].begin, spans[i].end - spans[i].begin);
            auto again = persist::parse_json(span);
            out.push_back({spans[i].key, again ? std::move(*again) : JsonValue(), span});
        }
    }
    return out;
}

std::expected<std::string, std::string> read_text(const JsonValue& v) {
    if (const auto* s = v.get_if<std::string>()) return *s;
    return Failure(message_of(persist::invalid_type(v, "a string")));
}

std::expected<std::uint64_t, std::string> read_index(const JsonValue& v) {
    if (const auto* u = v.get_if<std::uint64_t>()) return *u;
    if (const auto* i = v.get_if<std::int64_t>()) {
        if (*i >= 0) return static_cast<std::uint64_t>(*i);
        return Failure(message_of(persist::invalid_value(v, "u64")));
    }
    return Failure(message_of(persist::invalid_type(v, "u64")));
}

// A record of one text member ("message" or "reason"): absent is empty.
std::expected<std::string, std::string> read_one_text_record(std::string_view text, const JsonValue& v,
                                                             std::string_view member) {
    std::string out;
    bool seen = false;
    for (auto& m : ordered_members(text, v)) {
        if (m.key != member) continue;
        if (seen) return Failure(message_of(persist::duplicate_field(member)));
        seen = true;
        auto s = read_text(m.value);
        if (!s) return Failure(std::move(s.error()));
        out = std::move(*s);
    }
    return out;
}

std::expected<ResponseEnvelope, std::string> read_envelope(std::string_view text, const JsonValue& v) {
    if (v.kind() != Kind::Object) return Failure(message_of(persist::invalid_type(v, "struct ResponseEnvelope")));
    ResponseEnvelope env;
    std::array<bool, 3> seen{};
    for (auto& m : ordered_members(text, v)) {
        if (m.key == "output") {
            if (std::exchange(seen[0], true)) return Failure(message_of(persist::duplicate_field("output")));
            const auto* items = m.value.get_if<persist::JsonArray>();
            if (items == nullptr) return Failure(message_of(persist::invalid_type(m.value, "a sequence")));
            env.output.reserve(items->size());
            for (const auto& item : *items) env.output.push_back(detail::to_json(item));
        } else if (m.key == "error" || m.key == "incomplete_details") {
            const bool error = m.key == "error";
            if (std::exchange(seen[error ? 1 : 2], true)) return Failure(message_of(persist::duplicate_field(m.key)));
            if (m.value.is_null()) continue;
            if (m.value.kind() != Kind::Object) {
                return Failure(message_of(
                    persist::invalid_type(m.value, error ? "struct ResponseApiError" : "struct IncompleteDetails")));
            }
            auto inner = read_one_text_record(m.source, m.value, error ? "message" : "reason");
            if (!inner) return Failure(std::move(inner.error()));
            if (error) {
                env.error = ResponseApiError{std::move(*inner)};
            } else {
                env.incomplete_details = IncompleteDetails{std::move(*inner)};
            }
        }
    }
    return env;
}

enum class Shape : unsigned char { Delta, IndexItem, IndexDelta, IndexArguments, Envelope, Message };

struct KindRow {
    std::string_view type;
    Shape shape;
    int index;  // the alternative of ResponsesEvent
};

constexpr std::array<KindRow, 10> kinds{{
    {"response.output_text.delta", Shape::Delta, 0},
    {"response.reasoning_summary_text.delta", Shape::Delta, 1},
    {"response.output_item.added", Shape::IndexItem, 2},
    {"response.function_call_arguments.delta", Shape::IndexDelta, 3},
    {"response.function_call_arguments.done", Shape::IndexArguments, 4},
    {"response.output_item.done", Shape::IndexItem, 5},
    {"response.completed", Shape::Envelope, 6},
    {"response.incomplete", Shape::Envelope, 7},
    {"response.failed", Shape::Envelope, 8},
    {"error", Shape::Message, 9},
}};

// The kind's fields in table order: the first, when there is a second, is
// the output index.
struct Fields {
    std::optional<std::uint64_t> index;
    std::optional<std::string> text;
    std::optional<Json> item;
    std::optional<ResponseEnvelope> envelope;
};

std::expected<ResponsesEvent, std::string> build(const KindRow& row, Fields f) {
    switch (row.index) {
        case 0: return responses_event::OutputTextDelta{std::move(*f.text)};
        case 1: return responses_event::ReasoningSummaryTextDelta{std::move(*f.text)};
        case 2: return responses_event::OutputItemAdded{*f.index, std::move(*f.item)};
        case 3: return responses_event::FunctionCallArgumentsDelta{*f.index, std::move(*f.text)};
        case 4: return responses_event::FunctionCallArgumentsDone{*f.index, std::move(*f.text)};
        case 5: return responses_event::OutputItemDone{*f.index, std::move(*f.item)};
        case 6: return responses_event::Completed{std::move(*f.envelope)};
        case 7: return responses_event::Incomplete{std::move(*f.envelope)};
        case 8: return responses_event::Failed{std::move(*f.envelope)};
        default: return responses_event::Error{std::move(*f.text)};
    }
}

}  // namespace

std::expected<ResponsesEvent, std::string> parse_responses_event(std::string_view payload) {
    auto parsed = persist::parse_json(payload);
    if (!parsed) return Failure(std::move(parsed.error().message));
    const JsonValue& root = *parsed;
    const auto at = [&](std::string message, std::size_t offset) {
        return Failure(message + persist::place_text(payload, offset));
    };
    if (root.kind() != Kind::Object) {
        return at(message_of(persist::invalid_type(root, "internally tagged enum ResponsesEvent")), root.offset());
    }
    const auto members = ordered_members(payload, root);

    const KindRow* row = nullptr;
    bool typed = false;
    {
        Scanner scanner(payload);
        const auto spans = scanner.members(root.offset());
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (members[i].key != "type") continue;
            if (typed) return at(message_of(persist::duplicate_field("type")), spans[i].begin);
            typed = true;
            const auto* s = members[i].value.get_if<std::string>();
            if (s == nullptr) {
                return at(message_of(persist::invalid_type(members[i].value, "variant identifier")), spans[i].begin);
            }
            for (const auto& k : kinds) {
                if (k.type == *s) row = &k;
            }
        }
        if (!typed) {
            const std::size_t end = spans.empty() ? root.offset() : spans.back().end;
            return at(message_of(persist::missing_field("type")), end);
        }
    }
    if (row == nullptr) return responses_event::Other{};

    Fields f;
    std::string_view text_name = row->shape == Shape::IndexArguments ? "arguments"
                                 : row->shape == Shape::Message      ? "message"
                                                                     : "delta";
    const bool wants_index = row->shape == Shape::IndexItem || row->shape == Shape::IndexDelta ||
                             row->shape == Shape::IndexArguments;
    const bool wants_text = row->shape != Shape::IndexItem && row->shape != Shape::Envelope;
    for (const auto& m : members) {
        if (wants_index && m.key == "output_index") {
            if (f.index) return Failure(message_of(persist::duplicate_field("output_index")));
            auto v = read_index(m.value);
            if (!v) return Failure(std::move(v.error()));
            f.index = *v;
        } else if (wants_text && m.key == text_name) {
            if (f.text) return Failure(message_of(persist::duplicate_field(text_name)));
            auto v = read_text(m.value);
            if (!v) return Failure(std::move(v.error()));
            f.text = std::move(*v);
        } else if (row->shape == Shape::IndexItem && m.key == "item") {
            if (f.item) return Failure(message_of(persist::duplicate_field("item")));
            f.item = detail::to_json(m.value);
        } else if (row->shape == Shape::Envelope && m.key == "response") {
            if (f.envelope) return Failure(message_of(persist::duplicate_field("response")));
            auto v = read_envelope(m.source, m.value);
            if (!v) return Failure(std::move(v.error()));
            f.envelope = std::move(*v);
        }
    }
    if (wants_index && !f.index) return Failure(message_of(persist::missing_field("output_index")));
    if (wants_text && !f.text) return Failure(message_of(persist::missing_field(text_name)));
    if (row->shape == Shape::IndexItem && !f.item) return Failure(message_of(persist::missing_field("item")));
    if (row->shape == Shape::Envelope && !f.envelope) return Failure(message_of(persist::missing_field("response")));
    return build(*row, std::move(f));
}

}  // namespace tarvine::ai
