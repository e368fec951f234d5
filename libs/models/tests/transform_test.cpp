#include <gtest/gtest.h>

#include <limits>

#include "tarvine/models/transform.hpp"

namespace tarvine::models {
namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

void expect(const std::expected<void, ModelError>& r, const std::string& want) {
    if (want.empty()) {
        EXPECT_TRUE(r) << r.error().message();
    } else {
        ASSERT_FALSE(r) << want;
        EXPECT_EQ(r.error().message(), want);
    }
}

TEST(ValidateTransform, Rules) {
    struct Case {
        ClipTransform t;
        std::string want;
    };
    const ClipTransform ok{};
    auto with = [&](auto f) {
        ClipTransform t = ok;
        f(t);
        return t;
    };
    const Case cases[] = {
        {ok, ""},
        {with([](auto& t) { t.rotation = 100000; }), ""},
        {with([](auto& t) { t.anchor_point.x = kNaN; }), "invalid transform: non-finite component"},
        {with([](auto& t) { t.scale = {1, 0}; }), "invalid transform: scale must be positive"},
        {with([](auto& t) { t.scale = {1, -0.0F}; }), "invalid transform: scale must be positive"},
        {with([](auto& t) { t.opacity = 1.0000001F; }), "invalid transform: opacity must be in 0..=1"},
        {with([](auto& t) { t.opacity = kInf; }), "invalid transform: non-finite component"},
        {with([](auto& t) { t.opacity = 2; t.scale = {0, 1}; }), "invalid transform: scale must be positive"},
    };
    for (const auto& c : cases) {
        expect(validate_transform(c.t), c.want);
    }
}

TEST(TransformParamEdits, KindsRulesAndAddresses) {
    AnimatedTransform t;
    const AnimatedTransform before = t;
    struct Case {
        ParamTarget target;
        ParamValue value;
        std::string want;
    };
    const Case cases[] = {
        {param_target::Crop{}, CropRect{}, "invalid parameter: parameter is not a clip transform property"},
        {param_target::Position{}, 1.0F, "invalid parameter: expected a vec2 value"},
        {param_target::Scale{}, Rgba{}, "invalid parameter: expected a scalar or vec2 scale value"},
        {param_target::Opacity{}, Vec2{}, "invalid parameter: expected a scalar value"},
        {param_target::AnchorPoint{}, Vec2{kNaN, 0}, "invalid transform: non-finite anchor"},
        {param_target::Position{}, Vec2{0, kInf}, "invalid transform: non-finite component"},
        {param_target::Scale{}, Vec2{1, 0}, "invalid transform: scale must be positive"},
        {param_target::Rotation{}, kNaN, "invalid transform: non-finite component"},
        {param_target::Opacity{}, 1.0000001F, "invalid transform: opacity must be in 0..=1"},
    };
    for (const auto& c : cases) {
        expect(t.set_param(c.target, c.value), c.want);
        expect(t.set_param_keyframe(c.target, 5, c.value, Easing::linear()), c.want);
    }
    EXPECT_EQ(t, before);

    expect(t.set_param(param_target::Scale{}, 2.0F), "");
    EXPECT_EQ(t.scale, Param<Scale2>(Scale2{2, 2}));
    expect(t.set_param(param_target::Rotation{}, 100000.0F), "");
    expect(t.set_param_keyframe(param_target::Opacity{}, 10, 0.5F, Easing::ease_in()), "");
    EXPECT_EQ(t.opacity.keyframes()->at(0), (Keyframe<float>{10, 0.5F, Easing::ease_in(), {}}));
    expect(t.remove_param_keyframe(param_target::Opacity{}, 11),
           "invalid parameter: no Opacity keyframe at tick 11");
    expect(t.remove_param_keyframe(param_target::AnchorPoint{}, 0),
           "invalid parameter: no AnchorPoint keyframe at tick 0");
    expect(t.remove_param_keyframe(param_target::Volume{}, 0),
           "invalid parameter: parameter is not a clip transform property");
    expect(t.remove_param_keyframe(param_target::Opacity{}, 10), "");
    EXPECT_EQ(t.opacity, Param<float>(0.5F));
}

TEST(TransformWholeEdits, ConstantsAndKeyframesAt) {
    AnimatedTransform t;
    t.position.upsert_keyframe(0, {0, 0}, Easing::ease_out());
    ASSERT_TRUE(t.position.set_tangents(0, SpatialTangents{{1, 0}, {0, 0}}));
    const ClipTransform v{{0.5F, 0.5F}, {0, 0}, {2, 3}, 45, 0.25F};
    t.set_keyframes_at(v, 0);
    t.set_keyframes_at(v, 30);
    const auto& pk = *t.position.keyframes();
    ASSERT_EQ(pk.size(), 2U);
    EXPECT_EQ(pk[0], (Keyframe<Vec2>{0, {0.5F, 0.5F}, Easing::linear(), SpatialTangents{{1, 0}, {0, 0}}}));
    EXPECT_EQ(t.opacity, Param<float>(0.25F));
    EXPECT_EQ(t.sample_tick(30), v);
    EXPECT_NE(t.sample_tick(15).position, v.position);  // the kept handle bends the path
    t.set_constant(ClipTransform{});
    EXPECT_EQ(t, AnimatedTransform{});
}

TEST(TransformWholeEdits, ShiftKeyframes) {
    AnimatedTransform t;
    t.position.upsert_keyframe(10, {}, {});
    t.opacity.upsert_keyframe(std::numeric_limits<std::int64_t>::max() - 1, 1.0F, {});
    auto r = t.shift_keyframes(5);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().is<model_error::TimeOverflow>());
    EXPECT_EQ(t.position.keyframes()->at(0).tick, 15);  // shifted before the failure
    EXPECT_EQ(t.opacity.keyframes()->at(0).tick, std::numeric_limits<std::int64_t>::max() - 1);
    ASSERT_TRUE(t.shift_keyframes(-5));
    EXPECT_EQ(t.position.keyframes()->at(0).tick, 10);
}

}  // namespace
}  // namespace tarvine::models
