#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tarvine/models/persist/json_parser.hpp"
#include "tarvine/models/persist/json_value.hpp"

namespace tarvine::models::persist {

// The syntax failures of the JSON reader, each with one fixed text.
enum class JsonSyntax : std::uint8_t {
    EofWhileParsingList,
    EofWhileParsingObject,
    EofWhileParsingString,
    EofWhileParsingValue,
    ExpectedColon,
    ExpectedListCommaOrEnd,
    ExpectedObjectCommaOrEnd,
    ExpectedSomeIdent,
    ExpectedSomeValue,
    InvalidEscape,
    InvalidNumber,
    NumberOutOfRange,
    InvalidUnicodeCodePoint,
    ControlCharacterWhileParsingString,
    KeyMustBeAString,
    LoneLeadingSurrogateInHexEscape,
    TrailingComma,
    TrailingCharacters,
    UnexpectedEndOfHexEscape,
    RecursionLimitExceeded,
};

// "EOF while parsing a list", "expected `:`", ...
[[nodiscard]] std::string_view json_syntax_text(JsonSyntax code);

// A pull reader over one JSON text held in memory: the caller walks the text
// token by token and builds what it wants without an intermediate tree.
// `parse_json` is built on it, so both report the same texts at the same
// places.
//
// Every step returns false on failure and keeps the first failure; the
// caller then stops and asks `error()`. Positions follow one rule: a failure
// found by looking at a byte reports that byte (its 1-based column), one
// found after taking a byte reports the byte taken, and at the end of the
// text both give the last byte. Callers that add failures of their own
// (a wrong type, a missing field) choose between the two with `fail_peek`
// and `fail_here`.
class JsonReader {
public:
    explicit JsonReader(std::string_view text)
        : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

    // ---- bytes

    void skip_ws() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\t' || *p_ == '\r')) {
            ++p_;
        }
    }
    [[nodiscard]] bool at_end() const { return p_ == end_; }
    // Bytes taken so far: the offset of the next byte.
    [[nodiscard]] std::size_t offset() const { return index(); }
    // The byte not yet taken; only when not at the end.
    [[nodiscard]] char peek() const { return *p_; }
    void take() { ++p_; }
    // Whitespace skipped, then the next byte or -1 at the end.
    [[nodiscard]] int peek_after_ws() {
        skip_ws();
        return p_ == end_ ? -1 : static_cast<unsigned char>(*p_);
    }

    // ---- scalars

    // The rest of a literal whose first byte was taken ("ull" after 'n').
    bool ident(std::string_view rest);
    // A number; the minus sign is already taken when `negative`, otherwise
    // the first digit is next. Integers keep their kind (unsigned, or signed
    // when negative) while they fit 64 bits; everything else is a double.
    bool number(bool negative, JsonValue& out);
    // A string after its opening quote, escapes decoded, appended to `out`;
    // leaves the reader after the closing quote.
    bool string(std::string& out);
    // The same, but the text is a view: into the document when the string
    // holds no escape, otherwise into `scratch` (overwritten).
    bool string_ref(std::string& scratch, std::string_view& out);
    // Any scalar or null as a value: the first byte is next. Fails with
    // "expected value" at a byte that starts no scalar ('[' and '{'
    // included: callers that accept them look first).
    bool scalar(JsonValue& out);

    // ---- structure

    // Counts one more level of arrays and objects: opening a 128th fails
    // with "recursion limit exceeded" at the byte that would open it.
    bool enter() {
        if (--remaining_depth_ == 0) {
            return fail_peek(JsonSyntax::RecursionLimitExceeded);
        }
        return true;
    }
    void leave() { ++remaining_depth_; }

    enum class Step : std::uint8_t { Item, End, Failed };

    // Inside an array whose '[' is taken: Item when an element follows (the
    // reader is at its first byte), End when the ']' was taken. `first` is
    // true before the first call and is cleared by it.
    Step next_element(bool& first);
    // Inside an object whose '{' is taken: Item with the key read (a view as
    // `string_ref` gives) and the reader before the colon, End when the
    // '}' was taken.
    Step next_key(bool& first, std::string& scratch, std::string_view& key);
    // The ':' between a key and its value.
    bool colon();
    // Passes over one well-formed value of any depth. Keeps its own list of
    // open brackets, so nesting costs neither call depth nor the level count.
    bool skip_value();
    // Only whitespace may follow the document's value.
    bool finish();

    // ---- failures

    bool fail_peek(JsonSyntax code);
    bool fail_here(JsonSyntax code);
    bool fail_peek(std::string message);
    bool fail_here(std::string message);

    [[nodiscard]] bool failed() const { return failed_; }
    // The failure's text without its place.
    [[nodiscard]] std::string_view failure_message() const;
    // The failure with its place: message "... at line L column C".
    [[nodiscard]] JsonSyntaxError error() const;

private:
    [[nodiscard]] std::size_t index() const { return static_cast<std::size_t>(p_ - begin_); }
    [[nodiscard]] std::size_t size() const { return static_cast<std::size_t>(end_ - begin_); }
    bool fail_at(std::size_t index, JsonSyntax code, std::string message);
    bool escape(std::string& out);
    bool hex4(std::uint32_t& n);
    bool unicode_escape(std::string& out);

    const char* begin_;
    const char* p_;
    const char* end_;
    int remaining_depth_ = kJsonMaxDepth + 1;
    bool failed_ = false;
    JsonSyntax code_ = JsonSyntax::EofWhileParsingValue;
    std::string message_;  // a caller's own failure text, when not a syntax code
    std::size_t failure_index_ = 0;
};

}  // namespace tarvine::models::persist
