#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "persist_records_util.hpp"

using namespace records_test;

namespace {

constexpr std::string_view kParamError = "data did not match any form of a parameter (a value or {\"kf\": [keyframes]})";

template <class T>
std::string read_text(std::string_view text) {
    return error_text(read_param<T>(json(text)));
}

TEST(ParamReading, ConstantFormsOfEveryValueType) {
    EXPECT_EQ(*read_param<float>(json("0.5")), Param<float>(0.5F));
    EXPECT_EQ(*read_param<float>(json("16777217")), Param<float>(16777216.0F));
    EXPECT_EQ(*read_param<Vec2>(json("[10, 20]")), Param<Vec2>(Vec2{10, 20}));
    EXPECT_EQ(*read_param<Rgba>(json("[255, 0, 0, 255]")), Param<Rgba>(Rgba{255, 0, 0, 255}));
    EXPECT_EQ(*read_param<Scale2>(json("2")), Param<Scale2>(Scale2{2, 2}));
    EXPECT_EQ(*read_param<Scale2>(json("[2, 3]")), Param<Scale2>(Scale2{2, 3}));
    const Param<CropRect> crop(CropRect{0, 0, 1, 1});
    EXPECT_EQ(*read_param<CropRect>(json(R"({"x": 0, "y": 0, "w": 1, "h": 1, "z": "skipped"})")), crop);
    EXPECT_EQ(*read_param<CropRect>(json("[0, 0, 1, 1]")), crop);
}

TEST(ParamReading, EveryRefusalIsTheOneText) {
    const char* floats[] = {"[0.5]", "\"0.5\"", "null", "true", "{}", R"({"kf": 3})",
                            R"({"kf": [{"t": 10.0, "v": 1}]})", R"({"kf": [{"v": 1}]})",
                            R"({"kf": [[0]]})", R"({"kf": [[0, 1, "linear", null, 5]]})",
                            R"({"kf": [{"t": 0, "v": 1, "e": "bezier"}]})",
                            R"({"kf": [{"t": 0, "v": 1, "e": "Linear"}]})",
                            R"({"kf": [{"t": 0, "v": 1, "e": {"linear": 1}}]})",
                            R"({"kf": [{"t": 0, "v": 1, "e": {"bezier": []}}]})",
                            R"({"kf": [{"t": 0, "v": 1, "s": [[0, 0], [0, 0], [0, 0]]}]})",
                            R"({"kf": [{"t": 9223372036854775808, "v": 1}]})"};
    for (const char* text : floats) {
        EXPECT_EQ(read_text<float>(text), kParamError) << text;
    }
    EXPECT_EQ(read_text<Vec2>(R"({"x": 10, "y": 20})"), kParamError);
    EXPECT_EQ(read_text<Rgba>("[255, 0, 0]"), kParamError);
    EXPECT_EQ(read_text<Rgba>("[255, 0, 0, 255.0]"), kParamError);
    EXPECT_EQ(read_text<Rgba>("[256, 0, 0, 255]"), kParamError);
    EXPECT_EQ(read_text<Rgba>("[-1, 0, 0, 255]"), kParamError);
    EXPECT_EQ(read_text<Scale2>("[2]"), kParamError);
    EXPECT_EQ(read_text<CropRect>(R"({"x": 0, "y": 0, "w": 1})"), kParamError);
    EXPECT_EQ(read_text<CropRect>("[0, 0, 1, 1, 1]"), kParamError);
}

TEST(ParamReading, KeyframesWithEasingsAndTangents) {
    auto p = read_param<float>(json(R"({"kf": [{"t": 0, "v": 1.0}, {"t": 30, "v": 0.0, "e": "ease_out"}]})"));
    ASSERT_TRUE(p) << error_text(p);
    const auto& k = *p->keyframes();
    ASSERT_EQ(k.size(), 2U);
    EXPECT_EQ(k[0].easing, Easing::linear());
    EXPECT_EQ(k[1].easing, Easing::ease_out());
    EXPECT_EQ(k[1].tick, 30);

    auto a = read_param<float>(json(R"({"kf": [[0, 1.0], [30, 0.0, "hold"]]})"));
    ASSERT_TRUE(a);
    EXPECT_EQ((*a->keyframes())[1].easing, Easing::hold());

    auto skipped = read_param<float>(json(R"({"kf": [{"t": -5, "v": 1, "comment": "x"}]})"));
    ASSERT_TRUE(skipped);
    EXPECT_EQ((*skipped->keyframes())[0].tick, -5);

    const Easing bezier = Easing::bezier(0.25F, 0.1F, 0.25F, 1.0F);
    for (const char* e : {R"({"bezier": {"points": [0.25, 0.1, 0.25, 1.0], "x": 1}})",
                          R"({"bezier": [[0.25, 0.1, 0.25, 1.0]]})"}) {
        auto b = read_param<float>(json(std::string(R"({"kf": [{"t": 0, "v": 1, "e": )") + e + "}]}"));
        ASSERT_TRUE(b) << e;
        EXPECT_EQ((*b->keyframes())[0].easing, bezier);
    }
    auto lin = read_param<float>(json(R"({"kf": [{"t": 0, "v": 1, "e": {"linear": null}}]})"));
    ASSERT_TRUE(lin);
    EXPECT_EQ((*lin->keyframes())[0].easing, Easing::linear());

    struct Case {
        const char* s;
        std::optional<SpatialTangents> want;
    };
    const Case cases[] = {{"null", std::nullopt},
                          {"{}", SpatialTangents{}},
                          {R"({"o": [1, 2]})", SpatialTangents{{1, 2}, {0, 0}}},
                          {"[]", SpatialTangents{}},
                          {"[[1, 2], [3, 4]]", SpatialTangents{{1, 2}, {3, 4}}}};
    for (const Case& c : cases) {
        auto v = read_param<Vec2>(json(std::string(R"({"kf": [{"t": 0, "v": [0, 0], "s": )") + c.s + "}]}"));
        ASSERT_TRUE(v) << c.s;
        EXPECT_EQ((*v->keyframes())[0].tangents, c.want) << c.s;
    }
}

TEST(ParamReading, KeyframedFormWinsOverACropRecord) {
    auto p = read_param<CropRect>(
        json(R"({"kf": [{"t": 0, "v": [0, 0, 1, 1]}], "x": 0, "y": 0, "w": 1, "h": 1})"));
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->is_keyframed());
}

// The model can neither sample nor edit an empty or unordered keyframe
// list, so reading refuses both.
TEST(ParamReading, KeyframeListMustBeNonEmptyAndStrictlyAscending) {
    EXPECT_EQ(read_text<float>(R"({"kf": []})"), kParamError);
    EXPECT_EQ(read_text<float>(R"({"kf": [[30, 1], [0, 1], [30, 1]]})"), kParamError);
    EXPECT_EQ(read_text<float>(R"({"kf": [[0, 1], [0, 2]]})"), kParamError);
    EXPECT_EQ(read_text<float>(R"({"kf": [[-3, 1], [0, 2], [7, 3]]})"), "ok");
}

TEST(ParamWriting, ConstantAndKeyframedForms) {
    EXPECT_EQ(written(Param<float>(1.0F), write_param<float>), "1.0\n");
    EXPECT_EQ(written(Param<Scale2>(Scale2{2, 2}), write_param<Scale2>), "2.0\n");
    EXPECT_EQ(written(Param<Scale2>(Scale2{2, 3}), write_param<Scale2>), "[\n  2.0,\n  3.0\n]\n");
    EXPECT_EQ(written(Param<CropRect>(CropRect{0, 0, 1, 0.5F}), write_param<CropRect>),
              "{\n  \"x\": 0.0,\n  \"y\": 0.0,\n  \"w\": 1.0,\n  \"h\": 0.5\n}\n");
    auto vec = Param<Vec2>::keyframed({Keyframe<Vec2>{0, {1, 2}, Easing::linear(), std::nullopt},
                                       Keyframe<Vec2>{10, {3, 4}, Easing::hold(),
                                                      SpatialTangents{{0, 0}, {0.5F, 0}}}});
    EXPECT_EQ(written(vec, write_param<Vec2>),
              "{\n"
              "  \"kf\": [\n"
              "    {\n"
              "      \"t\": 0,\n"
              "      \"v\": [\n        1.0,\n        2.0\n      ]\n"
              "    },\n"
              "    {\n"
              "      \"t\": 10,\n"
              "      \"v\": [\n        3.0,\n        4.0\n      ],\n"
              "      \"e\": \"hold\",\n"
              "      \"s\": {\n        \"i\": [\n          0.5,\n          0.0\n        ]\n      }\n"
              "    }\n"
              "  ]\n"
              "}\n");
}

TEST(ParamWriting, EveryValueTypeRoundTrips) {
    const Easing bez = Easing::bezier(0.25F, 0.1F, 0.25F, 1.0F);
    auto f = Param<float>::keyframed({{-4, 0.1F, bez, std::nullopt}, {9, -2.5F, Easing::ease_in_out(), std::nullopt}});
    EXPECT_EQ(round_trip(f, write_param<float>, read_param<float>), f);
    auto v = Param<Vec2>::keyframed({{0, {1, 2}, Easing::ease_in(), SpatialTangents{{1, -1}, {0, 0}}}});
    EXPECT_EQ(round_trip(v, write_param<Vec2>, read_param<Vec2>), v);
    auto s = Param<Scale2>::keyframed({{0, {1, 1}, {}, std::nullopt}, {5, {1, 2}, {}, std::nullopt}});
    EXPECT_EQ(round_trip(s, write_param<Scale2>, read_param<Scale2>), s);
    auto c = Param<Rgba>::keyframed({{0, {1, 2, 3, 4}, {}, std::nullopt}});
    EXPECT_EQ(round_trip(c, write_param<Rgba>, read_param<Rgba>), c);
    auto r = Param<CropRect>::keyframed({{3, {0.1F, 0.2F, 0.3F, 0.4F}, {}, std::nullopt}});
    EXPECT_EQ(round_trip(r, write_param<CropRect>, read_param<CropRect>), r);
    const Param<float> tiny(std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(round_trip(tiny, write_param<float>, read_param<float>), tiny);
}

TEST(TimeReading, FormsAndErrors) {
    using tarvine::core::Rational;
    using tarvine::core::RationalTime;
    EXPECT_EQ(*read_rational(json(R"({"num": 30000, "den": 1001})")), (Rational{30000, 1001}));
    EXPECT_EQ(*read_rational(json("[60, 2]")), (Rational{60, 2}));
    EXPECT_EQ(*read_rational(json(R"({"num": -2147483648, "den": 1})")), (Rational{-2147483648, 1}));
    for (const char* t : {R"({"value": 90, "rate": {"num": 30, "den": 1}})", "[90, [30, 1]]",
                          R"({"value": 90, "rate": [30, 1]})"}) {
        EXPECT_EQ(*read_rational_time(json(t)), (RationalTime{90, Rational{30, 1}})) << t;
    }
    struct Case {
        const char* text;
        std::string want;
    };
    const Case rationals[] = {
        {R"({"num": 30.0, "den": 1})", "invalid type: floating point `30.0`, expected i32"},
        {R"({"num": 2147483648, "den": 1})", "invalid value: integer `2147483648`, expected i32"},
        {R"({"den": 1})", "missing field `num`"},
        {"{}", "missing field `num`"},
        {"[30]", "invalid length 1, expected an array of 2 rational fields"},
        {"[30, 1, 1]", "invalid length 3, expected fewer elements in array"},
        {"\"30/1\"", "invalid type: string \"30/1\", expected a rational object"},
    };
    for (const Case& c : rationals) {
        EXPECT_EQ(error_text(read_rational(json(c.text))), c.want) << c.text;
    }
    EXPECT_EQ(error_text(read_rational_time(json(R"({"value": 1})"))), "missing field `rate`");
    EXPECT_EQ(error_text(read_rational_time(json(R"({"value": 9223372036854775808, "rate": [1, 1]})"))),
              "invalid value: integer `9223372036854775808`, expected i64");
    EXPECT_EQ(error_text(read_time_range(json(R"({"duration": [1, [1, 1]]})"))), "missing field `start`");
    auto r = read_time_range(json(R"({"start": [0, [30, 1]], "duration": {"value": -5, "rate": [25, 1]}, "end": 5})"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->duration.value, -5);
}

// A rate of zero or below would divide by zero wherever ticks convert.
TEST(TimeReading, RatesMustBePositive) {
    EXPECT_EQ(error_text(read_rational_time(json(R"({"value": 1, "rate": {"num": 30, "den": 0}})"))),
              "invalid rate 30/0, expected a positive numerator and denominator");
    EXPECT_EQ(error_text(read_rate(json("[-30, 1]"))),
              "invalid rate -30/1, expected a positive numerator and denominator");
    EXPECT_EQ(error_text(read_rate(json("[0, 1]"))),
              "invalid rate 0/1, expected a positive numerator and denominator");
    // A plain ratio such as a clip's speed is taken as written.
    EXPECT_TRUE(read_rational(json("[0, 0]")));
}

TEST(TimeWriting, RoundTrip) {
    const tarvine::core::TimeRange range{{-3, {30000, 1001}}, {9223372036854775807, {1, 1}}};
    EXPECT_EQ(round_trip(range, write_time_range, read_time_range), range);
}

}  // namespace
