#include <gtest/gtest.h>

#include "library_helpers/style_param.hpp"

namespace lh = tarvine::desktop::library_helpers;
namespace models = tarvine::models;
using models::Rgba;
using models::Vec2;

namespace {

TEST(StyleParam, FirstEditCreatesTheBlockWithItsDefaults) {
    struct Case {
        const char* key;
        tarvine::desktop::StyleValue value;
        models::LayerStyles want;
    };
    const Case cases[] = {
        {"style_shadow_offset_y", 10.0F,
         {.shadow = models::LayerShadow{Rgba{0, 0, 0, 128}, Vec2{4, 10}, 8.0F}}},
        {"style_shadow_offset_x", -3.0F,
         {.shadow = models::LayerShadow{Rgba{0, 0, 0, 128}, Vec2{-3, 4}, 8.0F}}},
        {"style_glow_radius", 20.0F, {.glow = models::LayerGlow{Rgba{255, 255, 255, 255}, 20.0F, 1.0F}}},
        {"style_outline_color", Rgba{255, 0, 0, 255},
         {.outline = models::LayerOutline{Rgba{255, 0, 0, 255}, 4.0F}}},
        {"style_background_radius", 6.0F,
         {.background = models::LayerBackground{Rgba{0, 0, 0, 255}, 12.0F, 6.0F}}},
    };
    for (const auto& c : cases) {
        models::LayerStyles s;
        EXPECT_TRUE(lh::apply_style_param(s, c.key, c.value, 0)) << c.key;
        EXPECT_EQ(s, c.want) << c.key;
    }
}

TEST(StyleParam, OffsetComponentKeepsTheOtherSampledAtTheTickAndDropsKeyframes) {
    models::LayerStyles s;
    s.shadow = models::LayerShadow{Rgba{0, 0, 0, 128}, Vec2{4, 4}, 8.0F};
    s.shadow->offset = models::Param<Vec2>::keyframed(
        {models::Keyframe<Vec2>{.tick = 0, .value = Vec2{0, 0}}, models::Keyframe<Vec2>{.tick = 10, .value = Vec2{10, 20}}});
    ASSERT_TRUE(lh::apply_style_param(s, "style_shadow_offset_x", 7.0F, 5));
    ASSERT_TRUE(s.shadow->offset.is_constant());
    EXPECT_EQ(*s.shadow->offset.constant_value(), (Vec2{7, 10}));
}

TEST(StyleParam, RefusedEditsChangeNothing) {
    struct Case {
        const char* key;
        tarvine::desktop::StyleValue value;
    };
    const Case cases[] = {
        {"style_glow_size", 3.0F},                   // unknown key
        {"opacity", 0.5F},                           // not a style key
        {"style_glow_radius", Rgba{1, 2, 3, 4}},     // colour for a number
        {"style_shadow_offset", 3.0F},               // number for a pair
        {"style_shadow_offset_y", Vec2{1, 2}},       // pair for a component
        {"style_outline_color", 2.0F},               // number for a colour
        {"style_shadow_blur", -1.0F},                // the style's own rule
    };
    for (const auto& c : cases) {
        models::LayerStyles s;
        s.glow = models::LayerGlow{Rgba{255, 255, 255, 255}, 12.0F, 1.0F};
        const auto before = s;
        EXPECT_FALSE(lh::apply_style_param(s, c.key, c.value, 0)) << c.key;
        EXPECT_EQ(s, before) << c.key;
    }
}

}  // namespace
