#include "tarvine/models/persist/json_parser.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "tarvine/fs/utf8.hpp"

namespace tarvine::models::persist {

namespace {

enum class Code : std::uint8_t {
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

std::string_view code_text(Code c) {
    switch (c) {
        case Code::EofWhileParsingList: return "EOF while parsing a list";
        case Code::EofWhileParsingObject: return "EOF while parsing an object";
        case Code::EofWhileParsingString: return "EOF while parsing a string";
        case Code::EofWhileParsingValue: return "EOF while parsing a value";
        case Code::ExpectedColon: return "expected `:`";
        case Code::ExpectedListCommaOrEnd: return "expected `,` or `]`";
        case Code::ExpectedObjectCommaOrEnd: return "expected `,` or `}`";
        case Code::ExpectedSomeIdent: return "expected ident";
        case Code::ExpectedSomeValue: return "expected value";
        case Code::InvalidEscape: return "invalid escape";
        case Code::InvalidNumber: return "invalid number";
        case Code::NumberOutOfRange: return "number out of range";
        case Code::InvalidUnicodeCodePoint: return "invalid unicode code point";
        case Code::ControlCharacterWhileParsingString:
            return "control character (\\u0000-\\u001F) found while parsing a string";
        case Code::KeyMustBeAString: return "key must be a string";
        case Code::LoneLeadingSurrogateInHexEscape: return "lone leading surrogate in hex escape";
        case Code::TrailingComma: return "trailing comma";
        case Code::TrailingCharacters: return "trailing characters";
        case Code::UnexpectedEndOfHexEscape: return "unexpected end of hex escape";
        case Code::RecursionLimitExceeded: return "recursion limit exceeded";
    }
    return "";
}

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

struct Failure {
    Code code;
    std::size_t index;  // bytes before the reported position
};

// Recursive-descent parser. Positions follow one rule: an error that is found
// by looking at a byte reports that byte (its 1-based column); an error found
// after taking a byte reports the byte taken; at the end of the text both give
// the last byte. Failures unwind by returning false.
class Parser {
public:
    explicit Parser(std::string_view text)
        : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

    bool document(JsonValue& out) {
        skip_ws();
        if (!value(out)) {
            return false;
        }
        skip_ws();
        if (p_ != end_) {
            return fail_peek(Code::TrailingCharacters);
        }
        return true;
    }

    [[nodiscard]] JsonSyntaxError error() const {
        const std::size_t n = failure_.index;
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
        return JsonSyntaxError{
            fmt::format("{} at line {} column {}", code_text(failure_.code), line, column), line,
            column};
    }

private:
    [[nodiscard]] std::size_t index() const { return static_cast<std::size_t>(p_ - begin_); }
    [[nodiscard]] std::size_t size() const { return static_cast<std::size_t>(end_ - begin_); }

    // The error is at the byte not yet taken (or at the last byte at the end).
    bool fail_peek(Code c) {
        failure_ = Failure{c, std::min(size(), index() + 1)};
        return false;
    }
    // The error is at the last byte taken.
    bool fail_here(Code c) {
        failure_ = Failure{c, index()};
        return false;
    }

    void skip_ws() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\t' || *p_ == '\r')) {
            ++p_;
        }
    }

    bool value(JsonValue& out) {
        skip_ws();
        const std::size_t start = index();
        if (!bare_value(out)) {
            return false;
        }
        out.set_offset(start);
        return true;
    }

    bool bare_value(JsonValue& out) {
        if (p_ == end_) {
            return fail_peek(Code::EofWhileParsingValue);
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
            case '[':
                return array(out);
            case '{':
                return object(out);
            default:
                return fail_peek(Code::ExpectedSomeValue);
        }
    }

    bool ident(std::string_view rest) {
        for (char want : rest) {
            if (p_ == end_) {
                return fail_here(Code::EofWhileParsingValue);
            }
            if (*p_++ != want) {
                return fail_here(Code::ExpectedSomeIdent);
            }
        }
        return true;
    }

    bool enter() {
        if (--remaining_depth_ == 0) {
            return fail_peek(Code::RecursionLimitExceeded);
        }
        return true;
    }

    bool array(JsonValue& out) {
        if (!enter()) return false;
        ++p_;
        JsonArray items;
        bool first = true;
        while (true) {
            skip_ws();
            if (p_ == end_) {
                return fail_peek(Code::EofWhileParsingList);
            }
            if (*p_ == ']') {
                break;
            }
            if (first) {
                first = false;
            } else if (*p_ == ',') {
                ++p_;
                skip_ws();
                if (p_ == end_) {
                    return fail_peek(Code::EofWhileParsingValue);
                }
                if (*p_ == ']') {
                    return fail_peek(Code::TrailingComma);
                }
            } else {
                return fail_peek(Code::ExpectedListCommaOrEnd);
            }
            items.emplace_back();
            if (!value(items.back())) {
                return false;
            }
        }
        ++p_;
        ++remaining_depth_;
        out = JsonValue(std::move(items));
        return true;
    }

    bool object(JsonValue& out) {
        if (!enter()) return false;
        ++p_;
        std::vector<JsonMember> members;
        bool first = true;
        while (true) {
            skip_ws();
            if (p_ == end_) {
                return fail_peek(Code::EofWhileParsingObject);
            }
            if (*p_ == '}') {
                break;
            }
            if (*p_ == ',' && !first) {
                ++p_;
                skip_ws();
            } else if (first) {
                first = false;
            } else {
                return fail_peek(Code::ExpectedObjectCommaOrEnd);
            }
            if (p_ == end_) {
                return fail_peek(Code::EofWhileParsingValue);
            }
            if (*p_ == '}') {
                return fail_peek(Code::TrailingComma);
            }
            if (*p_ != '"') {
                return fail_peek(Code::KeyMustBeAString);
            }
            ++p_;
            members.emplace_back();
            JsonMember& m = members.back();
            if (!string(m.key)) {
                return false;
            }
            skip_ws();
            if (p_ == end_) {
                return fail_peek(Code::EofWhileParsingObject);
            }
            if (*p_ != ':') {
                return fail_peek(Code::ExpectedColon);
            }
            ++p_;
            if (!value(m.value)) {
                return false;
            }
        }
        ++p_;
        ++remaining_depth_;
        out = JsonValue(JsonObject::from_members(std::move(members)));
        return true;
    }

    // After the opening quote; leaves p_ after the closing one.
    bool string(std::string& out) {
        const char* const text_start = p_;
        const char* run = p_;
        bool high = false;
        while (true) {
            while (p_ != end_ && !kStringStop[static_cast<unsigned char>(*p_)]) {
                high |= (static_cast<unsigned char>(*p_) & 0x80) != 0;
                ++p_;
            }
            if (p_ == end_) {
                return fail_here(Code::EofWhileParsingString);
            }
            const char c = *p_;
            if (c == '"') {
                out.append(run, static_cast<std::size_t>(p_ - run));
                ++p_;
                // Escapes decode to valid UTF-8, so checking the raw bytes suffices.
                if (high && !fs::is_valid_utf8(std::string_view(text_start, static_cast<std::size_t>(p_ - 1 - text_start)))) {
                    return fail_here(Code::InvalidUnicodeCodePoint);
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
            return fail_here(Code::ControlCharacterWhileParsingString);
        }
    }

    bool escape(std::string& out) {
        if (p_ == end_) {
            return fail_here(Code::EofWhileParsingString);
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
            default: return fail_here(Code::InvalidEscape);
        }
    }

    bool hex4(std::uint32_t& n) {
        if (end_ - p_ < 4) {
            p_ = end_;
            return fail_here(Code::EofWhileParsingString);
        }
        const int a = hex_value(static_cast<unsigned char>(p_[0]));
        const int b = hex_value(static_cast<unsigned char>(p_[1]));
        const int c = hex_value(static_cast<unsigned char>(p_[2]));
        const int d = hex_value(static_cast<unsigned char>(p_[3]));
        p_ += 4;
        if ((a | b | c | d) < 0) {
            return fail_here(Code::InvalidEscape);
        }
        n = static_cast<std::uint32_t>((a << 12) | (b << 8) | (c << 4) | d);
        return true;
    }

    bool unicode_escape(std::string& out) {
        std::uint32_t n = 0;
        if (!hex4(n)) return false;
        if (n >= 0xDC00 && n <= 0xDFFF) {
            return fail_here(Code::LoneLeadingSurrogateInHexEscape);
        }
        if (n < 0xD800 || n > 0xDBFF) {
            push_utf8(out, n);
            return true;
        }
        // A leading surrogate needs its trailing half as the next escape.
        if (p_ == end_) {
            return fail_here(Code::EofWhileParsingString);
        }
        if (*p_++ != '\\') {
            return fail_here(Code::UnexpectedEndOfHexEscape);
        }
        if (p_ == end_) {
            return fail_here(Code::EofWhileParsingString);
        }
        if (*p_++ != 'u') {
            return fail_here(Code::UnexpectedEndOfHexEscape);
        }
        std::uint32_t n2 = 0;
        if (!hex4(n2)) return false;
        if (n2 < 0xDC00 || n2 > 0xDFFF) {
            return fail_here(Code::LoneLeadingSurrogateInHexEscape);
        }
        push_utf8(out, (((n - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000);
        return true;
    }

    static bool is_digit(char c) { return c >= '0' && c <= '9'; }
    [[nodiscard]] char peek_or_nul() const { return p_ != end_ ? *p_ : '\0'; }

    // p_ is after the minus sign when `negative`, else at the first digit.
    bool number(bool negative, JsonValue& out) {
        const char* const start = negative ? p_ - 1 : p_;
        if (p_ == end_) {
            return fail_here(Code::EofWhileParsingValue);
        }
        const char first = *p_++;
        std::uint64_t significand = 0;
        bool integer_overflow = false;
        bool all_zero = true;
        if (first == '0') {
            if (is_digit(peek_or_nul())) {
                return fail_peek(Code::InvalidNumber);
            }
        } else if (first >= '1' && first <= '9') {
            significand = static_cast<std::uint64_t>(first - '0');
            all_zero = false;
            constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
            while (is_digit(peek_or_nul())) {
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
            return fail_here(Code::InvalidNumber);
        }

        bool is_float = integer_overflow;
        if (peek_or_nul() == '.') {
            is_float = true;
            ++p_;
            const char* digits = p_;
            while (is_digit(peek_or_nul())) {
                all_zero &= *p_ == '0';
                ++p_;
            }
            if (p_ == digits) {
                return p_ == end_ ? fail_peek(Code::EofWhileParsingValue) : fail_peek(Code::InvalidNumber);
            }
        }
        bool exponent_overflow = false;
        if (const char e = peek_or_nul(); e == 'e' || e == 'E') {
            is_float = true;
            ++p_;
            bool positive_exp = true;
            if (peek_or_nul() == '+') {
                ++p_;
            } else if (peek_or_nul() == '-') {
                positive_exp = false;
                ++p_;
            }
            if (p_ == end_) {
                return fail_here(Code::EofWhileParsingValue);
            }
            if (!is_digit(*p_++)) {
                return fail_here(Code::InvalidNumber);
            }
            std::int32_t exp = p_[-1] - '0';
            constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
            while (is_digit(peek_or_nul())) {
                const int digit = *p_++ - '0';
                if (exp >= kMax / 10 && (exp > kMax / 10 || digit > kMax % 10)) {
                    // An exponent past 32 bits: infinite unless the value is zero or tiny.
                    if (!all_zero && positive_exp) {
                        return fail_here(Code::NumberOutOfRange);
                    }
                    exponent_overflow = true;
                    while (is_digit(peek_or_nul())) {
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
                return fail_here(Code::NumberOutOfRange);
            }
            d = negative ? -0.0 : 0.0;  // below the smallest subnormal
        } else if (res.ec != std::errc() || res.ptr != p_) {
            return fail_here(Code::InvalidNumber);
        }
        out = JsonValue(d);
        return true;
    }

    // Whether an out-of-range literal is too large (rather than too small):
    // its decimal magnitude, the exponent of its first non-zero digit, is
    // positive.
    static bool overflows(const char* s, const char* e) {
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

    const char* begin_;
    const char* p_;
    const char* end_;
    int remaining_depth_ = kJsonMaxDepth + 1;
    Failure failure_{Code::EofWhileParsingValue, 0};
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
