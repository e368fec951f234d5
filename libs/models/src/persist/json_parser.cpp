#include "tarvine/models/persist/json_parser.hpp"

#include <utility>
#include <vector>

#include <fmt/format.h>

#include "tarvine/models/persist/json_reader.hpp"

namespace tarvine::models::persist {

namespace {

// Builds the tree by recursive descent over the pull reader, which does the
// lexing, the level count and the failure places.
class Parser {
public:
    explicit Parser(std::string_view text) : r_(text) {}

    bool document(JsonValue& out) { return value(out) && r_.finish(); }

    [[nodiscard]] JsonSyntaxError error() const { return r_.error(); }

private:
    bool value(JsonValue& out) {
        const int c = r_.peek_after_ws();
        const std::size_t start = r_.offset();
        if (!bare_value(c, out)) {
            return false;
        }
        out.set_offset(start);
        return true;
    }

    bool bare_value(int c, JsonValue& out) {
        switch (c) {
            case '[': return array(out);
            case '{': return object(out);
            default: return r_.scalar(out);
        }
    }

    bool array(JsonValue& out) {
        if (!r_.enter()) return false;
        r_.take();
        JsonArray items;
        bool first = true;
        while (true) {
            switch (r_.next_element(first)) {
                case JsonReader::Step::Failed: return false;
                case JsonReader::Step::End:
                    r_.leave();
                    out = JsonValue(std::move(items));
                    return true;
                case JsonReader::Step::Item: break;
            }
            items.emplace_back();
            if (!value(items.back())) {
                return false;
            }
        }
    }

    bool object(JsonValue& out) {
        if (!r_.enter()) return false;
        r_.take();
        std::vector<JsonMember> members;
        bool first = true;
        std::string_view key;
        while (true) {
            switch (r_.next_key(first, scratch_, key)) {
                case JsonReader::Step::Failed: return false;
                case JsonReader::Step::End:
                    r_.leave();
                    out = JsonValue(JsonObject::from_members(std::move(members)));
                    return true;
                case JsonReader::Step::Item: break;
            }
            members.emplace_back();
            JsonMember& m = members.back();
            m.key.assign(key);
            if (!r_.colon() || !value(m.value)) {
                return false;
            }
        }
    }

    JsonReader r_;
    std::string scratch_;
};

}  // namespace

std::string place_text(std::string_view text, std::size_t offset) {
    if (offset == JsonValue::kNoOffset || offset >= text.size()) {
        return {};
    }
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    return fmt::format(" at line {} column {}", line, offset - line_start + 1);
}

std::expected<JsonValue, JsonSyntaxError> parse_json(std::string_view text) {
    Parser parser(text);
    JsonValue out;
    if (!parser.document(out)) {
        return std::unexpected(parser.error());
    }
    return out;
}

}  // namespace tarvine::models::persist
