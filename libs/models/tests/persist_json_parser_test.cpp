#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tarvine/models/persist/json_parser.hpp"

using namespace tarvine::models::persist;
using namespace std::string_literals;

namespace {

std::string error_of(std::string_view text) {
    const auto r = parse_json(text);
    if (r) {
        return "parsed: " + to_compact_json(*r);
    }
    return r.error().message;
}

JsonValue parsed(std::string_view text) {
    auto r = parse_json(text);
    EXPECT_TRUE(r.has_value()) << text << ": " << r.error().message;
    return r ? *r : JsonValue{};
}

}  // namespace

TEST(JsonParser, EveryMessageWithItsPlace) {
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"   ", "EOF while parsing a value at line 1 column 3"},
        {"[", "EOF while parsing a list at line 1 column 1"},
        {"[1", "EOF while parsing a list at line 1 column 2"},
        {"[1,\n", "EOF while parsing a value at line 2 column 0"},
        {"{", "EOF while parsing an object at line 1 column 1"},
        {R"({"a")", "EOF while parsing an object at line 1 column 4"},
        {R"({"a":)", "EOF while parsing a value at line 1 column 5"},
        {R"({"a":1,)", "EOF while parsing a value at line 1 column 7"},
        {R"("abc)", "EOF while parsing a string at line 1 column 4"},
        {R"("ab\)", "EOF while parsing a string at line 1 column 4"},
        {R"("\u12")", "EOF while parsing a string at line 1 column 6"},
        {R"("\ud800)", "EOF while parsing a string at line 1 column 7"},
        {"-", "EOF while parsing a value at line 1 column 1"},
        {"1.", "EOF while parsing a value at line 1 column 2"},
        {"1e", "EOF while parsing a value at line 1 column 2"},
        {"1e-", "EOF while parsing a value at line 1 column 3"},
        {"nul", "EOF while parsing a value at line 1 column 3"},
        {R"({"a" 1})", "expected `:` at line 1 column 6"},
        {"[1 2]", "expected `,` or `]` at line 1 column 4"},
        {R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 8"},
        {"nulx", "expected ident at line 1 column 4"},
        {"trxe", "expected ident at line 1 column 3"},
        {"[fals]", "expected ident at line 1 column 6"},
        {"]", "expected value at line 1 column 1"},
        {"[,1]", "expected value at line 1 column 2"},
        {"{\n  \"a\": x\n}", "expected value at line 2 column 8"},
        {"\f{}", "expected value at line 1 column 1"},
        {"NaN", "expected value at line 1 column 1"},
        {R"("\x")", "invalid escape at line 1 column 3"},
        {R"("\u12G4")", "invalid escape at line 1 column 7"},
        {"01", "invalid number at line 1 column 2"},
        {"-01", "invalid number at line 1 column 3"},
        {"-x", "invalid number at line 1 column 2"},
        {"1.x", "invalid number at line 1 column 3"},
        {"1e+x", "invalid number at line 1 column 4"},
        {"1e400", "number out of range at line 1 column 5"},
        {"[-1.5e400]", "number out of range at line 1 column 9"},
        {"123456789012345678901234567890e300", "number out of range at line 1 column 34"},
        {"1e99999999999", "number out of range at line 1 column 12"},
        {"\"\xff\"", "invalid unicode code point at line 1 column 3"},
        {"\"\xc3(\"", "invalid unicode code point at line 1 column 4"},
        {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
        {"{1:2}", "key must be a string at line 1 column 2"},
        {"{,}", "key must be a string at line 1 column 2"},
        {R"({"a":1,2:3})", "key must be a string at line 1 column 8"},
        {R"("\udc00")", "lone leading surrogate in hex escape at line 1 column 7"},
        {R"("\ud800\u0041")", "lone leading surrogate in hex escape at line 1 column 13"},
        {"[1,]", "trailing comma at line 1 column 4"},
        {"[1,\n ]", "trailing comma at line 2 column 2"},
        {R"({"a":1,})", "trailing comma at line 1 column 8"},
        {"1 2", "trailing characters at line 1 column 3"},
        {"{} x", "trailing characters at line 1 column 4"},
        {"{}{}", "trailing characters at line 1 column 3"},
        {"123abc", "trailing characters at line 1 column 4"},
        {R"("\ud800x")", "unexpected end of hex escape at line 1 column 8"},
        {R"("\ud800\n")", "unexpected end of hex escape at line 1 column 9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of(c.text), c.message) << "input: " << c.text;
    }
}

TEST(JsonParser, NestingOf127LevelsParsesAndThe128thFails) {
    const std::string ok = std::string(127, '[') + std::string(127, ']');
    EXPECT_TRUE(parse_json(ok).has_value());
    const std::string objects = [] {
        std::string s;
        for (int i = 0; i < 127; ++i) s += "{\"a\":";
        s += "1";
        s += std::string(127, '}');
        return s;
    }();
    EXPECT_TRUE(parse_json(objects).has_value());

    const std::string deep = std::string(128, '[') + std::string(128, ']');
    EXPECT_EQ(error_of(deep), "recursion limit exceeded at line 1 column 128");
    // Depth is nesting, not the number of containers: siblings do not add up.
    std::string wide = "[";
    for (int i = 0; i < 300; ++i) wide += std::string(i ? "," : "") + "[[]]";
    wide += "]";
    EXPECT_TRUE(parse_json(wide).has_value());
    // The limit counts objects and arrays together, on a later line too.
    const std::string mixed = "\n" + std::string(127, '[') + "{";
    EXPECT_EQ(error_of(mixed), "recursion limit exceeded at line 2 column 128");
}

TEST(JsonParser, NumberKinds) {
    using K = JsonValue::Kind;
    struct Case {
        const char* text;
        K kind;
    };
    const Case cases[] = {
        {"0", K::Unsigned},  {"-0", K::Signed},     {"2.0", K::Float},
        {"1e3", K::Float},   {"1E3", K::Float},     {"-5", K::Signed},
        {"18446744073709551615", K::Unsigned},      {"18446744073709551616", K::Float},
        {"-9223372036854775808", K::Signed},        {"-9223372036854775809", K::Float},
        {"0.5", K::Float},   {"-0.0", K::Float},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parsed(c.text).kind(), c.kind) << c.text;
    }
    EXPECT_EQ(*parsed("-0").get_if<std::int64_t>(), 0);
    EXPECT_EQ(*parsed("18446744073709551615").get_if<std::uint64_t>(),
              std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(*parsed("-9223372036854775808").get_if<std::int64_t>(),
              std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(*parsed("18446744073709551616").get_if<double>(), 18446744073709551616.0);
    EXPECT_EQ(*parsed("1e3").get_if<double>(), 1000.0);
    EXPECT_EQ(*parsed("0.1").get_if<double>(), 0.1);  // correctly rounded
    EXPECT_EQ(*parsed("1.7976931348623157e308").get_if<double>(), std::numeric_limits<double>::max());
}

TEST(JsonParser, UnderflowReadsAsZeroOrSubnormal) {
    const double zero = *parsed("1e-400").get_if<double>();
    EXPECT_EQ(zero, 0.0);
    EXPECT_FALSE(std::signbit(zero));
    const double neg_zero = *parsed("-1e-400").get_if<double>();
    EXPECT_EQ(neg_zero, 0.0);
    EXPECT_TRUE(std::signbit(neg_zero));
    EXPECT_EQ(*parsed("4e-324").get_if<double>(), std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(*parsed("0.0000001e-99999999999").get_if<double>(), 0.0);
    EXPECT_EQ(*parsed("0e99999999999").get_if<double>(), 0.0);
}

TEST(JsonParser, RepeatedKeyKeepsItsLastValueAndKeysComeInByteOrder) {
    const JsonValue v = parsed(R"({"b": 1, "a": 2, "B": 0, "b": 3, "ab": 4})");
    const JsonObject& o = *v.get_if<JsonObject>();
    std::string order;
    for (const JsonMember& m : o) order += m.key + ",";
    EXPECT_EQ(order, "B,a,ab,b,");
    EXPECT_EQ(*o.find("b"), JsonValue(std::uint64_t{3}));
    EXPECT_EQ(o.size(), 4U);
}

TEST(JsonParser, WhitespaceAndEscapes) {
    EXPECT_EQ(parsed(" \t\r\n{ \"k\" \n:\r[ 1 ,\t2 ] } \n\t\r"),
              parsed(R"({"k":[1,2]})"));
    EXPECT_EQ(*parsed(R"("\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00")").get_if<std::string>(),
              "\"\\/\b\f\n\r\t\xc3\xa9\xf0\x9f\x98\x80");
    EXPECT_EQ(*parsed("\"caf\xc3\xa9\"").get_if<std::string>(), "caf\xc3\xa9");
    EXPECT_EQ(parsed("[true,false,null]"),
              JsonValue(JsonArray{JsonValue(true), JsonValue(false), JsonValue(nullptr)}));
}
