#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <unordered_map>

#include "tarvine/models/persist/json_parser.hpp"
#include "tarvine/models/persist/json_writer.hpp"
#include "tarvine/models/persist/sorted_pairs.hpp"

using namespace tarvine::models::persist;

namespace {

std::string f32_text(float v) {
    JsonWriter w;
    w.write_f32(v);
    return std::string(w.text());
}

std::string string_text(std::string_view s) {
    JsonWriter w;
    w.write_string(s);
    return std::string(w.text());
}

}  // namespace

TEST(JsonWriter, FloatForms) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {1.0f, "1.0"},
        {100.0f, "100.0"},
        {1250.0f, "1250.0"},
        {12.5f, "12.5"},
        {0.5f, "0.5"},
        {0.1f, "0.1"},
        {1.0f / 3.0f, "0.33333334"},
        {0.000001f, "0.000001"},
        {0.0000001f, "1e-7"},
        {0.00000015f, "1.5e-7"},
        {0.0000012345678f, "0.0000012345678"},
        {1e12f, "1000000000000.0"},
        {1e13f, "1e+13"},
        {1048576.75f, "1048576.8"},
        {1048576.25f, "1048576.2"},
        {16777216.0f, "16777216.0"},
        {0.0f, "0.0"},
        {-0.0f, "-0.0"},
        {-2.5f, "-2.5"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {-std::numeric_limits<float>::max(), "-3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {std::numeric_limits<float>::min(), "1.1754944e-38"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f32_text(c.value), c.text) << c.text;
        // Every written form reads back as the same float.
        const auto back = parse_json(c.text);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(static_cast<float>(*back->get_if<double>()), c.value) << c.text;
    }
}

TEST(JsonWriter, IntegerForms) {
    JsonWriter w;
    w.begin_array();
    w.element();
    w.write_i64(std::numeric_limits<std::int64_t>::min());
    w.element();
    w.write_u64(std::numeric_limits<std::uint64_t>::max());
    w.element();
    w.write_i32(std::numeric_limits<std::int32_t>::min());
    w.element();
    w.write_u32(std::numeric_limits<std::uint32_t>::max());
    w.element();
    w.write_u8(255);
    w.element();
    w.write_i64(0);
    w.end_array();
    EXPECT_EQ(w.text(),
              "[\n  -9223372036854775808,\n  18446744073709551615,\n  -2147483648,\n"
              "  4294967295,\n  255,\n  0\n]");
}

TEST(JsonWriter, StringForms) {
    struct Case {
        std::string value;
        const char* text;
    };
    const Case cases[] = {
        {"plain", R"("plain")"},
        {"a\tb", R"("a\tb")"},
        {"\x1f", R"("\u001f")"},
        {std::string("\0", 1), R"("\u0000")"},
        {"\b\f\n\r", R"("\b\f\n\r")"},
        {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
        {"caf\xc3\xa9 a/b \x7f", "\"caf\xc3\xa9 a/b \x7f\""},
        {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(string_text(c.value), c.text) << c.text;
    }
}

TEST(JsonWriter, PathForms) {
    JsonWriter w;
    w.write_path("C:\\media\\a.mp4");
    EXPECT_EQ(w.text(), R"("C:\\media\\a.mp4")");

    JsonWriter bad;
    bad.begin_object();
    bad.field_u64("id", 3);
    bad.field_path("path", "/media/\xff\xfe.mp4");
    bad.field_u32("width", 1920);
    bad.end_object();
    const auto r = std::move(bad).finish();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), (IoError{IoErrorKind::Other, "path contains invalid UTF-8 characters"}));
}

TEST(JsonWriter, MarkerLayoutGolden) {
    JsonWriter w;
    w.begin_object();
    w.field_u64("id", 4);
    w.key("tick");
    w.begin_object();
    w.field_i64("value", 90);
    w.key("rate");
    w.begin_object();
    w.field_i32("num", 30);
    w.field_i32("den", 1);
    w.end_object();
    w.end_object();
    w.field_string("name", "");
    w.field_string("color", "teal");
    w.end_object();
    const auto doc = std::move(w).finish();
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(*doc,
              "{\n"
              "  \"id\": 4,\n"
              "  \"tick\": {\n"
              "    \"value\": 90,\n"
              "    \"rate\": {\n"
              "      \"num\": 30,\n"
              "      \"den\": 1\n"
              "    }\n"
              "  },\n"
              "  \"name\": \"\",\n"
              "  \"color\": \"teal\"\n"
              "}\n");
}

TEST(JsonWriter, EmptyContainersColoursAndVariants) {
    JsonWriter w;
    w.begin_object();
    w.key("clips");
    w.begin_array();
    w.end_array();
    w.key("canvas");
    w.begin_object();
    w.end_object();
    const std::uint8_t rgba[] = {255, 128, 0, 255};
    w.key("rgba");
    w.write_u8_list(rgba);
    w.key("e");
    w.begin_variant("bezier");
    w.begin_object();
    const float points[] = {0.25f, 0.1f, 0.25f, 1.0f};
    w.key("points");
    w.write_f32_list(points);
    w.end_object();
    w.end_variant();
    w.key("kind");
    w.write_unit_variant("Video");
    w.field_optional_string("label", std::nullopt);
    w.end_object();
    EXPECT_EQ(w.text(),
              "{\n"
              "  \"clips\": [],\n"
              "  \"canvas\": {},\n"
              "  \"rgba\": [\n"
              "    255,\n"
              "    128,\n"
              "    0,\n"
              "    255\n"
              "  ],\n"
              "  \"e\": {\n"
              "    \"bezier\": {\n"
              "      \"points\": [\n"
              "        0.25,\n"
              "        0.1,\n"
              "        0.25,\n"
              "        1.0\n"
              "      ]\n"
              "    }\n"
              "  },\n"
              "  \"kind\": \"Video\",\n"
              "  \"label\": null\n"
              "}");
}

TEST(JsonWriter, NonFiniteFloatFailsNamingItsPlace) {
    struct Case {
        float value;
        const char* name;
    };
    const Case cases[] = {{std::nanf(""), "NaN"},
                          {std::numeric_limits<float>::infinity(), "inf"},
                          {-std::numeric_limits<float>::infinity(), "-inf"}};
    for (const Case& c : cases) {
        JsonWriter w;
        w.begin_object();
        w.key("timeline");
        w.begin_object();
        w.key("tracks");
        w.begin_array();
        w.element();
        w.begin_array();
        w.element();
        w.write_u64(7);
        w.element();
        w.begin_object();
        w.field_f32("opacity", c.value);
        w.field_f32("rotation", 1.0f);  // ignored after the failure
        w.end_object();
        w.end_array();
        w.end_array();
        w.end_object();
        w.end_object();
        const auto r = std::move(w).finish();
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().kind, IoErrorKind::InvalidData);
        EXPECT_EQ(r.error().message, std::string("cannot save the non-finite number ") + c.name +
                                         " at /timeline/tracks/0/1/opacity");
    }
    JsonWriter root;
    root.write_f32(std::nanf(""));
    EXPECT_EQ(root.error()->message, "cannot save the non-finite number NaN at the document root");
}

TEST(JsonWriter, TextThatIsNotUtf8FailsInsteadOfWritingAnUnreadableFile) {
    JsonWriter w;
    w.begin_object();
    w.field_string("name", "bad \xc3");
    w.end_object();
    const auto r = std::move(w).finish();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), (IoError{IoErrorKind::InvalidData, "text contains invalid UTF-8 characters at /name"}));
}

TEST(SortedPairs, IdsNumericallyNamesBytewise) {
    const std::map<std::uint64_t, std::uint64_t> clip_index{{7, 2}, {3, 1}};
    JsonWriter w;
    w.begin_object();
    w.key("clip_index");
    write_sorted_pairs(
        w, clip_index, [](JsonWriter& jw, std::uint64_t k) { jw.write_u64(k); },
        [](JsonWriter& jw, std::uint64_t v) { jw.write_u64(v); });
    w.end_object();
    EXPECT_EQ(w.text(),
              "{\n"
              "  \"clip_index\": [\n"
              "    [\n"
              "      3,\n"
              "      1\n"
              "    ],\n"
              "    [\n"
              "      7,\n"
              "      2\n"
              "    ]\n"
              "  ]\n"
              "}");

    const auto keys_written = [](const auto& map, auto write_key) {
        JsonWriter jw;
        write_sorted_pairs(jw, map, write_key, [](JsonWriter& x, int v) { x.write_i64(v); });
        auto parsed = parse_json(jw.text());
        std::string keys;
        for (const JsonValue& pair : *parsed->template get_if<JsonArray>()) {
            keys += to_compact_json((*pair.get_if<JsonArray>())[0]) + " ";
        }
        return keys;
    };
    const std::unordered_map<std::uint64_t, int> media{{12, 0}, {3, 0}, {1000, 0}};
    EXPECT_EQ(keys_written(media, [](JsonWriter& x, std::uint64_t k) { x.write_u64(k); }), "3 12 1000 ");
    const std::unordered_map<std::string, int> params{{"b", 0}, {"B", 0}, {"ab", 0}, {"a", 0}, {"\xc3\xa9", 0}};
    EXPECT_EQ(keys_written(params, [](JsonWriter& x, const std::string& k) { x.write_string(k); }),
              "\"B\" \"a\" \"ab\" \"b\" \"\xc3\xa9\" ");

    const std::unordered_map<std::uint64_t, int> empty;
    JsonWriter e;
    write_sorted_pairs(e, empty, [](JsonWriter& x, std::uint64_t k) { x.write_u64(k); },
                       [](JsonWriter& x, int v) { x.write_i64(v); });
    EXPECT_EQ(e.text(), "[]");
}

TEST(SortedPairs, EqualMapsGiveEqualBytesWhateverTheirFillOrder) {
    std::unordered_map<std::uint64_t, float> a;
    std::unordered_map<std::uint64_t, float> b;
    b.reserve(1024);
    for (std::uint64_t i = 0; i < 200; ++i) a[i * 7919 % 1009] = static_cast<float>(i) * 0.5f;
    for (std::uint64_t i = 200; i-- > 0;) b[i * 7919 % 1009] = static_cast<float>(i) * 0.5f;
    const auto write = [](const auto& m) {
        JsonWriter w;
        write_sorted_pairs(w, m, [](JsonWriter& x, std::uint64_t k) { x.write_u64(k); },
                           [](JsonWriter& x, float v) { x.write_f32(v); });
        return *std::move(w).finish();
    };
    EXPECT_EQ(write(a), write(b));
}

TEST(JsonWriter, ParsedDocumentRoundTripsThroughThePrettyLayout) {
    const char* text =
        "{\n"
        "  \"a\": [\n"
        "    1,\n"
        "    -2,\n"
        "    0.5,\n"
        "    true,\n"
        "    null\n"
        "  ],\n"
        "  \"b\": {},\n"
        "  \"c\": \"x\"\n"
        "}\n";
    const auto v = parse_json(text);
    ASSERT_TRUE(v.has_value());
    JsonWriter w;
    write_json_value(w, *v);
    EXPECT_EQ(*std::move(w).finish(), text);
}
