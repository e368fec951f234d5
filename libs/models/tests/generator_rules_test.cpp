#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tarvine/models/generator_rules.hpp"

namespace tarvine::models {
namespace {

constexpr float kEps = 1.1920929e-7F;

Generator text_with(TextStyle style) { return generator::Text{"hi", std::move(style)}; }

Generator shape_of(Shape kind) {
    generator::Shape s;
    s.shape = std::move(kind);
    return s;
}

template <class T>
Param<T> keys(std::initializer_list<std::pair<std::int64_t, T>> list) {
    std::vector<Keyframe<T>> out;
    for (const auto& [tick, value] : list) {
        out.push_back({tick, value, Easing::linear(), std::nullopt});
    }
    return Param<T>::keyframed(std::move(out));
}

TEST(GeneratorRules, ValidateGeneratorMessages) {
    const std::string text_size = "invalid parameter: text size must be in 0.00000011920929..=4096";
    const std::string spacing =
        "invalid parameter: text letter spacing must be finite and within -4096..=4096 reference px";
    const std::string shape_size =
        "invalid parameter: shape size must be positive and at most 8192 reference px";
    struct Case {
        const char* what;
        Generator g;
        std::string message;  // empty: accepted
    };
    auto style = [](auto change) {
        TextStyle s;
        change(s);
        return s;
    };
    auto shape = [](auto change) {
        generator::Shape s;
        change(s);
        return Generator(s);
    };
    const Case cases[] = {
        {"size at epsilon", text_with(style([](TextStyle& s) { s.size = kEps; })), ""},
        {"size 4096", text_with(style([](TextStyle& s) { s.size = 4096.0F; })), ""},
        {"size 0", text_with(style([](TextStyle& s) { s.size = 0.0F; })), text_size},
        {"size 4096.5", text_with(style([](TextStyle& s) { s.size = 4096.5F; })), text_size},
        {"size NaN", text_with(style([](TextStyle& s) { s.size = std::nanf(""); })), text_size},
        {"third size keyframe",
         text_with(style([](TextStyle& s) { s.size = keys<float>({{0, 10}, {5, 20}, {9, 5000}}); })),
         text_size},
        {"spacing -4096", text_with(style([](TextStyle& s) { s.letter_spacing = -4096.0F; })), ""},
        {"spacing -4096.5", text_with(style([](TextStyle& s) { s.letter_spacing = -4096.5F; })),
         spacing},
        {"unsorted fill keys",
         text_with(style([](TextStyle& s) { s.fill = keys<Rgba>({{5, {}}, {5, {}}}); })),
         "invalid parameter: keyframes must be strictly sorted by tick"},
        {"shadow blur",
         text_with(style([](TextStyle& s) { s.shadow = TextShadow{Rgba{}, 1.5F, 0.0F}; })),
         "invalid parameter: text shadow blur must be in 0..=1"},
        {"background radius",
         text_with(style([](TextStyle& s) { s.background = TextBackground{Rgba{}, -1.0F}; })),
         "invalid parameter: text background radius must be in 0..=1"},
        {"stroke width",
         text_with(style([](TextStyle& s) { s.stroke = TextStroke{Rgba{}, 513.0F}; })),
         "invalid parameter: text stroke width must be in 0..=512"},
        {"empty text", Generator(generator::Text{"", {}}), ""},
        {"width 0", shape([](generator::Shape& s) { s.width = 0.0F; }), shape_size},
        {"width -0", shape([](generator::Shape& s) { s.width = -0.0F; }), shape_size},
        {"width subnormal",
         shape([](generator::Shape& s) { s.width = std::numeric_limits<float>::denorm_min(); }), ""},
        {"height 8192", shape([](generator::Shape& s) { s.height = 8192.0F; }), ""},
        {"height 8193", shape([](generator::Shape& s) { s.height = 8193.0F; }), shape_size},
        {"corner radius", shape([](generator::Shape& s) { s.corner_radius = -1.0F; }),
         "invalid parameter: corner radius must be in 0..=8192 reference px"},
        {"shape stroke", shape([](generator::Shape& s) { s.stroke = ShapeStroke{Rgba{}, 600.0F}; }),
         "invalid parameter: stroke width must be in 0..=512 reference px"},
        {"polygon 2", shape_of(shape::Polygon{2}), "invalid parameter: polygon sides must be in 3..=20"},
        {"polygon 21", shape_of(shape::Polygon{21}), "invalid parameter: polygon sides must be in 3..=20"},
        {"polygon 3", shape_of(shape::Polygon{3}), ""},
        {"polygon 20", shape_of(shape::Polygon{20}), ""},
        {"star points", shape_of(shape::Star{2, 0.5F}), "invalid parameter: star points must be in 3..=20"},
        {"star ratio", shape_of(shape::Star{5, 1.5F}),
         "invalid parameter: star inner_ratio must be in 0..=1"},
        {"one path point", shape_of(shape::Path{{{{{0, 0}, {0, 0}, {0, 0}}}, false}}),
         "invalid parameter: shape path needs at least 2 points"},
        {"handle out of range",
         shape_of(shape::Path{{{{{0, 0}, {0, 0}, {0, 0}}, {{1, 1}, {8192.5F, 0}, {0, 0}}}, true}}),
         "invalid parameter: shape path coordinate out of range (|v| <= 8192)"},
        {"empty sticker", Generator(generator::Sticker{""}), ""},
        {"built-in sticker", Generator(generator::Sticker{"heart"}), ""},
        {"unknown sticker", Generator(generator::Sticker{"Heart"}),
         "invalid parameter: unknown sticker 'Heart'"},
        {"blank lottie", Generator(generator::Lottie{"  \t ", 10, 10}),
         "invalid parameter: empty lottie path"},
        {"lottie size", Generator(generator::Lottie{"a.json", 0, 10}),
         "invalid parameter: lottie intrinsic size must be non-zero"},
        {"solid colour", Generator(generator::SolidColor{}), ""},
    };
    for (const auto& c : cases) {
        auto r = validate_generator(c.g);
        if (c.message.empty()) {
            EXPECT_TRUE(r.has_value()) << c.what << ": " << (r ? "" : r.error().message());
        } else {
            ASSERT_FALSE(r.has_value()) << c.what;
            EXPECT_EQ(r.error().message(), c.message) << c.what;
        }
    }
}

TEST(GeneratorRules, TextEffectPresetExpandsDecorations) {
    TextStyle style;
    style.effect_preset = "neon";
    style.background = TextBackground{Rgba{1, 2, 3, 4}, 0.5F};
    style.shadow = TextShadow{Rgba{}, 0.9F, 100.0F};
    Generator g = text_with(style);
    ASSERT_TRUE(apply_text_effect_preset(g).has_value());
    const TextStyle& got = g.get<generator::Text>()->style;
    EXPECT_EQ(got.stroke, (TextStroke{Rgba{57, 255, 20, 255}, 4.0F}));
    EXPECT_EQ(got.shadow, (TextShadow{Rgba{57, 255, 20, 200}, 0.35F, 0.0F}));
    EXPECT_EQ(got.background, std::nullopt);
    EXPECT_EQ(got.effect_preset, "neon");

    style.effect_preset = "Neon";
    Generator unknown = text_with(style);
    EXPECT_EQ(apply_text_effect_preset(unknown).error().message(),
              "invalid parameter: unknown text effect 'Neon'");
    EXPECT_EQ(unknown, text_with(style));
    EXPECT_EQ(text_effect_presets().size(), 6u);
    EXPECT_EQ(text_effect_preset("chrome")->label, "Chrome");
}

TEST(GeneratorRules, SingleParameterEditsCheckPresenceBeforeKind) {
    struct Case {
        const char* what;
        std::function<std::expected<void, ModelError>(Generator&)> edit;
        std::string message;
    };
    TextStyle styled;
    styled.shadow.emplace(TextShadow{Rgba{}, 0.2F, 3.0F});
    const Generator text = text_with(styled);
    const Generator rect = shape_of(shape::Rectangle{});
    const Case cases[] = {
        {"stroke missing before kind",
         [](Generator& g) { return set_text_param(g, TextParam::StrokeWidth, Rgba{}); },
         "invalid parameter: text has no stroke — set one via SetGenerator first"},
        {"background missing",
         [](Generator& g) { return set_text_param(g, TextParam::BackgroundRadius, 0.5F); },
         "invalid parameter: text has no background — set one via SetGenerator first"},
        {"scalar expected", [](Generator& g) { return set_text_param(g, TextParam::Size, Rgba{}); },
         "invalid parameter: expected a scalar value"},
        {"color expected", [](Generator& g) { return set_text_param(g, TextParam::Fill, 3.0F); },
         "invalid parameter: expected a color value"},
        {"size range", [](Generator& g) { return set_text_param(g, TextParam::Size, 0.0F); },
         "invalid parameter: text size must be in 0.00000011920929..=4096"},
        {"bad easing first",
         [](Generator& g) {
             return set_text_param_keyframe(g, TextParam::Size, 0, Rgba{},
                                            Easing::bezier(2.0F, 0, 0.5F, 1));
         },
         Easing::bezier(2.0F, 0, 0.5F, 1).validate().error().message()},
        {"remove from constant",
         [](Generator& g) { return remove_text_param_keyframe(g, TextParam::ShadowBlur, -3); },
         "invalid parameter: no ShadowBlur keyframe at tick -3"},
        {"shape edit on text", [](Generator& g) { return set_shape_param(g, ShapeParam::Width, 5.0F); },
         "invalid parameter: shape parameters apply only to shape generator clips"},
    };
    for (const auto& c : cases) {
        Generator g = text;
        auto r = c.edit(g);
        ASSERT_FALSE(r.has_value()) << c.what;
        EXPECT_EQ(r.error().message(), c.message) << c.what;
        EXPECT_EQ(g, text) << c.what;
    }
    const Case shape_cases[] = {
        {"inner ratio on rectangle",
         [](Generator& g) { return set_shape_param(g, ShapeParam::InnerRatio, Rgba{}); },
         "invalid parameter: inner_ratio applies only to star shapes"},
        {"stroke missing",
         [](Generator& g) { return set_shape_param(g, ShapeParam::StrokeColor, 1.0F); },
         "invalid parameter: shape has no stroke — set one via SetGenerator first"},
        {"text edit on shape", [](Generator& g) { return set_text_param(g, TextParam::Size, 5.0F); },
         "invalid parameter: text parameters apply only to text generator clips"},
        {"remove missing key",
         [](Generator& g) { return remove_shape_param_keyframe(g, ShapeParam::CornerRadius, 4); },
         "invalid parameter: no CornerRadius keyframe at tick 4"},
    };
    for (const auto& c : shape_cases) {
        Generator g = rect;
        auto r = c.edit(g);
        ASSERT_FALSE(r.has_value()) << c.what;
        EXPECT_EQ(r.error().message(), c.message) << c.what;
        EXPECT_EQ(g, rect) << c.what;
    }

    Generator g = text;
    ASSERT_TRUE(set_text_param_keyframe(g, TextParam::ShadowBlur, 10, 0.5F, Easing::ease_in()));
    ASSERT_TRUE(set_text_param_keyframe(g, TextParam::ShadowBlur, 20, 0.7F, Easing::linear()));
    ASSERT_TRUE(remove_text_param_keyframe(g, TextParam::ShadowBlur, 10));
    EXPECT_EQ(g.get<generator::Text>()->style.shadow->blur.keyframes()->size(), 1u);
    ASSERT_TRUE(set_shape_param(g = shape_of(shape::Star{5, 0.5F}), ShapeParam::InnerRatio, 0.25F));
    EXPECT_EQ(std::get<shape::Star>(g.get<generator::Shape>()->shape).inner_ratio, Param<float>(0.25F));
}

TEST(GeneratorRules, ShiftKeyframesMovesEveryAnimatedValue) {
    TextStyle style;
    style.size = keys<float>({{10, 50.0F}});
    style.background = TextBackground{keys<Rgba>({{3, Rgba{}}}), keys<float>({{4, 0.5F}})};
    Generator g = text_with(style);
    ASSERT_TRUE(shift_keyframes(g, -5));
    const TextStyle& got = g.get<generator::Text>()->style;
    EXPECT_EQ(got.size.keyframes()->front().tick, 5);
    EXPECT_EQ(got.background->rgba.keyframes()->front().tick, -2);
    EXPECT_EQ(got.background->radius.keyframes()->front().tick, -1);
    EXPECT_EQ(got.fill, Param<Rgba>(Rgba{255, 255, 255, 255}));

    Generator star = shape_of(shape::Star{5, keys<float>({{std::numeric_limits<std::int64_t>::max(), 0.5F}})});
    EXPECT_EQ(shift_keyframes(star, 1).error().message(), "time arithmetic overflow");
}

}  // namespace
}  // namespace tarvine::models
