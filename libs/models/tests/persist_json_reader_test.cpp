#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarvine/models/persist/json_parser.hpp"
#include "tarvine/models/persist/json_reader.hpp"

using namespace tarvine::models::persist;

namespace {

// What skipping the whole text gives: "ok" or the failure with its place.
std::string skip_outcome(std::string_view text) {
    JsonReader r(text);
    if (r.skip_value() && r.finish()) {
        return "ok";
    }
    return r.error().message;
}

std::string parse_outcome(std::string_view text) {
    const auto v = parse_json(text);
    return v ? "ok" : v.error().message;
}

}  // namespace

// Skipping is a second walk over the same grammar; it must accept and refuse
// exactly what the tree parser does, at the same places.
TEST(JsonReader, SkippingAgreesWithTheParser) {
    const std::vector<std::string> texts = {
        "", "  ", "null", "[1, {\"a\": [true, false, null]}, \"x\\n\"]", "{\"a\":{\"b\":{}},\"c\":[]}",
        "[", "[1", "[1,", "[1,]", "[1 2]", "[,1]", "{", "{\"a\"", "{\"a\":", "{\"a\":1,}",
        "{\"a\" 1}", "{\"a\":1 \"b\":2}", "{1:2}", "{,}", "nul", "trxe", "\"abc", "\"\\x\"",
        "\"\\ud800x\"", "\"\xff\"", "\"a\x01\"", "01", "-", "1.", "1e400", "[1e400]", "1 2",
        "{} x", "[[[]]] ]", "{\"a\":[{\"b\":[1,]}]}", "[\n  {\"k\": tru}\n]",
    };
    for (const std::string& t : texts) {
        EXPECT_EQ(skip_outcome(t), parse_outcome(t)) << "input: " << t;
    }
}

TEST(JsonReader, SkippedValuesNestWithoutLimit) {
    const std::string arrays = std::string(5000, '[') + std::string(5000, ']');
    EXPECT_EQ(skip_outcome(arrays), "ok");
    std::string objects;
    for (int i = 0; i < 5000; ++i) objects += "{\"a\":[";
    for (int i = 0; i < 5000; ++i) objects += "]}";
    EXPECT_EQ(skip_outcome(objects), "ok");
    EXPECT_EQ(skip_outcome(std::string(5000, '[') + std::string(4999, ']')),
              "EOF while parsing a list at line 1 column 9999");
}

TEST(JsonReader, KeysAreViewsIntoTheTextUnlessEscaped) {
    const std::string text = R"({"plain": 1, "esc\u0061ped": 2, "caf)"
                             "\xc3\xa9"
                             R"(": 3})";
    JsonReader r(text);
    ASSERT_EQ(r.peek_after_ws(), '{');
    r.take();
    std::string scratch;
    std::string_view key;
    bool first = true;
    std::vector<std::pair<std::string, bool>> seen;  // key, borrowed from the text
    while (true) {
        const auto step = r.next_key(first, scratch, key);
        ASSERT_NE(step, JsonReader::Step::Failed) << r.error().message;
        if (step == JsonReader::Step::End) break;
        const bool borrowed = key.data() >= text.data() && key.data() < text.data() + text.size();
        seen.emplace_back(std::string(key), borrowed);
        ASSERT_TRUE(r.colon());
        ASSERT_TRUE(r.skip_value());
    }
    EXPECT_TRUE(r.finish());
    const std::vector<std::pair<std::string, bool>> want = {
        {"plain", true}, {"escaped", false}, {"caf\xc3\xa9", true}};
    EXPECT_EQ(seen, want);
}

TEST(JsonReader, CallersFailuresTakeTheSamePlaces) {
    // "here" is the byte just taken, "peek" the byte looked at.
    JsonReader here("\n  {}");
    ASSERT_EQ(here.peek_after_ws(), '{');
    here.take();
    here.fail_here("missing field `x`");
    here.fail_peek("a second failure is not kept");
    EXPECT_EQ(here.failure_message(), "missing field `x`");
    EXPECT_EQ(here.error(), (JsonSyntaxError{"missing field `x` at line 2 column 3", 2, 3}));

    JsonReader peek("[7]");
    peek.take();
    peek.fail_peek(JsonSyntax::ExpectedSomeValue);
    EXPECT_EQ(peek.error().message, "expected value at line 1 column 2");
}
