#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tarvine/models/param.hpp"

namespace tarvine::models {
namespace {

const Easing kEasings[] = {Easing::linear(),      Easing::ease_in(), Easing::ease_out(),
                           Easing::ease_in_out(), Easing::hold(),    Easing::bezier(0.2F, 0.6F, 0.4F, 1.3F)};

template <class T>
Param<T> two_keys(T a, T b, Easing e, std::int64_t t0 = 10, std::int64_t t1 = 30) {
    return Param<T>::keyframed({{t0, a, e, std::nullopt}, {t1, b, Easing::linear(), std::nullopt}});
}

std::string message(const ModelError& e) { return e.message(); }

// ---- sampling ---------------------------------------------------------------

TEST(ParamSampling, EveryValueTypeAndEasing) {
    for (const Easing& easing : kEasings) {
        SCOPED_TRACE(testing::Message() << easing);
        for (const double x : {12.5, 20.0, 27.0}) {
            const float e = easing.apply(static_cast<float>((x - 10.0) / 20.0));
            const auto f = two_keys(2.0F, 6.0F, easing);
            EXPECT_FLOAT_EQ(f.value_at(x), 2.0F + 4.0F * e);

            const auto s = two_keys(Scale2{1, 2}, Scale2{3, -2}, easing);
            EXPECT_EQ(s.value_at(x), (Scale2{1.0F + 2.0F * e, 2.0F + -4.0F * e}));

            const auto c = two_keys(CropRect{0, 0, 1, 1}, CropRect{0.5F, 0.25F, 0.5F, 0.5F}, easing);
            EXPECT_EQ(c.value_at(x),
                      (CropRect{0.5F * e, 0.25F * e, 1.0F + -0.5F * e, 1.0F + -0.5F * e}));

            const auto v = two_keys(Vec2{0, 10}, Vec2{8, -10}, easing);
            EXPECT_EQ(v.value_at(x), (Vec2{8.0F * e, 10.0F + -20.0F * e}));

            const auto rgba = two_keys(Rgba{0, 100, 255, 255}, Rgba{255, 0, 0, 255}, easing);
            EXPECT_EQ(rgba.value_at(x), Rgba::lerp({0, 100, 255, 255}, {255, 0, 0, 255}, e));
        }
    }
}

TEST(ParamSampling, OutsideAndOnKeyframes) {
    auto p = Param<float>::keyframed({{0, 1.0F, Easing::ease_in(), std::nullopt},
                                      {10, 5.0F, Easing::hold(), std::nullopt},
                                      {20, 9.0F, Easing::linear(), std::nullopt}});
    EXPECT_EQ(p.value_at(-100.0), 1.0F);
    EXPECT_EQ(p.value_at(1e30), 9.0F);
    EXPECT_EQ(p.value_at_tick(10), 5.0F);  // t = 0 of the segment that starts there
    // Hold keeps the left value for the whole segment and jumps at the right key.
    EXPECT_EQ(p.value_at(19.999), 5.0F);
    EXPECT_EQ(p.value_at(20.0), 9.0F);
    // A NaN time has no meaning but must not read outside the list.
    EXPECT_EQ(p.value_at(std::numeric_limits<double>::quiet_NaN()), 1.0F);

    const auto single = Param<float>::keyframed({{7, 3.0F, Easing::ease_in(), std::nullopt}});
    for (const double x : {-5.0, 7.0, 1000.0}) {
        EXPECT_EQ(single.value_at(x), 3.0F);
    }
}

TEST(ParamSampling, ExtremeTicksDoNotOverflowTheSpan) {
    const auto p = Param<float>::keyframed(
        {{std::numeric_limits<std::int64_t>::min(), 0.0F, Easing::linear(), std::nullopt},
         {std::numeric_limits<std::int64_t>::max(), 1.0F, Easing::linear(), std::nullopt}});
    EXPECT_NEAR(p.value_at(0.0), 0.5F, 1e-6F);
}

TEST(RgbaLerp, RoundsHalfAwayAndSaturates) {
    EXPECT_EQ(Rgba::lerp({0, 0, 0, 0}, {255, 255, 255, 255}, 0.5F), (Rgba{128, 128, 128, 128}));
    EXPECT_EQ(Rgba::lerp({10, 200, 0, 0}, {20, 100, 0, 255}, 2.0F), (Rgba{30, 0, 0, 255}));
    EXPECT_EQ(Rgba::lerp({10, 200, 0, 0}, {20, 100, 0, 255}, -1.0F), (Rgba{0, 255, 0, 0}));
    EXPECT_EQ(Rgba::lerp({10, 20, 30, 40}, {0, 0, 0, 0}, std::nanf("")), (Rgba{0, 0, 0, 0}));
}

double arc_length(const std::function<Vec2(float)>& b, float s0, float s1) {
    double len = 0;
    Vec2 prev = b(s0);
    for (int i = 1; i <= 4000; ++i) {
        const Vec2 cur = b(s0 + (s1 - s0) * static_cast<float>(i) / 4000.0F);
        len += std::hypot(cur.x - prev.x, cur.y - prev.y);
        prev = cur;
    }
    return len;
}

TEST(Vec2Curve, WalksTheBezierAtEvenSpeed) {
    Keyframe<Vec2> l{0, {0, 0}, Easing::linear(), SpatialTangents{{3, 0}, {0, 0}}};
    Keyframe<Vec2> r{10, {1, 1}, Easing::linear(), SpatialTangents{{0, 0}, {0, 3}}};
    auto bezier = [&](float s) {
        const float u = 1 - s;
        const Vec2 p1{3, 0};
        const Vec2 p2{1, 4};
        return Vec2{3 * u * u * s * p1.x + 3 * u * s * s * p2.x + s * s * s,
                    3 * u * u * s * p1.y + 3 * u * s * s * p2.y + s * s * s};
    };
    EXPECT_EQ(vec2_curve_lerp(l, r, 0.0F), (Vec2{0, 0}));
    const Vec2 end = vec2_curve_lerp(l, r, 1.0F);
    EXPECT_NEAR(end.x, 1.0F, 1e-5F);
    EXPECT_NEAR(end.y, 1.0F, 1e-5F);
    // Progress e lands at the fraction e of the path's length (to the chord
    // table's precision), not at parameter s = e.
    const double total = arc_length(bezier, 0, 1);
    for (const float e : {0.25F, 0.5F, 0.75F}) {
        const Vec2 p = vec2_curve_lerp(l, r, e);
        // find s of p by searching the curve
        float best_s = 0;
        float best_d = 1e9F;
        for (int i = 0; i <= 20000; ++i) {
            const float s = static_cast<float>(i) / 20000.0F;
            const Vec2 q = bezier(s);
            const float d = std::hypot(q.x - p.x, q.y - p.y);
            if (d < best_d) {
                best_d = d;
                best_s = s;
            }
        }
        EXPECT_LT(best_d, 1e-3F);
        EXPECT_NEAR(arc_length(bezier, 0, best_s) / total, e, 0.01) << e;
    }
    // Outside 0..1 the progress is clamped onto the path.
    EXPECT_EQ(vec2_curve_lerp(l, r, -0.5F), (Vec2{0, 0}));
    // With zero tangents the line is followed without clamping.
    l.tangents = SpatialTangents{};
    r.tangents.reset();
    EXPECT_EQ(vec2_curve_lerp(l, r, 1.5F), (Vec2{1.5F, 1.5F}));
}

TEST(Vec2Curve, DegenerateCurveUsesProgressDirectly) {
    // Both handles cancel out to a point: no length to walk.
    Keyframe<Vec2> l{0, {2, 2}, Easing::linear(), SpatialTangents{{1, 0}, {0, 0}}};
    Keyframe<Vec2> r{10, {2, 2}, Easing::linear(), SpatialTangents{{0, 0}, {-0.0F, 0}}};
    l.tangents->out_t = {0, 0};
    l.tangents->in_t = {1, 1};  // in_t of the left keyframe is ignored
    EXPECT_EQ(vec2_curve_lerp(l, r, 0.3F), (Vec2{2, 2}));
}

// ---- primitives -----------------------------------------------------------

TEST(ParamEdit, UpsertReplacesConstantAndKeepsTangents) {
    Param<Vec2> p(Vec2{5, 5});
    p.upsert_keyframe(10, {1, 1}, Easing::ease_in());
    ASSERT_TRUE(p.is_keyframed());
    EXPECT_EQ(*p.keyframes(), (std::vector<Keyframe<Vec2>>{{10, {1, 1}, Easing::ease_in(), {}}}));
    ASSERT_TRUE(p.set_tangents(10, SpatialTangents{{1, 0}, {0, 1}}));
    p.upsert_keyframe(10, {2, 2}, Easing::hold());
    p.upsert_keyframe(0, {0, 0}, Easing::linear());
    p.upsert_keyframe(20, {3, 3}, Easing::linear());
    const auto& k = *p.keyframes();
    ASSERT_EQ(k.size(), 3U);
    EXPECT_EQ(k[0].tick, 0);
    EXPECT_EQ(k[1], (Keyframe<Vec2>{10, {2, 2}, Easing::hold(), SpatialTangents{{1, 0}, {0, 1}}}));
    EXPECT_EQ(k[2].tick, 20);
}

TEST(ParamEdit, RemoveKeyframe) {
    Param<float> p(1.0F);
    EXPECT_FALSE(p.remove_keyframe(0));
    p.upsert_keyframe(4, 2.0F, Easing::linear());
    p.upsert_keyframe(8, 3.0F, Easing::linear());
    EXPECT_FALSE(p.remove_keyframe(5));
    EXPECT_TRUE(p.remove_keyframe(4));
    EXPECT_TRUE(p.remove_keyframe(8));
    EXPECT_EQ(p, Param<float>(3.0F));
    Param<float> empty = Param<float>::keyframed({});
    EXPECT_FALSE(empty.remove_keyframe(0));
}

TEST(ParamEdit, SetTangentsChecks) {
    Param<Vec2> p(Vec2{});
    EXPECT_EQ(message(p.set_tangents(3, std::nullopt).error()),
              "invalid parameter: no keyframe at 3 to set tangents");
    p.upsert_keyframe(3, {}, Easing::linear());
    EXPECT_TRUE(p.set_tangents(3, SpatialTangents{{4, -4}, {-4, 4}}));
    struct Case {
        SpatialTangents t;
        const char* text;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {{{4.0001F, 0}, {0, 0}}, "4.0001"},
        {{{0, -inf}, {0, 0}}, "-inf"},
        {{{0, 0}, {std::nanf(""), 9}}, "NaN"},
        {{{0, 0}, {1, 9}}, "9"},
    };
    for (const auto& c : cases) {
        const Param<Vec2> before = p;
        auto r = p.set_tangents(3, c.t);
        ASSERT_FALSE(r);
        EXPECT_EQ(message(r.error()), std::string("invalid parameter: spatial tangent component ") +
                                          c.text + " must be finite and within ±4.0");
        EXPECT_EQ(p, before);
    }
    EXPECT_TRUE(p.set_tangents(3, std::nullopt));
    EXPECT_FALSE((*p.keyframes())[0].tangents);
}

TEST(ParamEdit, MoveKeyframeKeepsEasingDropsTangents) {
    Param<float> p = Param<float>::keyframed({{5, 1.0F, Easing::ease_out(), SpatialTangents{}}});
    p.move_keyframe(5, 9, 2.0F);
    EXPECT_EQ(*p.keyframes(), (std::vector<Keyframe<float>>{{9, 2.0F, Easing::ease_out(), {}}}));
    Param<float> c(0.0F);
    c.move_keyframe(1, 2, 4.0F);  // nothing at 1: linear
    EXPECT_EQ(*c.keyframes(), (std::vector<Keyframe<float>>{{2, 4.0F, Easing::linear(), {}}}));
}

TEST(ParamEdit, ShiftTicksOverflowLeavesParamUnchanged) {
    auto p = Param<float>::keyframed({{0, 1.0F, {}, {}}, {10, 2.0F, {}, {}}});
    ASSERT_TRUE(p.shift_ticks(-5));
    EXPECT_EQ((*p.keyframes())[0].tick, -5);
    const auto before = p;
    auto r = p.shift_ticks(std::numeric_limits<std::int64_t>::max());
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().is<model_error::TimeOverflow>());
    EXPECT_EQ(p, before);
    Param<float> c(1.0F);
    EXPECT_TRUE(c.shift_ticks(std::numeric_limits<std::int64_t>::max()));
}

TEST(ParamEdit, CollectKeysShiftsCopies) {
    const std::vector<Keyframe<CropRect>> keys{{1, {}, Easing::hold(), {}}, {2, {}, {}, {}}};
    auto moved = collect_crop_keys(keys, 10);
    ASSERT_TRUE(moved);
    EXPECT_EQ((*moved)[0].tick, 11);
    EXPECT_EQ((*moved)[0].easing, Easing::hold());
    EXPECT_EQ((*moved)[1].tick, 12);
    EXPECT_TRUE(collect_param_keys<Rgba>(std::vector<Keyframe<Rgba>>{{-1, {}, {}, {}}},
                                         std::numeric_limits<std::int64_t>::min())
                    .error()
                    .is<model_error::TimeOverflow>());
}

TEST(ParamValidate, Messages) {
    struct Case {
        Param<Vec2> p;
        const char* want;  // empty: valid
    };
    const Case cases[] = {
        {Param<Vec2>(Vec2{}), ""},
        {Param<Vec2>::keyframed({}), "invalid parameter: keyframed param with no keyframes"},
        {Param<Vec2>::keyframed({{3, {}, {}, {}}, {3, {}, {}, {}}}),
         "invalid parameter: keyframes must be strictly sorted by tick"},
        {Param<Vec2>::keyframed({{3, {}, {}, SpatialTangents{{0, 0}, {5, 0}}}}),
         "invalid parameter: spatial tangent component 5 must be finite and within ±4.0"},
        {Param<Vec2>::keyframed({{3, {}, Easing::bezier(2, 0, 0.5F, 1), {}}}),
         nullptr},  // the easing's own message
    };
    for (const auto& c : cases) {
        const auto r = c.p.validate();
        if (c.want == nullptr) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error(), Easing::bezier(2, 0, 0.5F, 1).validate().error());
        } else if (*c.want == '\0') {
            EXPECT_TRUE(r);
        } else {
            ASSERT_FALSE(r);
            EXPECT_EQ(message(r.error()), c.want);
        }
    }
}

// ---- easing presets -----------------------------------------------------------

std::vector<std::int64_t> ticks_of(const Param<float>& p) {
    std::vector<std::int64_t> out;
    for (const auto& k : *p.keyframes()) {
        out.push_back(k.tick);
    }
    return out;
}

TEST(EasingPresetExpansion, BounceOutOnAnEightTickSegment) {
    auto p = two_keys(0.0F, 16.0F, Easing::hold(), 0, 8);
    (*p.keyframes())[1].easing = Easing::ease_in();
    ASSERT_TRUE(p.apply_easing_preset(0, EasingPreset::BounceOut));
    EXPECT_EQ(ticks_of(p), (std::vector<std::int64_t>{0, 1, 2, 4, 5, 6, 7, 8}));
    const auto& k = *p.keyframes();
    const float want[] = {0, 16, 12, 16, 15, 16, 15.75F, 16};
    const Easing easings[] = {Easing::ease_in(), Easing::ease_out(), Easing::ease_in(),
                              Easing::ease_out(), Easing::ease_in(), Easing::ease_out(),
                              Easing::ease_in(), Easing::linear()};
    for (std::size_t j = 0; j < k.size(); ++j) {
        EXPECT_EQ(k[j].value, want[j]) << j;
        EXPECT_EQ(k[j].easing, easings[j]) << j;
    }
}

TEST(EasingPresetExpansion, RowsOnALongSegment) {
    struct Case {
        EasingPreset preset;
        std::vector<std::int64_t> ticks;
        std::vector<float> values;
    };
    const Case cases[] = {
        {EasingPreset::ElasticOut, {100, 130, 155, 175, 190, 200}, {0, 12.5F, 8.75F, 10.625F, 9.6875F, 10}},
        {EasingPreset::BackOut, {100, 160, 200}, {0, 11.0F, 10}},
    };
    for (const auto& c : cases) {
        auto p = two_keys(0.0F, 10.0F, Easing::linear(), 100, 200);
        ASSERT_TRUE(p.apply_easing_preset(100, c.preset));
        EXPECT_EQ(ticks_of(p), c.ticks);
        for (std::size_t j = 0; j < c.values.size(); ++j) {
            EXPECT_FLOAT_EQ((*p.keyframes())[j].value, c.values[j]);
        }
    }
}

TEST(EasingPresetExpansion, ShortSegmentAndKeptTangents) {
    auto p = two_keys(Vec2{0, 0}, Vec2{1, 1}, Easing::ease_in(), 0, 7);
    const auto before = p;
    ASSERT_TRUE(p.apply_easing_preset(0, EasingPreset::ElasticOut));
    EXPECT_EQ(p, before);

    auto q = two_keys(Vec2{0, 0}, Vec2{1, 1}, Easing::ease_in(), 0, 100);
    ASSERT_TRUE(q.set_tangents(0, SpatialTangents{{1, 1}, {0, 0}}));
    ASSERT_TRUE(q.apply_easing_preset(0, EasingPreset::BackOut));
    const auto& k = *q.keyframes();
    ASSERT_EQ(k.size(), 3U);
    EXPECT_TRUE(k[0].tangents);
    EXPECT_EQ(k[0].easing, Easing::ease_out());
    EXPECT_FALSE(k[1].tangents);
}

TEST(EasingPresetExpansion, Refusals) {
    Param<Scale2> c(Scale2{1, 1});
    EXPECT_EQ(message(c.apply_easing_preset(0, EasingPreset::BackOut).error()),
              "invalid parameter: easing preset requires a keyframed parameter");
    auto p = two_keys(Scale2{1, 1}, Scale2{2, 2}, Easing::linear(), 0, 40);
    EXPECT_EQ(message(p.apply_easing_preset(5, EasingPreset::BackOut).error()),
              "invalid parameter: no keyframe at tick 5 for easing preset");
    EXPECT_EQ(message(p.apply_easing_preset(40, EasingPreset::BackOut).error()),
              "invalid parameter: easing preset requires a following keyframe on the segment");
}

TEST(EasingPresetExpansion, OvershootCheckedAgainstTheParametersRule) {
    // Opacity 0 -> 1 is fine at both ends, but elastic_out reaches 1.25.
    auto p = two_keys(0.0F, 1.0F, Easing::linear(), 0, 100);
    const auto before = p;
    const Param<float>::ValueRule unit = [](const float& v) -> std::expected<void, ModelError> {
        if (!(v >= 0.0F && v <= 1.0F)) {
            return std::unexpected(ModelError::invalid_transform("opacity must be in 0..=1"));
        }
        return {};
    };
    auto r = p.apply_easing_preset(0, EasingPreset::ElasticOut, unit);
    ASSERT_FALSE(r);
    EXPECT_EQ(message(r.error()), "invalid transform: opacity must be in 0..=1");
    EXPECT_EQ(p, before);

    // Values near the f32 limit overflow to infinity in the expansion.
    auto big = two_keys(-3e38F, 3e38F, Easing::linear(), 0, 100);
    const auto big_before = big;
    r = big.apply_easing_preset(0, EasingPreset::BackOut);
    ASSERT_FALSE(r);
    EXPECT_EQ(message(r.error()), "invalid parameter: easing preset would produce a non-finite value");
    EXPECT_EQ(big, big_before);
}

TEST(EasingPresetNames, ByNameAndIndex) {
    EXPECT_EQ(easing_preset_name(EasingPreset::ElasticOut), "elastic_out");
    EXPECT_EQ(easing_preset_from_name("back_out"), EasingPreset::BackOut);
    EXPECT_EQ(easing_preset_from_index(0), EasingPreset::BounceOut);
    EXPECT_FALSE(easing_preset_from_index(3));
    EXPECT_FALSE(easing_preset_from_name("Bounce_out"));
}

}  // namespace
}  // namespace tarvine::models
