#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tarvine/models/layer_styles.hpp"

namespace tarvine::models {
namespace {

void expect(const std::expected<void, ModelError>& r, const std::string& want) {
    if (want.empty()) {
        EXPECT_TRUE(r) << r.error().message();
    } else {
        ASSERT_FALSE(r) << want;
        EXPECT_EQ(r.error().message(), want);
    }
}

LayerStyles all_styles() {
    LayerStyles s;
    s.shadow = LayerShadow{Rgba{0, 0, 0, 128}, Vec2{2, 2}, 4.0F};
    s.glow = LayerGlow{Rgba{255, 255, 255, 255}, 3.0F, 1.0F};
    s.outline = LayerOutline{Rgba{}, 1.0F};
    s.background = LayerBackground{Rgba{}, 2.0F, 8.0F};
    return s;
}

TEST(LayerStylesValidate, FirstFailureInStyleAndFieldOrder) {
    expect(LayerStyles{}.validate(), "");
    expect(all_styles().validate(), "");

    LayerStyles s = all_styles();
    s.glow->radius = Param<float>::keyframed({{0, 2.0F, {}, {}}, {5, -1.0F, {}, {}}});
    s.background->radius = -5.0F;
    expect(s.validate(), "invalid parameter: layer glow radius = -1 must be finite and >= 0");

    s = all_styles();
    s.glow->intensity = 4.0F;
    expect(s.validate(), "");
    s.glow->intensity = 4.0000005F;
    expect(s.validate(), "invalid parameter: layer glow intensity = 4.0000005 out of range [0, 4]");

    s = all_styles();
    s.outline->width = Param<float>::keyframed({});
    s.outline->rgba = Param<Rgba>::keyframed({});
    expect(s.validate(), "invalid parameter: keyframed param with no keyframes");

    s = all_styles();
    s.shadow->offset = Vec2{std::numeric_limits<float>::infinity(), 0};
    expect(s.validate(), "invalid parameter: layer shadow offset = [inf, 0] must be finite");
    s = all_styles();
    s.background->padding = -0.5F;
    expect(s.validate(), "invalid parameter: layer background padding = -0.5 must be finite and >= 0");
}

TEST(LayerStylesLookups, KindAndPresence) {
    LayerStyles s;
    EXPECT_EQ(s.scalar_param(StyleParam::ShadowColor).error().message(),
              "invalid parameter: style parameter ShadowColor is not a scalar");
    EXPECT_EQ(s.color_param(StyleParam::GlowRadius).error().message(),
              "invalid parameter: style parameter GlowRadius is not a color");
    EXPECT_EQ(s.vec2_param(StyleParam::ShadowBlur).error().message(),
              "invalid parameter: style parameter ShadowBlur is not a vec2");
    EXPECT_EQ(s.color_param(StyleParam::OutlineColor).error().message(),
              "invalid parameter: clip has no outline layer style");
    s = all_styles();
    EXPECT_EQ(*s.scalar_param(StyleParam::BackgroundPadding), &s.background->padding);
    EXPECT_EQ(*s.vec2_param(StyleParam::ShadowOffset), &s.shadow->offset);
}

TEST(LayerStylesEdits, SetConstantChecksKindThenValueThenStyle) {
    LayerStyles none;
    struct Case {
        StyleParam p;
        ParamValue v;
        std::string want;
    };
    const Case cases[] = {
        {StyleParam::GlowColor, 1.0F, "invalid parameter: expected a color value"},
        {StyleParam::GlowColor, Rgba{}, "invalid parameter: clip has no glow layer style"},
        {StyleParam::ShadowBlur, -1.0F, "invalid parameter: style parameter ShadowBlur = -1 is out of range"},
        {StyleParam::ShadowBlur, Vec2{}, "invalid parameter: expected a scalar value"},
        {StyleParam::GlowIntensity, 4.5F, "invalid parameter: style parameter GlowIntensity = 4.5 is out of range"},
        {StyleParam::ShadowOffset, Vec2{0, std::nanf("")},
         "invalid parameter: style parameter ShadowOffset = [0, NaN] must be finite"},
        {StyleParam::ShadowOffset, Rgba{}, "invalid parameter: expected a vec2 value"},
    };
    for (const auto& c : cases) {
        expect(none.set_param_constant(c.p, c.v), c.want);
        expect(none.set_param_keyframe(c.p, 3, c.v, Easing::linear()), c.want);
    }
    EXPECT_EQ(none, LayerStyles{});

    LayerStyles s = all_styles();
    expect(s.set_param_constant(StyleParam::ShadowBlur, -0.0F), "");
    expect(s.set_param_keyframe(StyleParam::OutlineWidth, 10, 2.0F, Easing::ease_in()), "");
    expect(s.set_param_keyframe(StyleParam::OutlineWidth, 20, 4.0F, Easing::ease_in()), "");
    EXPECT_EQ(s.outline->width.keyframes()->size(), 2U);
    expect(s.set_param_constant(StyleParam::OutlineWidth, 5.0F), "");
    EXPECT_EQ(s.outline->width, Param<float>(5.0F));
    expect(s.set_param_keyframe(StyleParam::GlowColor, 1, Rgba{1, 2, 3, 4},
                                Easing::bezier(0.5F, 0, 2, 1)),
           Easing::bezier(0.5F, 0, 2, 1).validate().error().message());
}

TEST(LayerStylesEdits, RemoveKeyframe) {
    LayerStyles s = all_styles();
    expect(s.remove_param_keyframe(StyleParam::BackgroundRadius, 1200),
           "invalid parameter: no BackgroundRadius keyframe at tick 1200");
    expect(s.set_param_keyframe(StyleParam::ShadowOffset, 4, Vec2{1, 1}, Easing::linear()), "");
    expect(s.remove_param_keyframe(StyleParam::ShadowOffset, 4), "");
    EXPECT_EQ(s.shadow->offset, Param<Vec2>(Vec2{1, 1}));
    LayerStyles none;
    expect(none.remove_param_keyframe(StyleParam::ShadowOffset, 4),
           "invalid parameter: clip has no shadow layer style");
}

}  // namespace
}  // namespace tarvine::models
