#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tarvine/models/clip.hpp"
#include "tarvine/models/validators.hpp"

namespace tarvine::models {
namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Empty: accepted; otherwise the full display text.
void expect(const Check& r, const std::string& want) {
    if (want.empty()) {
        EXPECT_TRUE(r) << r.error().message();
    } else {
        ASSERT_FALSE(r) << want;
        EXPECT_EQ(r.error().message(), want);
    }
}

Param<float> keys(std::initializer_list<float> values) {
    std::vector<Keyframe<float>> k;
    std::int64_t t = 0;
    for (float v : values) {
        k.push_back({t++ * 10, v, {}, {}});
    }
    return Param<float>::keyframed(std::move(k));
}

TEST(WholeParamChecks, Messages) {
    const EffectParamDef& radius = effect_def("gaussian_blur")->params[0];
    const EffectParamDef& offset = *effect_def("color_overlay")->param("offset");
    struct Case {
        Check r;
        std::string want;
    };
    const Case cases[] = {
        {check_unit_param(0.0F, "x"), ""},
        {check_unit_param(1.0F, "x"), ""},
        {check_unit_param(1.0000001F, "mask feather"),
         "invalid parameter: mask feather = 1.0000001 out of range [0, 1]"},
        {check_unit_param(kNaN, "mask feather"), "invalid parameter: mask feather = NaN out of range [0, 1]"},
        {check_unit_param(keys({0.5F, 1.5F, 7}), "mask feather"),
         "invalid parameter: mask feather = 1.5 out of range [0, 1]"},
        {check_unit_param(Param<float>::keyframed({}), "x"), ""},
        {check_range_param(-0.25F, "brightness", -1, 1), ""},
        {check_range_param(keys({0, -1.5F}), "brightness", -1, 1),
         "invalid parameter: brightness = -1.5 out of range [-1, 1]"},
        {check_zero_to_four_param(4.0F, "layer glow intensity"), ""},
        {check_zero_to_four_param(4.0000005F, "layer glow intensity"),
         "invalid parameter: layer glow intensity = 4.0000005 out of range [0, 4]"},
        {check_non_negative_param(-0.0F, "layer shadow blur"), ""},
        {check_non_negative_param(-1e-45F, "layer shadow blur"),
         "invalid parameter: layer shadow blur = -0.000000000000000000000000000000000000000000001 must be finite and >= 0"},
        {check_non_negative_param(kInf, "layer shadow blur"),
         "invalid parameter: layer shadow blur = inf must be finite and >= 0"},
        {check_finite_vec2_param(Vec2{1, kNaN}, "layer shadow offset"),
         "invalid parameter: layer shadow offset = [1, NaN] must be finite"},
        {check_effect_scalar_param(64.0F, radius), ""},
        {check_effect_scalar_param(64.5F, radius), "invalid parameter: radius = 64.5 out of range [0, 64]"},
        {check_effect_vec2_param(Vec2{0.5F, -2}, offset),
         "invalid parameter: offset[1] = -2 out of range [-1, 1]"},
        {check_effect_vec2_param(Vec2{kNaN, -2}, offset),
         "invalid parameter: offset[0] = NaN out of range [-1, 1]"},
        {check_mask_center_param(Vec2{10, -10}), ""},
        {check_mask_center_param(Vec2{10.5F, 0}),
         "invalid parameter: mask center = [10.5, 0] must be finite and within ±10"},
        {check_mask_size_param(Vec2{0.5F, 0}), "invalid parameter: mask size = [0.5, 0] must be finite and > 0"},
        {check_mask_rotation_param(-3601.0F),
         "invalid parameter: mask rotation = -3601 must be finite and within ±3600"},
        {check_pan(-1), ""},
        {check_pan(1), ""},
        {check_pan(1.5F), "invalid parameter: pan must be between -1 and 1"},
        {check_volume(0), ""},
        {check_volume(10), ""},
        {check_volume(-0.1F), "invalid parameter: volume must be between 0 and 10"},
        {check_volume(10.5F), "invalid parameter: volume must be between 0 and 10"},
        {check_volume(kNaN), "invalid parameter: volume must be between 0 and 10"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        expect(cases[i].r, cases[i].want);
    }
}

TEST(ValidateMask, OrderAndKeyframeChecks) {
    Mask m;
    expect(validate_mask(m), "");
    m.roundness = 2.0F;
    m.center = Vec2{11, 0};
    expect(validate_mask(m), "invalid parameter: mask center = [11, 0] must be finite and within ±10");
    m.feather = Param<float>::keyframed({});
    expect(validate_mask(m), "invalid parameter: keyframed param with no keyframes");
    m = Mask{};
    m.roundness = 2.0F;
    expect(validate_mask(m), "invalid parameter: mask roundness = 2 out of range [0, 1]");
}

TEST(ValidateCrop, Rules) {
    struct Case {
        CropRect c;
        std::string want;
    };
    const Case cases[] = {
        {{0, 0, 1, 1}, ""},
        {{0.99F, 0, 0.01F, 1}, ""},
        {{0.995F, 0, 0.01F, 1}, "invalid parameter: crop: kept region must lie inside the frame"},
        {{0, 0, 0.009F, 1}, "invalid parameter: crop: kept region must be at least 0.01 per axis"},
        {{-0.1F, 0, 0.5F, 0.5F}, "invalid parameter: crop: kept region must lie inside the frame"},
        {{0, 0, 0.001F, kNaN}, "invalid parameter: crop: non-finite component"},
    };
    for (const auto& c : cases) {
        expect(validate_crop(c.c), c.want);
    }
}

TEST(ValidateMotionBlur, Rules) {
    expect(validate_motion_blur({true, 720, 32}), "");
    expect(validate_motion_blur({false, 0, 2}), "");
    expect(validate_motion_blur({false, 180, 1}), "invalid parameter: motion blur samples = 1 out of range [2, 32]");
    expect(validate_motion_blur({false, 180, 33}), "invalid parameter: motion blur samples = 33 out of range [2, 32]");
    expect(validate_motion_blur({false, -0.5F, 99}),
           "invalid parameter: motion blur shutter_deg = -0.5 out of range [0, 720]");
}

TEST(MaskParamEdits, ChecksBeforeWriting) {
    std::optional<Mask> none;
    std::optional<Mask> mask = Mask{};
    const std::optional<Mask> before = mask;
    struct Case {
        std::optional<Mask>* target;
        LookParam param;
        ParamValue value;
        std::string want;
    };
    const Case cases[] = {
        {&mask, LookParam::FilterIntensity, 0.5F,
         "invalid parameter: look parameter FilterIntensity is not a mask property"},
        {&mask, LookParam::MaskCenter, 0.5F, "invalid parameter: expected a vec2 value"},
        {&mask, LookParam::MaskFeather, Vec2{}, "invalid parameter: expected a scalar value"},
        {&none, LookParam::MaskRotation, 4000.0F,
         "invalid parameter: look parameter MaskRotation = 4000 is out of range"},
        {&mask, LookParam::MaskRoundness, kNaN,
         "invalid parameter: look parameter MaskRoundness = NaN is out of range"},
        {&mask, LookParam::MaskSize, Vec2{1, -1},
         "invalid parameter: mask size = [1, -1] must be finite and > 0"},
        {&none, LookParam::MaskFeather, 0.5F, "invalid parameter: clip has no mask"},
    };
    for (const auto& c : cases) {
        expect(Clip::set_mask_param(*c.target, c.param, c.value), c.want);
        expect(Clip::set_mask_param_keyframe(*c.target, c.param, 5, c.value, Easing::linear()),
               c.want);
    }
    EXPECT_EQ(mask, before);
    EXPECT_FALSE(none);

    expect(Clip::set_mask_param_keyframe(mask, LookParam::MaskCenter, 5, Vec2{1, 1},
                                         Easing::bezier(3, 0, 0, 1)),
           Easing::bezier(3, 0, 0, 1).validate().error().message());
    expect(Clip::set_mask_param(mask, LookParam::MaskCenter, Vec2{0.25F, 0.5F}), "");
    EXPECT_EQ(mask->center, Param<Vec2>(Vec2{0.25F, 0.5F}));
    expect(Clip::set_mask_param_keyframe(mask, LookParam::MaskRotation, 7, 90.0F, Easing::hold()),
           "");
    EXPECT_EQ(mask->rotation.value_at_tick(7), 90.0F);
    expect(Clip::remove_mask_param_keyframe(mask, LookParam::MaskRotation, 8),
           "invalid parameter: no MaskRotation keyframe at tick 8");
    expect(Clip::remove_mask_param_keyframe(mask, LookParam::MaskRotation, 7), "");
    EXPECT_EQ(mask->rotation, Param<float>(90.0F));
    expect(Clip::remove_mask_param_keyframe(none, LookParam::MaskSize, -3),
           "invalid parameter: clip has no mask");
    expect(Clip::remove_mask_param_keyframe(mask, LookParam::MaskFeather, -3),
           "invalid parameter: no MaskFeather keyframe at tick -3");
}

}  // namespace
}  // namespace tarvine::models
