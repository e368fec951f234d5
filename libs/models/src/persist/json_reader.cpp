#include "tarvine/models/persist/json_reader.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "tarvine/fs/utf8.hpp"

namespace tarvine::models::persist {

namespace {

// Bytes that end a plain run inside a string.
constexpr auto kStringStop = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 0x20; ++c) {
        t[static_cast<std::size_t>(c)] = true;
    }
    t['"'] = true;
    t['\\'] = true;
    return t;
}();

int hex_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void push_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }


// Whether an out-of-range literal is too large (rather than too small):
// its decimal magnitude, the exponent of its first non-zero digit, is
// positive.
bool overflows(const char* s, const char* e) {
    if (*s == '-') ++s;
    std::int64_t int_digits = 0;
    std::int64_t leading_fraction_zeros = 0;
    bool seen_nonzero = false;
    while (s != e && is_digit(*s)) {
        if (*s != '0' || seen_nonzero) {
            seen_nonzero = true;
            ++int_digits;
        }
        ++s;
    }
    if (s != e && *s == '.') {
        ++s;
        while (s != e && is_digit(*s)) {
            if (!seen_nonzero) {
                if (*s == '0') {
                    ++leading_fraction_zeros;
                } else {
                    seen_nonzero = true;
                }
            }
            ++s;
        }
    }
    std::int64_t exp = 0;
    if (s != e && (*s == 'e' || *s == 'E')) {
        ++s;
        bool neg = false;
        if (*s == '+' || *s == '-') {
            neg = *s == '-';
            ++s;
        }
        while (s != e && exp < 100000000) {
            exp = exp * 10 + (*s - '0');
            ++s;
        }
        if (neg) exp = -exp;
    }
    const std::int64_t magnitude = int_digits > 0 ? int_digits + exp : exp - leading_fraction_zeros;
    return magnitude > 0;
}

}  // namespace

bool JsonReader::ident(std::string_view rest) {
    for (char want : rest) {
        if (p_ == end_) {
            return fail_here(JsonSyntax::EofWhileParsingValue);
        }
        if (*p_++ != want) {
            return fail_here(JsonSyntax::ExpectedSomeIdent);
        }
    }
    return true;
}

bool JsonReader::string(std::string& out) {
    const char* const text_start = p_;
    const char* run = p_;
    bool high = false;
    while (true) {
        while (p_ != end_ && !kStringStop[static_cast<unsigned char>(*p_)]) {
            high |= (static_cast<unsigned char>(*p_) & 0x80) != 0;
            ++p_;
        }
        if (p_ == end_) {
            return fail_here(JsonSyntax::EofWhileParsingString);
        }
        const char c = *p_;
        if (c == '"') {
            out.append(run, static_cast<std::size_t>(p_ - run));
            ++p_;
            // Escapes decode to valid UTF-8, so checking the raw bytes suffices.
            if (high && !fs::is_valid_utf8(std::string_view(text_start, static_cast<std::size_t>(p_ - 1 - text_start)))) {
                return fail_here(JsonSyntax::InvalidUnicodeCodePoint);
            }
            return true;
        }
        if (c == '\\') {
            out.append(run, static_cast<std::size_t>(p_ - run));
            ++p_;
            if (!escape(out)) {
                return false;
            }
            run = p_;
            continue;
        }
        ++p_;
        return fail_here(JsonSyntax::ControlCharacterWhileParsingString);
    }
}

bool JsonReader::escape(std::string& out) {
    if (p_ == end_) {
        return fail_here(JsonSyntax::EofWhileParsingString);
    }
    switch (*p_++) {
        case '"': out.push_back('"'); return true;
        case '\\': out.push_back('\\'); return true;
        case '/': out.push_back('/'); return true;
        case 'b': out.push_back('\b'); return true;
        case 'f': out.push_back('\f'); return true;
        case 'n': out.push_back('\n'); return true;
        case 'r': out.push_back('\r'); return true;
        case 't': out.push_back('\t'); return true;
        case 'u': return unicode_escape(out);
        default: return fail_here(JsonSyntax::InvalidEscape);
    }
}

bool JsonReader::hex4(std::uint32_t& n) {
    if (end_ - p_ < 4) {
        p_ = end_;
        return fail_here(JsonSyntax::EofWhileParsingString);
    }
    const int a = hex_value(static_cast<unsigned char>(p_[0]));
    const int b = hex_value(static_cast<unsigned char>(p_[1]));
    const int c = hex_value(static_cast<unsigned char>(p_[2]));
    const int d = hex_value(static_cast<unsigned char>(p_[3]));
    p_ += 4;
    if ((a | b | c | d) < 0) {
        return fail_here(JsonSyntax::InvalidEscape);
    }
    n = static_cast<std::uint32_t>((a << 12) | (b << 8) | (c << 4) | d);
    return true;
}

bool JsonReader::unicode_escape(std::string& out) {
    std::uint32_t n = 0;
    if (!hex4(n)) return false;
    if (n >= 0xDC00 && n <= 0xDFFF) {
        return fail_here(JsonSyntax::LoneLeadingSurrogateInHexEscape);
    }
    if (n < 0xD800 || n > 0xDBFF) {
        push_utf8(out, n);
        return true;
    }
    // A leading surrogate needs its trailing half as the next escape.
    if (p_ == end_) {
        return fail_here(JsonSyntax::EofWhileParsingString);
    }
    if (*p_++ != '\\') {
        return fail_here(JsonSyntax::UnexpectedEndOfHexEscape);
    }
    if (p_ == end_) {
        return fail_here(JsonSyntax::EofWhileParsingString);
    }
    if (*p_++ != 'u') {
        return fail_here(JsonSyntax::UnexpectedEndOfHexEscape);
    }
    std::uint32_t n2 = 0;
    if (!hex4(n2)) return false;
    if (n2 < 0xDC00 || n2 > 0xDFFF) {
        return fail_here(JsonSyntax::LoneLeadingSurrogateInHexEscape);
    }
    push_utf8(out, (((n - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000);
    return true;
}

bool JsonReader::number(bool negative, JsonValue& out) {
    const char* const start = negative ? p_ - 1 : p_;
    if (p_ == end_) {
        return fail_here(JsonSyntax::EofWhileParsingValue);
    }
    const char first = *p_++;
    std::uint64_t significand = 0;
    bool integer_overflow = false;
    bool all_zero = true;
    if (first == '0') {
        if (is_digit((p_ != end_ ? *p_ : '\0'))) {
            return fail_peek(JsonSyntax::InvalidNumber);
        }
    } else if (first >= '1' && first <= '9') {
        significand = static_cast<std::uint64_t>(first - '0');
        all_zero = false;
        constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
        while (is_digit((p_ != end_ ? *p_ : '\0'))) {
            const auto digit = static_cast<std::uint64_t>(*p_ - '0');
            if (!integer_overflow && significand > (kMax - digit) / 10) {
                integer_overflow = true;
            }
            if (!integer_overflow) {
                significand = significand * 10 + digit;
            }
            ++p_;
        }
    } else {
        return fail_here(JsonSyntax::InvalidNumber);
    }

    bool is_float = integer_overflow;
    if ((p_ != end_ ? *p_ : '\0') == '.') {
        is_float = true;
        ++p_;
        const char* digits = p_;
        while (is_digit((p_ != end_ ? *p_ : '\0'))) {
            all_zero &= *p_ == '0';
            ++p_;
        }
        if (p_ == digits) {
            return p_ == end_ ? fail_peek(JsonSyntax::EofWhileParsingValue) : fail_peek(JsonSyntax::InvalidNumber);
        }
    }
    bool exponent_overflow = false;
    if (const char e = (p_ != end_ ? *p_ : '\0'); e == 'e' || e == 'E') {
        is_float = true;
        ++p_;
        bool positive_exp = true;
        if ((p_ != end_ ? *p_ : '\0') == '+') {
            ++p_;
        } else if ((p_ != end_ ? *p_ : '\0') == '-') {
            positive_exp = false;
            ++p_;
        }
        if (p_ == end_) {
            return fail_here(JsonSyntax::EofWhileParsingValue);
        }
        if (!is_digit(*p_++)) {
            return fail_here(JsonSyntax::InvalidNumber);
        }
        std::int32_t exp = p_[-1] - '0';
        constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
        while (is_digit((p_ != end_ ? *p_ : '\0'))) {
            const int digit = *p_++ - '0';
            if (exp >= kMax / 10 && (exp > kMax / 10 || digit > kMax % 10)) {
                // An exponent past 32 bits: infinite unless the value is zero or tiny.
                if (!all_zero && positive_exp) {
                    return fail_here(JsonSyntax::NumberOutOfRange);
                }
                exponent_overflow = true;
                while (is_digit((p_ != end_ ? *p_ : '\0'))) {
                    ++p_;
                }
                break;
            }
            exp = exp * 10 + digit;
        }
    }

    if (!is_float) {
        if (!negative) {
            out = JsonValue(significand);
            return true;
        }
        constexpr auto kMinMagnitude = std::uint64_t{1} << 63;
        if (significand <= kMinMagnitude) {
            out = JsonValue(significand == kMinMagnitude ? std::numeric_limits<std::int64_t>::min()
                                                         : -static_cast<std::int64_t>(significand));
            return true;
        }
    }
    if (exponent_overflow) {
        out = JsonValue(negative ? -0.0 : 0.0);
        return true;
    }
    double d = 0.0;
    const auto res = std::from_chars(start, p_, d);
    if (res.ec == std::errc::result_out_of_range) {
        if (overflows(start, p_)) {
            return fail_here(JsonSyntax::NumberOutOfRange);
        }
        d = negative ? -0.0 : 0.0;  // below the smallest subnormal
    } else if (res.ec != std::errc() || res.ptr != p_) {
        return fail_here(JsonSyntax::InvalidNumber);
    }
    out = JsonValue(d);
    return true;
}

// Whether an out-of-range literal is too large (rather than too small):
// its decimal magnitude, the exponent of its first non-zero digit, is
// positive.

std::string_view json_syntax_text(JsonSyntax c) {
    switch (c) {
        case JsonSyntax::EofWhileParsingList: return "EOF while parsing a list";
        case JsonSyntax::EofWhileParsingObject: return "EOF while parsing an object";
        case JsonSyntax::EofWhileParsingString: return "EOF while parsing a string";
        case JsonSyntax::EofWhileParsingValue: return "EOF while parsing a value";
        case JsonSyntax::ExpectedColon: return "expected `:`";
        case JsonSyntax::ExpectedListCommaOrEnd: return "expected `,` or `]`";
        case JsonSyntax::ExpectedObjectCommaOrEnd: return "expected `,` or `}`";
        case JsonSyntax::ExpectedSomeIdent: return "expected ident";
        case JsonSyntax::ExpectedSomeValue: return "expected value";
        case JsonSyntax::InvalidEscape: return "invalid escape";
        case JsonSyntax::InvalidNumber: return "invalid number";
        case JsonSyntax::NumberOutOfRange: return "number out of range";
        case JsonSyntax::InvalidUnicodeCodePoint: return "invalid unicode code point";
        case JsonSyntax::ControlCharacterWhileParsingString:
            return "control character (\\u0000-\\u001F) found while parsing a string";
        case JsonSyntax::KeyMustBeAString: return "key must be a string";
        case JsonSyntax::LoneLeadingSurrogateInHexEscape: return "lone leading surrogate in hex escape";
        case JsonSyntax::TrailingComma: return "trailing comma";
        case JsonSyntax::TrailingCharacters: return "trailing characters";
        case JsonSyntax::UnexpectedEndOfHexEscape: return "unexpected end of hex escape";
        case JsonSyntax::RecursionLimitExceeded: return "recursion limit exceeded";
    }
    return "";
}

// ---- failures

bool JsonReader::fail_at(std::size_t at, JsonSyntax code, std::string message) {
    if (!failed_) {
        failed_ = true;
        code_ = code;
        message_ = std::move(message);
        failure_index_ = at;
    }
    return false;
}

bool JsonReader::fail_peek(JsonSyntax code) { return fail_at(std::min(size(), index() + 1), code, {}); }
bool JsonReader::fail_here(JsonSyntax code) { return fail_at(index(), code, {}); }
bool JsonReader::fail_peek(std::string message) {
    return fail_at(std::min(size(), index() + 1), code_, std::move(message));
}
bool JsonReader::fail_here(std::string message) { return fail_at(index(), code_, std::move(message)); }

std::string_view JsonReader::failure_message() const {
    return message_.empty() ? json_syntax_text(code_) : std::string_view(message_);
}

JsonSyntaxError JsonReader::error() const {
    const std::size_t n = failure_index_;
    std::size_t line = 1;
    std::size_t line_start = 0;
    const char* nl = begin_;
    while (true) {
        nl = static_cast<const char*>(std::memchr(nl, '\n', static_cast<std::size_t>(begin_ + n - nl)));
        if (nl == nullptr) {
            break;
        }
        ++line;
        ++nl;
        line_start = static_cast<std::size_t>(nl - begin_);
    }
    const std::size_t column = n - line_start;
    return JsonSyntaxError{fmt::format("{} at line {} column {}", failure_message(), line, column), line,
                           column};
}

// ---- scalars

bool JsonReader::string_ref(std::string& scratch, std::string_view& out) {
    const char* const start = p_;
    bool high = false;
    while (p_ != end_ && !kStringStop[static_cast<unsigned char>(*p_)]) {
        high |= (static_cast<unsigned char>(*p_) & 0x80) != 0;
        ++p_;
    }
    if (p_ != end_ && *p_ == '"') {
        ++p_;
        const std::string_view s(start, static_cast<std::size_t>(p_ - 1 - start));
        if (high && !fs::is_valid_utf8(s)) {
            return fail_here(JsonSyntax::InvalidUnicodeCodePoint);
        }
        out = s;
        return true;
    }
    // An escape (or a failure): decode the whole string into the scratch.
    p_ = start;
    scratch.clear();
    if (!string(scratch)) {
        return false;
    }
    out = scratch;
    return true;
}

bool JsonReader::scalar(JsonValue& out) {
    if (p_ == end_) {
        return fail_peek(JsonSyntax::EofWhileParsingValue);
    }
    switch (*p_) {
        case 'n':
            ++p_;
            if (!ident("ull")) return false;
            out = JsonValue(nullptr);
            return true;
        case 't':
            ++p_;
            if (!ident("rue")) return false;
            out = JsonValue(true);
            return true;
        case 'f':
            ++p_;
            if (!ident("alse")) return false;
            out = JsonValue(false);
            return true;
        case '-':
            ++p_;
            return number(true, out);
        case '0': case '1': case '2': case '3': case '4':
        case '5': case '6': case '7': case '8': case '9':
            return number(false, out);
        case '"': {
            ++p_;
            std::string s;
            if (!string(s)) return false;
            out = JsonValue(std::move(s));
            return true;
        }
        default:
            return fail_peek(JsonSyntax::ExpectedSomeValue);
    }
}

// ---- structure

JsonReader::Step JsonReader::next_element(bool& first) {
    skip_ws();
    if (p_ == end_) {
        fail_peek(JsonSyntax::EofWhileParsingList);
        return Step::Failed;
    }
    if (*p_ == ']') {
        ++p_;
        return Step::End;
    }
    if (first) {
        first = false;
        return Step::Item;
    }
    if (*p_ != ',') {
        fail_peek(JsonSyntax::ExpectedListCommaOrEnd);
        return Step::Failed;
    }
    ++p_;
    skip_ws();
    if (p_ == end_) {
        fail_peek(JsonSyntax::EofWhileParsingValue);
        return Step::Failed;
    }
    if (*p_ == ']') {
        fail_peek(JsonSyntax::TrailingComma);
        return Step::Failed;
    }
    return Step::Item;
}

JsonReader::Step JsonReader::next_key(bool& first, std::string& scratch, std::string_view& key) {
    skip_ws();
    if (p_ == end_) {
        fail_peek(JsonSyntax::EofWhileParsingObject);
        return Step::Failed;
    }
    if (*p_ == '}') {
        ++p_;
        return Step::End;
    }
    if (*p_ == ',' && !first) {
        ++p_;
        skip_ws();
    } else if (first) {
        first = false;
    } else {
        fail_peek(JsonSyntax::ExpectedObjectCommaOrEnd);
        return Step::Failed;
    }
    if (p_ == end_) {
        fail_peek(JsonSyntax::EofWhileParsingValue);
        return Step::Failed;
    }
    if (*p_ == '}') {
        fail_peek(JsonSyntax::TrailingComma);
        return Step::Failed;
    }
    if (*p_ != '"') {
        fail_peek(JsonSyntax::KeyMustBeAString);
        return Step::Failed;
    }
    ++p_;
    return string_ref(scratch, key) ? Step::Item : Step::Failed;
}

bool JsonReader::colon() {
    skip_ws();
    if (p_ == end_) {
        return fail_peek(JsonSyntax::EofWhileParsingObject);
    }
    if (*p_ != ':') {
        return fail_peek(JsonSyntax::ExpectedColon);
    }
    ++p_;
    return true;
}

bool JsonReader::skip_value() {
    std::string open;  // '[' or '{' per enclosing level, innermost last
    std::string scratch;
    std::string_view key;
    JsonValue ignored;
    while (true) {
        // A value starts here.
        skip_ws();
        if (p_ == end_) {
            return fail_peek(JsonSyntax::EofWhileParsingValue);
        }
        if (*p_ == '[') {
            ++p_;
            bool first = true;
            const Step s = next_element(first);
            if (s == Step::Failed) return false;
            if (s == Step::Item) {
                open.push_back('[');
                continue;
            }
        } else if (*p_ == '{') {
            ++p_;
            bool first = true;
            const Step s = next_key(first, scratch, key);
            if (s == Step::Failed) return false;
            if (s == Step::Item) {
                if (!colon()) return false;
                open.push_back('{');
                continue;
            }
        } else if (*p_ == '"') {
            ++p_;
            if (!string_ref(scratch, key)) return false;
        } else if (!scalar(ignored)) {
            return false;
        }
        // A value ended: close every level that ends with it, up to the next
        // value or the end of the outermost one.
        while (true) {
            if (open.empty()) {
                return true;
            }
            bool first = false;
            if (open.back() == '[') {
                const Step s = next_element(first);
                if (s == Step::Failed) return false;
                if (s == Step::Item) break;
            } else {
                const Step s = next_key(first, scratch, key);
                if (s == Step::Failed) return false;
                if (s == Step::Item) {
                    if (!colon()) return false;
                    break;
                }
            }
            open.pop_back();
        }
    }
}

bool JsonReader::finish() {
    skip_ws();
    if (p_ != end_) {
        return fail_peek(JsonSyntax::TrailingCharacters);
    }
    return true;
}

}  // namespace tarvine::models::persist
