#include "tarvine/ai/json.hpp"

#include <string>

#include <gtest/gtest.h>

namespace tarvine::ai {
namespace {

TEST(AiJson, ReadsAndWritesBackCompactly) {
    struct Case {
        std::string text;
        std::string compact;
    };
    const Case cases[] = {
        // keys come back in byte order whatever the text's order; "Z" < "a" < "é"
        {R"({"b": 1, "é": 3, "a": 2, "Z": 4})", R"({"Z":4,"a":2,"b":1,"é":3})"},
        // of repeated keys the last one wins
        {R"({"k": 1, "k": [true, null]})", R"({"k":[true,null]})"},
        {" \t\r\n[1, -2, 1.5, 1e3, 18446744073709551615] \n", "[1,-2,1.5,1000.0,18446744073709551615]"},
        {R"("a\u00e9\ud83d\ude00\n")", "\"a\xC3\xA9\xF0\x9F\x98\x80\\n\""},
        {"{}", "{}"},
    };
    for (const auto& c : cases) {
        auto parsed = parse_json(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text << ": " << parsed.error().message;
        EXPECT_EQ(write_compact(*parsed), c.compact) << c.text;
    }
}

TEST(AiJson, KeepsTheNumberKindOfTheLiteral) {
    auto parsed = parse_json(R"([7, -7, 7.0, 9223372036854775808])");
    ASSERT_TRUE(parsed.has_value());
    const Json& a = *parsed;
    EXPECT_TRUE(a[0].is_number_unsigned());
    EXPECT_TRUE(a[1].is_number_integer() && !a[1].is_number_unsigned());
    EXPECT_TRUE(a[2].is_number_float());
    EXPECT_EQ(a[3].get<std::uint64_t>(), 9223372036854775808ULL);
}

TEST(AiJson, RefusesBadTextWithThePosition) {
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {R"({"a": 1} x)", "trailing characters at line 1 column 10"},
        {"{\"a\": 1}\n{}", "trailing characters at line 2 column 1"},
        {R"({"a": 1)", "EOF while parsing an object at line 1 column 7"},
        {R"({"a": 1 "b": 2})", "expected `,` or `}` at line 1 column 9"},
        {"[1,]", "trailing comma at line 1 column 4"},
        {"\"\xFF\"", "invalid unicode code point at line 1 column 3"},
        {std::string(128, '[') + std::string(128, ']'), "recursion limit exceeded at line 1 column 128"},
    };
    for (const auto& c : cases) {
        auto parsed = parse_json(c.text);
        ASSERT_FALSE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed.error().message, c.message) << c.text;
    }
    auto deepest = parse_json(std::string(127, '[') + std::string(127, ']'));
    EXPECT_TRUE(deepest.has_value());
}

TEST(AiJson, WritesBadUtf8AsReplacementCharacters) {
    const Json value = {{"t", std::string("a\xFF" "b")}};
    EXPECT_EQ(write_compact(value), "{\"t\":\"a\xEF\xBF\xBD" "b\"}");
}

}  // namespace
}  // namespace tarvine::ai
