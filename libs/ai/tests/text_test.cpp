#include "tarvine/ai/text.hpp"

#include <string>

#include <gtest/gtest.h>

#include "tarvine/ai/base64.hpp"

namespace tarvine::ai {
namespace {

TEST(AiText, TrimsUnicodeWhiteSpace) {
    struct Case {
        std::string text;
        std::string trimmed;
    };
    const Case cases[] = {
        {"  gpt-oss-20b \t\r\n", "gpt-oss-20b"},
        // U+00A0, U+3000, U+2029 and U+0085 around the text; U+200B is not white space
        {"\xC2\xA0\xE3\x80\x80model\xE2\x80\xA9\xC2\x85", "model"},
        {"\xE2\x80\x8Bx\xE2\x80\x8B", "\xE2\x80\x8Bx\xE2\x80\x8B"},
        // a stray continuation byte is not white space, nor what precedes it
        {" a\x80 ", "a\x80"},
        {"\xE3\x80\x80", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trim_white_space(c.text), c.trimmed) << c.text;
        EXPECT_EQ(is_blank(c.text), c.trimmed.empty()) << c.text;
    }
}

TEST(AiText, CutsOnlyBetweenCharacters) {
    struct Case {
        std::string text;
        std::size_t max;
        std::string cut;
    };
    const Case cases[] = {
        {"abc", 5, "abc"},
        {"abc", 2, "ab"},
        {"a\xC3\xA9", 2, "a"},              // inside "é"
        {"a\xC3\xA9", 3, "a\xC3\xA9"},
        {"\xF0\x9F\x98\x80z", 3, ""},       // inside a four-byte character
        {"\xF0\x9F\x98\x80z", 4, "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cut_at_char_boundary(c.text, c.max), c.cut) << c.text << " " << c.max;
    }
    EXPECT_TRUE(is_utf8("caf\xC3\xA9"));
    EXPECT_FALSE(is_utf8("caf\xC3"));
}

TEST(AiText, RedactsKeysOfEightBytesOrMore) {
    EXPECT_EQ(redact_key("key sk-12345678 and sk-12345678!", "sk-12345678"), "key [redacted] and [redacted]!");
    EXPECT_EQ(redact_key("short abc", "abc"), "short abc");
    EXPECT_EQ(redact_key("", "sk-12345678"), "");
}

TEST(AiText, Base64WithPadding) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
        {std::string("\xFF\xFE\x00", 3), "//4A"},
    };
    for (const auto& c : cases) EXPECT_EQ(base64_encode(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace tarvine::ai
