#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tarvine/models/catalog.hpp"
#include "tarvine/models/effect_params.hpp"

namespace tarvine::models {
namespace {

using Edit = std::function<std::expected<void, ModelError>(EffectInstance&)>;

TEST(EffectParams, RefusedEditsChangeNothing) {
    struct Case {
        const char* what;
        const char* effect;
        Edit edit;
        std::string message;
    };
    const Case cases[] = {
        {"no index 2", "glow", [](EffectInstance& e) { return set_param_constant(e, 2, 1.0F); },
         "invalid parameter: effect 'glow' has no parameter at index 2"},
        {"vec2 for a scalar", "glow", [](EffectInstance& e) { return set_param_constant(e, 1, Vec2{}); },
         "invalid parameter: expected a scalar value"},
        {"scalar for a colour", "color_overlay",
         [](EffectInstance& e) { return set_param_constant(e, 0, 1.0F); },
         "invalid parameter: expected a color value"},
        {"rect never", "color_overlay",
         [](EffectInstance& e) { return set_param_constant(e, 1, CropRect{}); },
         "invalid parameter: expected a vec2 value"},
        {"intensity 4.5", "glow", [](EffectInstance& e) { return set_scalar_param(e, 1, 4.5F); },
         "invalid parameter: intensity = 4.5 out of range [0, 4]"},
        {"intensity NaN", "glow", [](EffectInstance& e) { return set_scalar_param(e, 1, NAN); },
         "invalid parameter: intensity = NaN out of range [0, 4]"},
        {"scalar member on a colour", "color_overlay",
         [](EffectInstance& e) { return set_scalar_param(e, 0, 1.0F); },
         "invalid parameter: effect parameter 'color' is Color, expected Scalar"},
        {"vec2 component 1", "color_overlay",
         [](EffectInstance& e) { return set_vec2_param(e, 1, Vec2{0.5F, -1.5F}); },
         "invalid parameter: offset[1] = -1.5 out of range [-1, 1]"},
        {"range before easing", "vignette",
         [](EffectInstance& e) { return set_scalar_keyframe(e, 0, 3, 2.0F, Easing::bezier(5, 0, 0, 1)); },
         "invalid parameter: amount = 2 out of range [0, 1]"},
        {"remove from a constant", "glow",
         [](EffectInstance& e) { return remove_param_keyframe(e, 0, 7); },
         "invalid parameter: no keyframe at tick 7 on glow.threshold"},
        {"unknown effect", "nope", [](EffectInstance& e) { return set_scalar_param(e, 0, 1.0F); },
         "invalid parameter: unknown effect 'nope'"},
    };
    for (const auto& c : cases) {
        EffectInstance e{c.effect, {{"threshold", Param<float>(0.5F)}}, {}, {}};
        const EffectInstance before = e;
        auto r = c.edit(e);
        ASSERT_FALSE(r.has_value()) << c.what;
        EXPECT_EQ(r.error().message(), c.message) << c.what;
        EXPECT_EQ(e, before) << c.what;
    }
}

TEST(EffectParams, StoresAndKeyframes) {
    EffectInstance glow{"glow", {}, {}, {}};
    ASSERT_TRUE(set_scalar_param(glow, 1, 4.0F));
    EXPECT_EQ(glow.params.at("intensity"), Param<float>(4.0F));

    EffectInstance vignette{"vignette", {}, {}, {}};
    ASSERT_TRUE(set_scalar_keyframe(vignette, 0, 12, 0.2F, Easing::ease_in()));
    EXPECT_EQ(vignette.params.at("amount"),
              Param<float>::keyframed({{12, 0.2F, Easing::ease_in(), std::nullopt}}));
    ASSERT_TRUE(set_param_keyframe(vignette, 0, 20, 0.4F, Easing::linear()));
    ASSERT_TRUE(remove_param_keyframe(vignette, 0, 12));
    ASSERT_TRUE(remove_param_keyframe(vignette, 0, 20));
    EXPECT_EQ(vignette.params.at("amount"), Param<float>(0.4F));

    EffectInstance overlay{"color_overlay", {}, {}, {}};
    ASSERT_TRUE(set_param_constant(overlay, 0, Rgba{1, 2, 3, 4}));
    ASSERT_TRUE(set_param_keyframe(overlay, 1, 5, Vec2{0.5F, 0.5F}, Easing::linear()));
    EXPECT_EQ(overlay.color_params.at("color"), Param<Rgba>(Rgba{1, 2, 3, 4}));
    EXPECT_EQ(overlay.vec2_params.at("offset").keyframes()->size(), 1u);
    EXPECT_TRUE(validate_effect_instance(overlay).has_value());
}

TEST(EffectParams, ReadersFallBackToDefaults) {
    const EffectInstance empty{"pixelate", {}, {}, {}};
    EXPECT_EQ(scalar_param_at(empty, "size", 0.0), 8.0F);
    const EffectInstance misplaced{"pixelate", {}, {{"size", Param<Rgba>(Rgba{})}}, {}};
    EXPECT_EQ(scalar_param_at(misplaced, "size", 0.0), 8.0F);
    const EffectInstance overlay{"color_overlay", {}, {}, {}};
    EXPECT_EQ(color_param_at(overlay, "color", 0.0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(scalar_param_at(overlay, "color", 0.0), std::nullopt);
    EXPECT_EQ(vec2_param_at(overlay, "offset", 3.0), (Vec2{0, 0}));
    const EffectInstance unknown{"nope", {{"size", Param<float>(3.0F)}}, {}, {}};
    EXPECT_EQ(scalar_param_at(unknown, "size", 0.0), std::nullopt);
    EffectInstance animated{"vignette", {}, {}, {}};
    ASSERT_TRUE(set_scalar_keyframe(animated, 0, 0, 0.0F, Easing::linear()));
    ASSERT_TRUE(set_scalar_keyframe(animated, 0, 10, 1.0F, Easing::linear()));
    EXPECT_FLOAT_EQ(*scalar_param_at(animated, "amount", 5.0), 0.5F);
}

TEST(EffectParams, ValidateInstance) {
    struct Case {
        EffectInstance e;
        std::string message;
    };
    const Case cases[] = {
        {{"duotone", {}, {}, {{"intensity", Param<Vec2>(Vec2{})}}},
         "invalid parameter: effect parameter 'intensity' is Scalar, not stored in vec2_params"},
        {{"duotone", {{"gamma", Param<float>(1.0F)}}, {}, {}},
         "invalid parameter: effect 'duotone' has no parameter 'gamma'"},
        {{"duotone", {}, {{"intensity", Param<Rgba>(Rgba{})}}, {}},
         "invalid parameter: effect parameter 'intensity' is Scalar, not stored in color_params"},
        {{"glow", {{"threshold", Param<float>::keyframed({{0, 0.5F, Easing::linear(), {}}, {3, 1.5F, Easing::linear(), {}}})}}, {}, {}},
         "invalid parameter: threshold = 1.5 out of range [0, 1]"},
        {{"color_overlay", {}, {}, {{"offset", Param<Vec2>(Vec2{2.0F, 0})}}},
         "invalid parameter: offset[0] = 2 out of range [-1, 1]"},
        {{"warp", {}, {}, {}}, "invalid parameter: unknown effect 'warp'"},
    };
    for (const auto& c : cases) {
        auto r = validate_effect_instance(c.e);
        ASSERT_FALSE(r.has_value()) << c.message;
        EXPECT_EQ(r.error().message(), c.message);
    }
    for (const auto& def : effect_defs()) {
        EXPECT_TRUE(validate_effect_instance(EffectInstance{std::string(def.id), {}, {}, {}}));
    }
}

TEST(EffectParams, ShiftKeyframes) {
    EffectInstance e{"color_overlay", {{"amount", Param<float>::keyframed({{4, 0.5F, Easing::linear(), {}}})}},
                     {{"color", Param<Rgba>(Rgba{})}},
                     {{"offset", Param<Vec2>::keyframed({{9, Vec2{}, Easing::linear(), {}}})}}};
    ASSERT_TRUE(shift_keyframes(e, -10));
    EXPECT_EQ(e.params.at("amount").keyframes()->front().tick, -6);
    EXPECT_EQ(e.vec2_params.at("offset").keyframes()->front().tick, -1);
    EXPECT_EQ(e.color_params.at("color"), Param<Rgba>(Rgba{}));
    e.params.at("amount") = Param<float>::keyframed({{std::numeric_limits<std::int64_t>::max(), 0.5F, Easing::linear(), {}}});
    EXPECT_EQ(shift_keyframes(e, 1).error().message(), "time arithmetic overflow");
}

}  // namespace
}  // namespace tarvine::models
