#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "wire_inspector/param_keys.hpp"

namespace wi = tarvine::desktop::wire_inspector;
namespace models = tarvine::models;
namespace pt = models::param_target;
using models::LookParam;
using models::StyleParam;
using models::TextParam;
using K = wi::KeyValueKind;

namespace {

// Usable at compile time: the keyframe graph's and the inspector's fixed
// keys can be checked when the program is built.
static_assert(wi::parse_param_key("look_adjust_contrast", 0.5F, 0.0F)->target ==
              models::ParamTarget{pt::Look{LookParam::AdjustContrast}});
static_assert(!wi::parse_param_key("speed", 0.0F, 0.0F));

struct Row {
    const char* key;
    models::ParamTarget target;
    K kind;
};

// Typed from the key table of the inspector's parameter keys, not from the
// code: a key that the table loses, renames or re-targets fails here.
const Row kExpected[] = {
    {"position", pt::Position{}, K::Vec2},
    {"anchor", pt::AnchorPoint{}, K::Vec2},
    {"scale", pt::Scale{}, K::Scale},
    {"rotation", pt::Rotation{}, K::Scalar},
    {"opacity", pt::Opacity{}, K::Scalar},
    {"crop", pt::Crop{}, K::Rect},
    {"volume", pt::Volume{}, K::Scalar},
    {"pan", pt::Pan{}, K::Scalar},
    {"text_size", pt::Text{TextParam::Size}, K::Scalar},
    {"text_fill", pt::Text{TextParam::Fill}, K::Color},
    {"text_letter_spacing", pt::Text{TextParam::LetterSpacing}, K::Scalar},
    {"text_line_spacing", pt::Text{TextParam::LineSpacing}, K::Scalar},
    {"text_stroke_width", pt::Text{TextParam::StrokeWidth}, K::Scalar},
    {"text_stroke_color", pt::Text{TextParam::StrokeColor}, K::Color},
    {"text_shadow_blur", pt::Text{TextParam::ShadowBlur}, K::Scalar},
    {"text_shadow_distance", pt::Text{TextParam::ShadowDistance}, K::Scalar},
    {"text_shadow_color", pt::Text{TextParam::ShadowColor}, K::Color},
    {"text_background_color", pt::Text{TextParam::BackgroundColor}, K::Color},
    {"text_background_radius", pt::Text{TextParam::BackgroundRadius}, K::Scalar},
    {"look_filter_intensity", pt::Look{LookParam::FilterIntensity}, K::Scalar},
    {"look_lut_intensity", pt::Look{LookParam::LutIntensity}, K::Scalar},
    {"look_adjust_brightness", pt::Look{LookParam::AdjustBrightness}, K::Scalar},
    {"look_adjust_contrast", pt::Look{LookParam::AdjustContrast}, K::Scalar},
    {"look_adjust_saturation", pt::Look{LookParam::AdjustSaturation}, K::Scalar},
    {"look_adjust_exposure", pt::Look{LookParam::AdjustExposure}, K::Scalar},
    {"look_adjust_temperature", pt::Look{LookParam::AdjustTemperature}, K::Scalar},
    {"look_adjust_tint", pt::Look{LookParam::AdjustTint}, K::Scalar},
    {"look_adjust_hue", pt::Look{LookParam::AdjustHue}, K::Scalar},
    {"look_adjust_highlights", pt::Look{LookParam::AdjustHighlights}, K::Scalar},
    {"look_adjust_shadows", pt::Look{LookParam::AdjustShadows}, K::Scalar},
    {"look_adjust_sharpness", pt::Look{LookParam::AdjustSharpness}, K::Scalar},
    {"look_adjust_vignette", pt::Look{LookParam::AdjustVignette}, K::Scalar},
    {"look_mask_feather", pt::Look{LookParam::MaskFeather}, K::Scalar},
    {"look_mask_center", pt::Look{LookParam::MaskCenter}, K::Vec2},
    {"look_mask_size", pt::Look{LookParam::MaskSize}, K::Vec2},
    {"look_mask_rotation", pt::Look{LookParam::MaskRotation}, K::Scalar},
    {"look_mask_roundness", pt::Look{LookParam::MaskRoundness}, K::Scalar},
    {"look_chroma_strength", pt::Look{LookParam::ChromaStrength}, K::Scalar},
    {"look_chroma_shadow", pt::Look{LookParam::ChromaShadow}, K::Scalar},
    {"style_shadow_color", pt::Style{StyleParam::ShadowColor}, K::Color},
    {"style_shadow_offset", pt::Style{StyleParam::ShadowOffset}, K::Vec2},
    {"style_shadow_blur", pt::Style{StyleParam::ShadowBlur}, K::Scalar},
    {"style_glow_color", pt::Style{StyleParam::GlowColor}, K::Color},
    {"style_glow_radius", pt::Style{StyleParam::GlowRadius}, K::Scalar},
    {"style_glow_intensity", pt::Style{StyleParam::GlowIntensity}, K::Scalar},
    {"style_outline_color", pt::Style{StyleParam::OutlineColor}, K::Color},
    {"style_outline_width", pt::Style{StyleParam::OutlineWidth}, K::Scalar},
    {"style_background_color", pt::Style{StyleParam::BackgroundColor}, K::Color},
    {"style_background_padding", pt::Style{StyleParam::BackgroundPadding}, K::Scalar},
    {"style_background_radius", pt::Style{StyleParam::BackgroundRadius}, K::Scalar},
};

models::ParamValueKind value_kind(K k, float x, float y) {
    switch (k) {
        case K::Scalar: return models::ParamValueKind::Scalar;
        case K::Vec2: return models::ParamValueKind::Vec2;
        case K::Color: return models::ParamValueKind::Color;
        case K::Rect: return models::ParamValueKind::Rect;
        case K::Scale: return x == y ? models::ParamValueKind::Scalar : models::ParamValueKind::Vec2;
    }
    return models::ParamValueKind::Scalar;
}

TEST(ParamKeys, EveryKeyGivesItsTargetAndValueKind) {
    ASSERT_EQ(std::size(kExpected), wi::kParamKeys.size());
    for (const Row& r : kExpected) {
        for (const auto& [x, y] : {std::pair{1.0F, 2.0F}, std::pair{3.0F, 3.0F}}) {
            const auto p = wi::parse_param_key(r.key, x, y);
            ASSERT_TRUE(p) << r.key;
            EXPECT_EQ(p->target, r.target) << r.key;
            EXPECT_EQ(models::kind_of(p->value), value_kind(r.kind, x, y)) << r.key;
        }
    }
    // And the other way: the table holds nothing this list does not.
    for (const wi::ParamKey& k : wi::kParamKeys) {
        const auto found = std::find_if(std::begin(kExpected), std::end(kExpected),
                                        [&](const Row& r) { return k.key == r.key; });
        EXPECT_NE(found, std::end(kExpected)) << k.key;
    }
}

TEST(ParamKeys, NearMissesAreNotRecognised) {
    // Letter case, blanks at either end, component keys, prefixes, keys of a
    // length no table key has, and parameters that have no key.
    for (const char* key : {"Position", "POSITION", "Text_Fill", " scale", "scale ", "opacity\n",
                            "look_mask_center_x", "style_shadow_offset_y", "look_adjust_hu", "text_", "speed",
                            "", "pa", "look_adjust_temperature_", "style_background_padding_x", "effect",
                            "shape_width"}) {
        EXPECT_FALSE(wi::parse_param_key(key, 1.0F, 1.0F)) << '"' << key << '"';
    }
    // A key with an embedded NUL is not its prefix.
    EXPECT_FALSE(wi::parse_param_key(std::string_view("pan\0", 4), 0.0F, 0.0F));
}

TEST(ParamKeys, ValuesFollowTheKeysKind) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* key;
        float x;
        float y;
        models::ParamValue want;
    };
    const Case cases[] = {
        {"scale", 1.5F, 1.5F, 1.5F},
        {"scale", 1.5F, 2.0F, models::Vec2{1.5F, 2.0F}},
        {"crop", 0.1F, 0.2F, models::CropRect{0.1F, 0.2F, 1.0F, 1.0F}},
        {"position", 0.25F, -0.5F, models::Vec2{0.25F, -0.5F}},
        {"opacity", 0.75F, 99.0F, 0.75F},
        {"look_mask_size", 0.3F, 0.4F, models::Vec2{0.3F, 0.4F}},
    };
    for (const Case& c : cases) {
        const auto p = wi::parse_param_key(c.key, c.x, c.y);
        ASSERT_TRUE(p) << c.key;
        EXPECT_EQ(p->value, c.want) << c.key << " " << c.x << " " << c.y;
    }
    // NaN is unequal to itself, so the scale keeps both components.
    const auto scale = wi::parse_param_key("scale", nan, nan);
    ASSERT_TRUE(scale);
    EXPECT_TRUE(std::holds_alternative<models::Vec2>(scale->value));
}

TEST(ParamKeys, ColoursRoundSaturateAndSplitIntoBytes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x;
        float y;
        models::Rgba want;
    };
    const Case cases[] = {
        {65280.0F, 255.0F, {255, 0, 0, 255}},
        {258.6F, 0.0F, {1, 3, 0, 0}},    // 258.6 rounds to 259
        {258.5F, 0.0F, {1, 3, 0, 0}},    // halves away from zero
        {258.49F, 0.0F, {1, 2, 0, 0}},
        {-3.0F, 0.0F, {0, 0, 0, 0}},
        {-0.5F, 0.0F, {0, 0, 0, 0}},
        {70000.0F, 0.0F, {255, 255, 0, 0}},
        {65534.6F, 0.0F, {255, 255, 0, 0}},
        {nan, 0.0F, {0, 0, 0, 0}},
        {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), {255, 255, 0, 0}},
        {0.0F, 4660.0F, {0, 0, 0x12, 0x34}},  // blue the high byte of y, alpha the low one
    };
    for (const char* key : {"text_fill", "style_glow_color", "text_background_color"}) {
        for (const Case& c : cases) {
            const auto p = wi::parse_param_key(key, c.x, c.y);
            ASSERT_TRUE(p);
            EXPECT_EQ(p->value, models::ParamValue{c.want}) << key << " x=" << c.x << " y=" << c.y;
        }
    }
}

}  // namespace
