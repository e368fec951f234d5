#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "tarvine/models/ids.hpp"
#include "tarvine/models/persist/json_parser.hpp"
#include "tarvine/models/persist/read_rules.hpp"

using namespace tarvine::models;
using namespace tarvine::models::persist;

namespace {

JsonValue json(std::string_view text) {
    auto r = parse_json(text);
    EXPECT_TRUE(r.has_value()) << text;
    return r ? *r : JsonValue{};
}

template <class T>
std::string error_text(const ReadResult<T>& r) {
    return r ? std::string("ok") : r.error().message;
}

// A keyframe-like record: two required fields, one with a default, one
// optional that the array form still needs.
struct Sample {
    std::int64_t t = 0;
    float v = 0;
    std::string e = "linear";
    std::optional<float> s;
};

constexpr std::array<FieldRule, 4> kSampleFields{{
    {"t", false, false},
    {"v", false, false},
    {"e", true, true},
    {"s", true, false},
}};
constexpr RecordShape kSampleShape{"Keyframe", kSampleFields};

ReadResult<Sample> read_sample(const JsonValue& value) {
    Sample out;
    auto r = read_record(value, kSampleShape, [&](std::size_t field, const JsonValue& v) -> ReadResult<void> {
        switch (field) {
            case 0: {
                auto t = read_i64(v);
                if (!t) return std::unexpected(t.error());
                out.t = *t;
                return {};
            }
            case 1: {
                auto f = read_f32(v);
                if (!f) return std::unexpected(f.error());
                out.v = *f;
                return {};
            }
            case 2: {
                auto e = read_string(v);
                if (!e) return std::unexpected(e.error());
                out.e = *e;
                return {};
            }
            default: {
                auto s = read_optional(v, read_f32);
                if (!s) return std::unexpected(s.error());
                out.s = *s;
                return {};
            }
        }
    });
    if (!r) return std::unexpected(r.error());
    return out;
}

}  // namespace

TEST(ReadRules, FoundTextsAndFieldValueErrors) {
    struct Case {
        const char* json;
        std::string (*read)(const JsonValue&);
        const char* message;
    };
    const auto b = [](const JsonValue& v) { return error_text(read_bool(v)); };
    const auto s = [](const JsonValue& v) { return error_text(read_string(v)); };
    const auto p = [](const JsonValue& v) { return error_text(read_path(v)); };
    const auto u8 = [](const JsonValue& v) { return error_text(read_u8(v)); };
    const auto u32 = [](const JsonValue& v) { return error_text(read_u32(v)); };
    const auto u64 = [](const JsonValue& v) { return error_text(read_u64(v)); };
    const auto i32 = [](const JsonValue& v) { return error_text(read_i32(v)); };
    const auto i64 = [](const JsonValue& v) { return error_text(read_i64(v)); };
    const auto f32 = [](const JsonValue& v) { return error_text(read_f32(v)); };
    const Case cases[] = {
        {"1", b, "invalid type: integer `1`, expected a boolean"},
        {"null", b, "invalid type: null, expected a boolean"},
        {"true", s, "invalid type: boolean `true`, expected a string"},
        {"[]", s, "invalid type: sequence, expected a string"},
        {"{}", p, "invalid type: map, expected path string"},
        {"300", u8, "invalid value: integer `300`, expected u8"},
        {"255", u8, "ok"},
        {"-1", u64, "invalid value: integer `-1`, expected u64"},
        {"3.0", u64, "invalid type: floating point `3.0`, expected u64"},
        {"1e2", u32, "invalid type: floating point `100.0`, expected u32"},
        {"1e39", u32, "invalid type: floating point `1e39`, expected u32"},
        {"-1.5", u32, "invalid type: floating point `-1.5`, expected u32"},
        {"4294967296", u32, "invalid value: integer `4294967296`, expected u32"},
        {"4294967295", u32, "ok"},
        {"\"3\"", u32, "invalid type: string \"3\", expected u32"},
        {"\"a\\\"b\\\\c\\n\\u0001\"", u32, "invalid type: string \"a\\\"b\\\\c\\n\\u{1}\", expected u32"},
        {"-2147483649", i32, "invalid value: integer `-2147483649`, expected i32"},
        {"2147483648", i32, "invalid value: integer `2147483648`, expected i32"},
        {"-2147483648", i32, "ok"},
        {"9223372036854775808", i64, "invalid value: integer `9223372036854775808`, expected i64"},
        {"-9223372036854775808", i64, "ok"},
        {"-0", u64, "ok"},
        {"\"1\"", f32, "invalid type: string \"1\", expected f32"},
        {"null", f32, "invalid type: null, expected f32"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.read(json(c.json)), c.message) << c.json;
    }
}

TEST(ReadRules, FloatsRoundToTheNearestF32AndRefuseWhatOverflows) {
    EXPECT_EQ(*read_f32(json("16777217")), 16777216.0f);
    EXPECT_EQ(*read_f32(json("-16777217")), -16777216.0f);
    EXPECT_EQ(*read_f32(json("0.1")), 0.1f);
    // Just above the largest f32, but nearer to it than to 2^128, still reads
    // as the largest; the exact halfway point rounds to even, which is
    // infinity, and an infinity could never be saved again.
    EXPECT_EQ(*read_f32(json("3.4028235e38")), std::numeric_limits<float>::max());
    EXPECT_EQ(*read_f32(json("3.4028235677973362e38")), std::numeric_limits<float>::max());
    const std::pair<const char*, const char*> overflows[] = {
        {"1e39", "1e39"},
        {"-1e39", "-1e39"},
        {"3.4028235677973366e38", "3.4028235677973366e38"},
        {"1e308", "1e308"},
    };
    for (const auto& [text, found] : overflows) {
        EXPECT_EQ(error_text(read_f32(json(text))),
                  "invalid value: floating point `" + std::string(found) + "`, expected a finite 32-bit float");
    }
    EXPECT_EQ(*read_f32(json("18446744073709551615")), 18446744073709551616.0f);
    EXPECT_TRUE(std::signbit(*read_f32(json("-0.0"))));
}

TEST(ReadRules, ListsArraysAndPairs) {
    const auto u8x3 = [](std::string_view t) { return error_text(read_fixed_array<3>(json(t), read_u8)); };
    EXPECT_EQ(u8x3("[0, 255, 300]"), "invalid value: integer `300`, expected u8");
    EXPECT_EQ(u8x3("[1, 2]"), "invalid length 2, expected an array of length 3");
    EXPECT_EQ(u8x3("[1, 2, 3, 4]"), "invalid length 4, expected fewer elements in array");
    EXPECT_EQ(u8x3("7"), "invalid type: integer `7`, expected an array of length 3");
    EXPECT_EQ((*read_fixed_array<4>(json("[1, 2, 3, 4]"), read_u8)), (std::array<std::uint8_t, 4>{1, 2, 3, 4}));

    const auto pair = [](std::string_view t) { return error_text(read_pair(json(t), read_u64, read_string)); };
    EXPECT_EQ(pair("[]"), "invalid length 0, expected a tuple of size 2");
    EXPECT_EQ(pair("[1]"), "invalid length 1, expected a tuple of size 2");
    EXPECT_EQ(pair("[1, \"a\", 2]"), "invalid length 3, expected fewer elements in array");
    EXPECT_EQ(pair("{}"), "invalid type: map, expected a tuple of size 2");
    EXPECT_EQ(pair("[\"a\", 1]"), "invalid type: string \"a\", expected u64");
    EXPECT_EQ(*read_pair(json("[3, \"x\"]"), read_u64, read_string), std::pair(std::uint64_t{3}, std::string("x")));

    EXPECT_EQ(error_text(read_list(json("null"), read_string)), "invalid type: null, expected a sequence");
    EXPECT_EQ(error_text(read_list(json("[\"a\", 1]"), read_string)), "invalid type: integer `1`, expected a string");
    EXPECT_EQ(*read_list(json("[\"b\", \"a\"]"), read_string), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(*read_optional(json("null"), read_string), std::nullopt);
    EXPECT_EQ(*read_optional(json("\"x\""), read_string), std::optional<std::string>("x"));
}

TEST(ReadRules, RecordMapForm) {
    const auto r = read_sample(json(R"({"t": 5, "v": 2, "x": [1, {"bad": null}], "T": "skip me"})"));
    ASSERT_TRUE(r.has_value()) << r.error().message;
    EXPECT_EQ(r->t, 5);
    EXPECT_EQ(r->v, 2.0f);
    EXPECT_EQ(r->e, "linear");
    EXPECT_EQ(r->s, std::nullopt);

    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        // Keys are taken in byte order, whatever their order in the text.
        {R"({"v": "bad", "t": "also bad"})", "invalid type: string \"also bad\", expected i64"},
        {R"({"v": 1})", "missing field `t`"},
        {R"({"e": 1})", "invalid type: integer `1`, expected a string"},
        {R"({"t": null, "v": 1})", "invalid type: null, expected i64"},
        {R"({"t": 1, "v": 1, "s": "x"})", "invalid type: string \"x\", expected f32"},
        {R"("x")", "invalid type: string \"x\", expected a keyframe object"},
        {"null", "invalid type: null, expected a keyframe object"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_text(read_sample(json(c.json))), c.message) << c.json;
    }
}

TEST(ReadRules, MissingFieldsAreReportedInDeclaredOrder) {
    static constexpr std::array<FieldRule, 2> kFields{{{"width"}, {"height"}}};
    static constexpr RecordShape kShape{"Size", kFields};
    const auto r = read_record(json("{}"), kShape, [](std::size_t, const JsonValue&) -> ReadResult<void> { return {}; });
    EXPECT_EQ(r.error().message, "missing field `width`");
}

TEST(ReadRules, AnAliasMetBesideItsKeyIsADuplicateNamedByTheKey) {
    static constexpr std::array<FieldRule, 2> kFields{{{"schema"}, {"id"}}};
    static constexpr RecordShape kShape{"Project", kFields};
    const auto ident = [](std::string_view key) -> std::size_t {
        if (key == "schema" || key == "schema_version") return 0;
        if (key == "id") return 1;
        return kSkipField;
    };
    const auto ignore = [](std::size_t, const JsonValue&) -> ReadResult<void> { return {}; };
    EXPECT_EQ(read_record(json(R"({"schema_version": 2, "schema": 2, "id": 1})"), kShape, ident, ignore)
                  .error()
                  .message,
              "duplicate field `schema`");
    EXPECT_TRUE(read_record(json(R"({"schema_version": 2, "id": 1})"), kShape, ident, ignore).has_value());
}

TEST(ReadRules, RecordArrayForm) {
    const auto r = read_sample(json(R"([7, 0.5, "hold", null])"));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->t, 7);
    EXPECT_EQ(r->e, "hold");

    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {"[]", "invalid length 0, expected an array of 4 keyframe fields"},
        {"[1]", "invalid length 1, expected an array of 4 keyframe fields"},
        // "e" has a default here, "s" does not: the position is that of "s".
        {"[1, 2]", "invalid length 3, expected an array of 4 keyframe fields"},
        {R"([1, 2, "linear", null, 5])", "invalid length 5, expected fewer elements in array"},
        {R"([1, "x", "linear", null, 5])", "invalid type: string \"x\", expected f32"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_text(read_sample(json(c.json))), c.message) << c.json;
    }

    static constexpr std::array<FieldRule, 1> kOne{{{"value"}}};
    static constexpr RecordShape kOneShape{"Wrapper", kOne};
    EXPECT_EQ(read_record(json("[]"), kOneShape, [](std::size_t, const JsonValue&) -> ReadResult<void> { return {}; })
                  .error()
                  .message,
              "invalid length 0, expected an array of 1 wrapper field");
}

TEST(ReadRules, ValuesOfSeveralFormsAndVariantNames) {
    const auto constant = [](const JsonValue& v) { return read_f32(v); };
    const auto keyframed = [](const JsonValue& v) -> ReadResult<float> {
        auto s = read_sample(v);
        if (!s) return std::unexpected(s.error());
        return s->v;
    };
    EXPECT_EQ(*read_untagged<float>(json("2.5"), "Param", keyframed, constant), 2.5f);
    EXPECT_EQ(*read_untagged<float>(json(R"({"t": 1, "v": 4})"), "Param", keyframed, constant), 4.0f);
    EXPECT_EQ(read_untagged<float>(json(R"({"t": 10.0, "v": 4})"), "a sample", keyframed, constant).error().message,
              "data did not match any form of a sample");

    const std::string_view one[] = {"Video"};
    const std::string_view two[] = {"Media", "Generated"};
    const std::string_view three[] = {"music", "sfx", "voiceover"};
    EXPECT_EQ(unknown_variant("x", one).message, "unknown variant `x`, expected `Video`");
    EXPECT_EQ(unknown_variant("x", two).message, "unknown variant `x`, expected `Media` or `Generated`");
    EXPECT_EQ(unknown_variant("Music", three).message,
              "unknown variant `Music`, expected one of `music`, `sfx`, `voiceover`");
    EXPECT_EQ(unknown_field("opacity", two).message, "unknown field `opacity`, expected `Media` or `Generated`");
    EXPECT_EQ(unknown_field("note", three).message,
              "unknown field `note`, expected one of `music`, `sfx`, `voiceover`");
}

TEST(ReadRules, IdsRaiseTheirCounters) {
    EXPECT_EQ(*read_id<ClipId>(json("41")), ClipId{41});
    EXPECT_GE(ClipId::next()->value, 42U);
    // A lower id never lowers the counter; other kinds are untouched.
    EXPECT_EQ(*read_id<ClipId>(json("3")), ClipId{3});
    EXPECT_GE(ClipId::next()->value, 43U);
    EXPECT_EQ(TrackId::peek_counter(), 1U);

    EXPECT_EQ(read_id<MediaId>(json("-1")).error().message, "invalid value: integer `-1`, expected u64");
    EXPECT_EQ(read_id<MediaId>(json("3.0")).error().message, "invalid type: floating point `3.0`, expected u64");

    // The counter is raised even when the record holding the id fails later.
    static constexpr std::array<FieldRule, 2> kFields{{{"id"}, {"name"}}};
    static constexpr RecordShape kShape{"Marker", kFields};
    const auto r = read_record(json(R"({"id": 90, "name": 1})"), kShape,
                               [](std::size_t f, const JsonValue& v) -> ReadResult<void> {
                                   if (f == 0) {
                                       auto id = read_id<MarkerId>(v);
                                       if (!id) return std::unexpected(id.error());
                                       return {};
                                   }
                                   auto s = read_string(v);
                                   if (!s) return std::unexpected(s.error());
                                   return {};
                               });
    EXPECT_FALSE(r.has_value());
    EXPECT_EQ(MarkerId::peek_counter(), 91U);
}

TEST(ReadRules, IdsAtOrNearTheMaximumAreRefusedWithoutRaisingTheCounter) {
    const std::string refused[] = {"18446744073709551615", "18446744073709551614",
                                   std::to_string(kMaxStoredId + 1)};
    for (const std::string& text : refused) {
        EXPECT_EQ(read_id<TrackId>(json(text)).error().message,
                  "invalid value: integer `" + text + "`, expected an id no larger than 18446744069414584319");
    }
    EXPECT_EQ(TrackId::peek_counter(), 1U);
    EXPECT_EQ(*read_id<TrackId>(json(std::to_string(kMaxStoredId))), TrackId{kMaxStoredId});
    EXPECT_EQ(TrackId::next()->value, kMaxStoredId + 1);
    EXPECT_EQ(to_model_error(read_id<TrackId>(json("18446744073709551615")).error()).message(),
              "invalid project file: invalid value: integer `18446744073709551615`, expected an id no "
              "larger than 18446744069414584319");
}
