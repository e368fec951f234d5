// Project files changed by hand or by a tool: whatever opens must save again
// and read back equal, and whatever is refused is refused with a short,
// one-line message that names the place.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tarvine/models/persist/document_header.hpp"
#include "tarvine/models/persist/project_records.hpp"

using namespace tarvine::models;
using namespace tarvine::models::persist;
namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = fs::path(TARVINE_FIXTURES_DIR) / "projects";

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string full_text() { return slurp(kFixtures / "full.tarvine"); }

std::string place_of(std::string_view text, std::size_t offset) {
    const std::size_t line = static_cast<std::size_t>(std::count(text.begin(), text.begin() + offset, '\n')) + 1;
    const std::size_t line_start = text.rfind('\n', offset == 0 ? 0 : offset - 1);
    const std::size_t column = line_start == std::string_view::npos ? offset + 1 : offset - line_start;
    return " at line " + std::to_string(line) + " column " + std::to_string(column);
}

std::size_t value_start(std::string_view text, std::size_t after) {
    return text.find_first_not_of(" \n[", after);
}

// Finds each anchor after the previous one and replaces the number that
// follows the last; returns its offset.
std::size_t replace_number(std::string& text, const std::vector<std::string>& anchors, std::string_view with) {
    std::size_t at = 0;
    for (const std::string& a : anchors) {
        at = text.find(a, at);
        EXPECT_NE(at, std::string::npos) << a;
        if (at == std::string::npos) return 0;
        at += a.size();
    }
    const std::size_t start = value_start(text, at);
    const std::size_t end = text.find_first_of(",\n]}", start);
    text.replace(start, end - start, with);
    return start;
}

std::string load_error(std::string_view text) {
    auto p = decode_project_document(text);
    return p ? std::string("opened") : p.error().message();
}

TEST(OutsideFiles, NumbersNoF32HoldsAreRefusedWithTheirPlace) {
    // One field of each kind of 32-bit float the file holds.
    const std::vector<std::vector<std::string>> fields = {
        {"\"opacity\": "},                        // transform constant
        {"\"rotation\": "},                       // transform constant
        {"\"scale\": "},                          // two-axis scale
        {"\"kf\": [", "\"v\": "},                 // keyframe value
        {"\"s\": {", "\"o\": "},                  // spatial tangent
        {"\"bezier\": {", "\"points\": "},        // easing curve
        {"\"pan\": "},                            // audio
        {"\"shutter_deg\": "},                    // plain float of a record
        {"\"stagger\": "},                        // animation setting
        {"\"size\": "},                           // text style
        {"\"letter_spacing\": "},                 // text style
        {"\"corner_radius\": "},                  // shape
        {"\"inner_ratio\": "},                    // star
        {"\"feather\": "},                        // mask
        {"\"strength\": "},                       // chroma key
        {"\"contrast\": "},                       // colour adjustment
        {"\"blur\": "},                           // layer style
        {"\"crop\": {", "\"x\": "},               // crop rectangle
        {"\"radius\": "},                         // layer style
    };
    for (const auto& field : fields) {
        for (const char* literal : {"1e308", "-1e308", "3.5e38"}) {
            std::string text = full_text();
            const std::size_t at = replace_number(text, field, literal);
            const std::string found = std::string(literal) == "3.5e38" ? "3.5e38" : literal;
            EXPECT_EQ(load_error(text), "invalid project file: invalid value: floating point `" + found +
                                            "`, expected a finite 32-bit float" + place_of(text, at))
                << field.back() << " " << literal;
        }
    }
}

TEST(OutsideFiles, TheLargestFiniteF32OpensAndSavesBackByteIdentical) {
    const std::vector<std::vector<std::string>> fields = {
        {"\"rotation\": "}, {"\"s\": {", "\"o\": "}, {"\"kf\": [", "\"v\": "}};
    for (const auto& field : fields) {
        // The first two are the writer's own form of the largest f32; the
        // last is how a person writes it, and saves in the writer's form.
        for (const char* literal : {"3.4028235e+38", "-3.4028235e+38", "3.4028235e38"}) {
            std::string text = full_text();
            replace_number(text, field, literal);
            auto p = decode_project_document(text);
            ASSERT_TRUE(p) << p.error().message() << " " << field.back();
            auto saved = serialize_project_document(*p);
            ASSERT_TRUE(saved) << saved.error().message;
            if (std::string_view(literal).find('+') != std::string_view::npos) {
                EXPECT_TRUE(*saved == text) << field.back() << " " << literal;
            }
            auto again = decode_project_document(*saved);
            ASSERT_TRUE(again) << again.error().message();
            EXPECT_TRUE(*again == *p) << field.back() << " " << literal;
        }
    }
}

TEST(OutsideFiles, ValuesTheEditsRefuseAreRefusedWithTheEditsMessages) {
    struct Case {
        const char* what;
        std::vector<std::string> anchors;
        const char* literal;
        const char* field;  // the key whose value the message places
        const char* message;
    };
    const std::string bad_range = "invalid time range (negative or zero duration where positive required)";
    const std::vector<Case> cases = {
        {"zero speed", {"\"speed\": {", "\"num\": "}, "0", "\"speed\": ", "invalid parameter: speed must be positive"},
        {"negative speed", {"\"speed\": {", "\"num\": "}, "-1", "\"speed\": ",
         "invalid parameter: speed must be positive"},
        {"negative start", {"\"content\": {", "\"timeline\": {", "\"value\": "}, "-5", "\"timeline\": ",
         bad_range.c_str()},
        {"zero duration", {"\"content\": {", "\"timeline\": {", "\"duration\": {", "\"value\": "}, "0",
         "\"timeline\": ", bad_range.c_str()},
        {"negative source duration", {"\"content\": {", "\"source\": {", "\"duration\": {", "\"value\": "}, "-3",
         "\"content\": ", bad_range.c_str()},
        {"negative source start", {"\"content\": {", "\"source\": {", "\"value\": "}, "-1", "\"content\": ",
         "source range is outside the media bounds"},
        {"opacity below 0", {"\"opacity\": "}, "-1", "\"transform\": ", "invalid transform: opacity must be in 0..=1"},
        {"opacity far above 1", {"\"opacity\": "}, "1e30", "\"transform\": ",
         "invalid transform: opacity must be in 0..=1"},
        {"zero scale", {"\"scale\": "}, "0", "\"transform\": ", "invalid transform: scale must be positive"},
        {"negative fade", {"\"fade_in\": "}, "-1", "\"fade_in\": ", "invalid parameter: fade_in must be ≥ 0"},
        {"pan past the right", {"\"pan\": "}, "2", "\"pan\": ", "invalid parameter: pan must be between -1 and 1"},
    };
    for (const Case& c : cases) {
        std::string text = full_text();
        const std::size_t at = replace_number(text, c.anchors, c.literal);
        const std::size_t key = text.rfind(c.field, at);
        ASSERT_NE(key, std::string::npos) << c.what;
        const std::size_t place = text.find_first_not_of(' ', key + std::string_view(c.field).size());
        EXPECT_EQ(load_error(text), "invalid project file: " + std::string(c.message) + place_of(text, place))
            << c.what;
    }
}

TEST(OutsideFiles, AClipNamingMediaOutsideThePoolIsRefused) {
    std::string text = full_text();
    replace_number(text, {"\"content\": {", "\"media\": "}, "99");
    EXPECT_EQ(load_error(text),
              "invalid project file: clip 7 plays media 99, which is not in the project's media pool");
}

bool has_raw_control(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

TEST(OutsideFiles, RefusalsQuoteBoundedEscapedText) {
    const std::string huge(16 * 1024 * 1024, 'k');
    const std::string lines = "a\\u0000b\\nc" + std::string(100000, 'x');
    std::string variant = full_text();
    variant.replace(variant.find("\"Video\""), 7, "\"" + lines + "\"");
    std::string path_number = full_text();
    replace_number(path_number, {"\"width\": "}, "\"" + lines + "\"");
    std::string many = R"({"schema": {"version": 9, "kind": "tarvine.project", "extensions": [)";
    for (int i = 0; i < 100000; ++i) many += i == 0 ? "\"e\"" : ", \"e\"";
    many += "]}}";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {many, "unsupported project schema (found ProjectSchema { version: 9, kind: \"tarvine.project\", "
               "extensions: [\"e\", \"e\", \"e\", \"e\", \"e\", \"e\", \"e\", \"e\", …] }"},
        {R"({"schema": {"version": 2, "kind": ")" + huge + "\"}}",
         "unsupported project schema (found ProjectSchema { version: 2, kind: \"" +
             std::string(200, 'k') + "…\""},
        {R"({"schema": {"version": 2, "kind": "a\u0000\n\u0085b"}})",
         "unsupported project schema (found ProjectSchema { version: 2, kind: \"a\\0\\n\\u{85}b\""},
        {variant, "invalid project file: unknown variant `a\\0b\\ncxxx"},
        {path_number, "invalid project file: invalid type: string \"a\\0b\\ncxxx"},
    };
    for (const auto& [text, head] : cases) {
        const std::string message = load_error(text);
        EXPECT_EQ(message.substr(0, head.size()), head);
        EXPECT_LE(message.size(), 1024U);
        EXPECT_FALSE(has_raw_control(message)) << message;
    }
}

// Replaces one number or string of the text with a hostile value.
std::string mutate(std::string text, std::mt19937& rng) {
    static const std::vector<std::string> numbers = {
        "1e308", "-1e308", "3.5e38", "3.4028235e38", "-3.4028235e38", "1e30", "-1", "0", "-0.5", "0.5",
        "1e-45", "4294967296", "18446744073709551615", "-9223372036854775808", "2.0", "\"7\"", "null", "[]"};
    static const std::vector<std::string> strings = {
        "\"\"", "\"" + std::string(70000, 'z') + "\"", "\"\\u0000\\n\\t\"", "\"Video\"", "\"linear\"", "\"C:\\\\a\"",
        "5", "{}", "null"};
    struct Token {
        std::size_t start, size;
        bool number;
    };
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"') {
            std::size_t j = i + 1;
            while (text[j] != '"') j += text[j] == '\\' ? 2 : 1;
            const bool key = text.find_first_not_of(' ', j + 1) < text.size() && text[text.find_first_not_of(' ', j + 1)] == ':';
            if (!key) tokens.push_back({i, j + 1 - i, false});
            i = j + 1;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            const std::size_t j = text.find_first_of(",\n]} ", i);
            tokens.push_back({i, j - i, true});
            i = j;
        } else {
            ++i;
        }
    }
    const Token t = tokens[std::uniform_int_distribution<std::size_t>(0, tokens.size() - 1)(rng)];
    const auto& pool = t.number ? numbers : strings;
    text.replace(t.start, t.size, pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(rng)]);
    return text;
}

TEST(OutsideFiles, EveryFileThatOpensSavesAndReadsBackEqual) {
    std::mt19937 rng(20261218);
    int opened = 0;
    int refused = 0;
    for (const auto& entry : fs::directory_iterator(kFixtures)) {
        const std::string original = slurp(entry.path());
        for (int round = 0; round < 300; ++round) {
            std::string text = mutate(original, rng);
            if (round % 3 == 0) text = mutate(std::move(text), rng);
            auto p = decode_project_document(text);
            if (!p) {
                ++refused;
                const std::string message = p.error().message();
                EXPECT_LE(message.size(), 1024U) << message.substr(0, 300);
                EXPECT_FALSE(has_raw_control(message)) << message;
                continue;
            }
            ++opened;
            auto saved = serialize_project_document(*p);
            ASSERT_TRUE(saved) << saved.error().message << "\n" << entry.path() << " round " << round;
            auto again = decode_project_document(*saved);
            ASSERT_TRUE(again) << again.error().message();
            // An older document is saved in the current version.
            Project expected = std::move(*p);
            expected.schema = saved_schema(expected.schema);
            EXPECT_TRUE(*again == expected) << entry.path() << " round " << round;
            auto resaved = serialize_project_document(*again);
            ASSERT_TRUE(resaved);
            EXPECT_EQ(*resaved, *saved);
        }
    }
    // Both roads are taken, or the property says nothing.
    EXPECT_GT(opened, 100);
    EXPECT_GT(refused, 100);
}

}  // namespace
