#include "tarvine/ai/wire/dtos/keyframes.hpp"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tarvine/ai/json.hpp"
#include "tarvine/ai/wire/dtos/clip_param.hpp"
#include "tarvine/ai/wire/wire_type.hpp"

namespace tarvine::ai::wire::dtos::params {
namespace {

Json json(std::string_view text) {
    auto v = parse_json(text);
    EXPECT_TRUE(v.has_value()) << text;
    return v ? *v : Json();
}

template <class T>
std::string outcome(std::string_view text) {
    auto r = T::deserialize(json(text));
    return r ? std::string() : r.error().message;
}

WireClipParam param(std::string_view text) {
    auto r = WireClipParam::deserialize(json(text));
    EXPECT_TRUE(r.has_value()) << text << ": " << r.error().message;
    return r ? *r : WireClipParam{};
}

TEST(WireClipParam, DecodesOrNamesTheFault) {
    struct Case {
        std::string_view selector;
        std::string error;
    };
    const Case cases[] = {
        {R"("position")", ""},
        {R"({"position": null})", ""},
        {R"({"position": 1})", "invalid type: integer `1`, expected unit"},
        {R"("Position")",
         "unknown variant `Position`, expected one of `position`, `anchor_point`, `scale`, `rotation`, `opacity`, "
         "`crop`, `volume`, `pan`, `speed`, `effect`, `shape`, `text`, `look`, `style`"},
        {R"("text")", "invalid type: unit variant, expected struct variant"},
        {R"("effect")", "invalid type: unit variant, expected struct variant"},
        {R"({"text": [1]})", "invalid type: sequence, expected struct variant"},
        {R"({"text": null})", "invalid type: null, expected struct variant"},
        {R"({"text": {"param": "fill", "extra": 1}})", ""},
        {R"({"text": {}})", "missing field `param`"},
        {R"({"text": {"param": "Fill"}})",
         "unknown variant `Fill`, expected one of `size`, `fill`, `letter_spacing`, `line_spacing`, `stroke_width`, "
         "`stroke_color`, `shadow_blur`, `shadow_distance`, `shadow_color`, `background_color`, `background_radius`"},
        {R"({"text": {"param": {"fill": null}}})", ""},
        {R"({"effect": {"index": 0, "param": "radius"}})", ""},
        {R"({"effect": {"param": "radius"}})", "missing field `index`"},
        {R"({"effect": {"index": -1, "param": "radius"}})", "invalid value: integer `-1`, expected u32"},
        {R"({"effect": {"index": 0.0, "param": "radius"}})", "invalid type: floating point `0.0`, expected u32"},
        {R"({"effect": {"index": 0, "param": 5}})", "invalid type: integer `5`, expected a string"},
        {R"({"text": {"param": "fill"}, "look": {"param": "adjust_hue"}})",
         "invalid value: map, expected map with a single key"},
        {"{}", "invalid value: map, expected map with a single key"},
        {R"({"look": {"param": "hue"}})",
         "unknown variant `hue`, expected one of `filter_intensity`, `lut_intensity`, `adjust_brightness`, "
         "`adjust_contrast`, `adjust_saturation`, `adjust_exposure`, `adjust_temperature`, `adjust_tint`, "
         "`adjust_hue`, `adjust_highlights`, `adjust_shadows`, `adjust_sharpness`, `adjust_vignette`, "
         "`mask_feather`, `mask_center`, `mask_size`, `mask_rotation`, `mask_roundness`, `chroma_strength`, "
         "`chroma_shadow`"},
        {R"({"shape": {"param": "inner_ratio"}})", ""},
        {R"({"style": {"param": "shadow_offset"}})", ""},
        {"3", "invalid type: integer `3`, expected string or map"},
        {"null", "invalid type: null, expected string or map"},
        {R"(["opacity"])", "invalid type: sequence, expected string or map"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outcome<WireClipParam>(c.selector), c.error) << c.selector;
    }

    EXPECT_EQ(param(R"("position")"), param(R"({"position": null})"));
    EXPECT_NE(param(R"("position")"), param(R"("anchor_point")"));
    EXPECT_EQ(param(R"({"effect": {"index": 2, "param": "radius"}})"),
              (WireClipParam{WireClipParam::Effect{2, "radius"}}));
    EXPECT_EQ(param(R"({"text": {"param": "fill"}})"), (WireClipParam{WireClipParam::Text{WireTextParam::Fill}}));
    EXPECT_EQ(param(R"({"look": {"param": "chroma_shadow"}})"),
              (WireClipParam{WireClipParam::Look{WireLookParam::ChromaShadow}}));
    EXPECT_EQ(param(R"("speed")"), (WireClipParam{WireClipParam::Speed{}}));
}

TEST(WireClipParam, DisplayTextsAndValueKinds) {
    struct Case {
        std::string_view selector;
        std::string display;
        WireValueKind kind;
    };
    const Case cases[] = {
        {R"("position")", "Position", WireValueKind::Vec2},
        {R"("anchor_point")", "AnchorPoint", WireValueKind::Vec2},
        {R"("scale")", "Scale", WireValueKind::ScalarOrVec2},
        {R"("opacity")", "Opacity", WireValueKind::Scalar},
        {R"("crop")", "Crop", WireValueKind::Rect},
        {R"("pan")", "Pan", WireValueKind::Scalar},
        {R"({"effect": {"index": 2, "param": "radius"}})", R"(Effect { index: 2, param: "radius" })",
         WireValueKind::FromCatalog},
        {R"({"effect": {"index": 0, "param": "a\"b\\c"}})", R"(Effect { index: 0, param: "a\"b\\c" })",
         WireValueKind::FromCatalog},
        {R"({"text": {"param": "fill"}})", "Text { param: Fill }", WireValueKind::Colour},
        {R"({"text": {"param": "shadow_blur"}})", "Text { param: ShadowBlur }", WireValueKind::Scalar},
        {R"({"shape": {"param": "fill"}})", "Shape { param: Fill }", WireValueKind::Colour},
        {R"({"shape": {"param": "corner_radius"}})", "Shape { param: CornerRadius }", WireValueKind::Scalar},
        // the look variant's description says scalar; the mask's size is a pair all the same
        {R"({"look": {"param": "mask_size"}})", "Look { param: MaskSize }", WireValueKind::Vec2},
        {R"({"look": {"param": "adjust_hue"}})", "Look { param: AdjustHue }", WireValueKind::Scalar},
        {R"({"style": {"param": "shadow_offset"}})", "Style { param: ShadowOffset }", WireValueKind::Vec2},
        {R"({"style": {"param": "background_color"}})", "Style { param: BackgroundColor }", WireValueKind::Colour},
    };
    for (const Case& c : cases) {
        const WireClipParam p = param(c.selector);
        EXPECT_EQ(display_text(p), c.display) << c.selector;
        EXPECT_EQ(value_kind(p), c.kind) << c.selector;
    }
    EXPECT_EQ(display_name(WireLookParam::MaskCenter), "MaskCenter");
    EXPECT_EQ(display_name(WireStyleParam::BackgroundPadding), "BackgroundPadding");
    EXPECT_EQ(value_kind(WireShapeParam::StrokeColor), WireValueKind::Colour);
}

TEST(WireKeyframes, RecordsDecodeOrNameTheFirstFault) {
    struct Case {
        std::string_view args;
        std::string error;
    };
    const Case keyframe[] = {
        {R"({"clip": 7, "param": "opacity"})", "missing field `at`"},
        {R"({"param": "opacity"})", "missing field `clip`"},
        {R"({"clip": -1, "param": "opacity", "at": 1})", "invalid value: integer `-1`, expected u64"},
        {R"({"clip": 1.5, "param": "opacity", "at": 1})", "invalid type: floating point `1.5`, expected u64"},
        {R"({"clip": 7, "param": "opacity", "at": 1, "rgba": [255, 0, 0, 256]})",
         "invalid value: integer `256`, expected u8"},
        {R"({"clip": 7, "param": "opacity", "at": 1, "rgba": [255, 0, 0]})",
         "invalid length 3, expected an array of length 4"},
        {R"({"clip": 7, "param": "position", "at": 1, "position": [0.5, 0.5, 0]})",
         "invalid length 3, expected fewer elements in array"},
        {R"({"clip": 7, "param": "crop", "at": 1, "rect": [0, 0, 1]})", "invalid length 3, expected an array of length 4"},
        {R"({"clip": 7, "param": "opacity", "at": 1, "easing": "bezier"})",
         "invalid type: unit variant, expected struct variant"},
        {R"({"clip": 7, "param": "opacity", "at": 1, "easing": {"bezier": {}}})", "missing field `points`"},
        {R"({"clip": 7, "param": "opacity", "at": 1, "easing": {"bezier": [0, 0, 1, 1]}})",
         "invalid type: sequence, expected struct variant"},
        {R"({"clip": 7, "param": "opacity", "at": 1, "easing": "spring"})",
         "unknown variant `spring`, expected one of `linear`, `ease_in`, `ease_out`, `ease_in_out`, `snappy`, "
         "`overshoot`, `anticipate`, `hold`, `bezier`"},
        {R"({"clip": 7, "param": "opacity", "at": 1, "note": "x"})", ""},
        {R"([7, "opacity", 1, null, null, null, null, "hold", [0.1, 0], [0, 0.1]])", ""},
        {R"([7, "opacity", 1, null, null, null, null, "hold", null, null, 1])",
         "invalid length 11, expected fewer elements in array"},
        {R"([7, "opacity"])", "invalid length 2, expected struct SetParamKeyframe with 10 elements"},
    };
    for (const Case& c : keyframe) {
        EXPECT_EQ(outcome<SetParamKeyframe>(c.args), c.error) << c.args;
    }
    EXPECT_EQ(outcome<RemoveParamKeyframe>(R"([7, "volume", 2.5])"), "");
    EXPECT_EQ(outcome<RemoveParamKeyframe>(R"([7, "volume"])"),
              "invalid length 2, expected struct RemoveParamKeyframe with 3 elements");
    EXPECT_EQ(outcome<SetParamConstant>(R"([7, "crop", null, null, null, [0, 0, 0.5, 0.5]])"), "");
    EXPECT_EQ(outcome<SetParamConstant>(R"([7])"), "invalid length 1, expected struct SetParamConstant with 6 elements");
    EXPECT_EQ(outcome<ApplyEasingPreset>(R"({"clip": 7, "param": "opacity", "from_tick": 1, "preset": "bounce_in"})"),
              "unknown variant `bounce_in`, expected one of `bounce_out`, `elastic_out`, `back_out`");
    EXPECT_EQ(outcome<ApplyEasingPreset>(R"({"clip": 7, "param": "opacity", "from_tick": 1})"),
              "missing field `preset`");
    EXPECT_EQ(outcome<ApplyEasingPreset>(R"([7, "opacity", 1, {"back_out": null}])"), "");
}

TEST(WireKeyframes, DecodedValues) {
    const auto keyframe = [](std::string_view args) { return *SetParamKeyframe::deserialize(json(args)); };
    const SetParamKeyframe bare = keyframe(R"({"clip": 7, "param": "opacity", "at": 1})");
    EXPECT_EQ(bare, (SetParamKeyframe{.clip = 7, .param = {WireClipParam::Opacity{}}, .at = 1.0}));
    EXPECT_EQ(keyframe(R"({"clip": 7, "param": "opacity", "at": 1, "value": null, "easing": null})"), bare);

    const SetParamKeyframe both = keyframe(R"({"clip": 7, "param": "opacity", "at": 1, "value": 0.5, "rgba": [1, 2, 3, 4]})");
    EXPECT_EQ(both.value, 0.5);
    EXPECT_EQ(both.rgba, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));

    const auto easing = [&](std::string_view e) {
        Json args = json(R"({"clip": 7, "param": "opacity", "at": 1})");
        args["easing"] = json(e);
        return SetParamKeyframe::deserialize(args)->easing;
    };
    EXPECT_EQ(easing(R"({"bezier": {"points": [0.25, 0.1, 0.25, 1], "extra": 1}})"),
              (WireEasing{WireEasing::Bezier{{0.25f, 0.1f, 0.25f, 1.0f}}}));
    EXPECT_EQ(easing(R"({"hold": null})"), easing(R"("hold")"));
    EXPECT_EQ(easing(R"("hold")"), (WireEasing{WireEasing::Hold{}}));
    EXPECT_EQ(easing(R"("ease_in_out")"), (WireEasing{WireEasing::EaseInOut{}}));

    EXPECT_EQ(*RemoveParamKeyframe::deserialize(json(R"([7, "volume", 2.5])")),
              (RemoveParamKeyframe{7, {WireClipParam::Volume{}}, 2.5}));
    EXPECT_EQ(*ApplyEasingPreset::deserialize(json(R"([7, {"look": {"param": "mask_size"}}, 1, "elastic_out"])")),
              (ApplyEasingPreset{7, {WireClipParam::Look{WireLookParam::MaskSize}}, 1.0, WireEasingPreset::ElasticOut}));
    EXPECT_EQ(SetParamConstant::deserialize(json(R"([7, "crop", null, null, null, [0, 0, 0.5, 0.5]])"))->rect,
              (std::array<double, 4>{0, 0, 0.5, 0.5}));
}

TEST(WireKeyframes, Schemas) {
    const Json keyframe = build_parameters_schema<SetParamKeyframe>();
    EXPECT_EQ(keyframe["required"], json(R"(["clip", "param", "at"])"));
    EXPECT_FALSE(keyframe.contains("$defs"));

    const Json& p = keyframe["properties"]["param"];
    EXPECT_EQ(p["description"], "An animatable clip property the keyframe commands can address.");
    ASSERT_EQ(p["oneOf"].size(), 14U);
    EXPECT_EQ(p["oneOf"][4], json(R"({"type": "string", "const": "opacity", "description": "Layer opacity 0.0\u20131.0."})"));
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(p["oneOf"][i]["type"], "string") << i;
        EXPECT_EQ(p["oneOf"][i].size(), 3U) << i;
    }
    const std::string_view families[] = {"effect", "shape", "text", "look", "style"};
    for (std::size_t i = 0; i < 5; ++i) {
        const Json& entry = p["oneOf"][9 + i];
        EXPECT_EQ(entry["required"], Json::array({families[i]}));
        EXPECT_EQ(entry["additionalProperties"], false);
        EXPECT_EQ(entry["type"], "object");
        EXPECT_TRUE(entry.contains("description"));
        EXPECT_EQ(entry["properties"].size(), 1U);
    }
    EXPECT_EQ(p["oneOf"][9]["properties"]["effect"],
              json(R"({"type": "object", "required": ["index", "param"],
                       "properties": {"index": {"type": "integer", "format": "uint32", "minimum": 0},
                                      "param": {"type": "string"}}})"));
    EXPECT_EQ(p["oneOf"][10]["properties"]["shape"],
              json(R"({"type": "object", "required": ["param"],
                       "properties": {"param": {"type": "string", "description": "Animatable properties of a generated shape clip.",
                         "enum": ["width", "height", "corner_radius", "inner_ratio", "fill", "stroke_color", "stroke_width"]}}})"));

    EXPECT_EQ(keyframe["properties"]["easing"], json(R"({
        "description": "Interpolation toward the next keyframe. Defaults to linear.",
        "anyOf": [
          {"description": "Interpolation toward the next keyframe.\n\nNamed presets (`snappy` / `overshoot` / `anticipate`) encode as cubic\nbeziers in the engine. `hold` is step interpolation \u2014 the value stays at\nthis keyframe until the next one. `bezier` accepts raw CSS-style control\npoints `(x1, y1, x2, y2)` with `x` in `0..=1` (y may overshoot).",
           "oneOf": [
             {"type": "string", "enum": ["linear", "ease_in", "ease_out", "ease_in_out", "snappy", "overshoot", "anticipate", "hold"]},
             {"type": "object", "required": ["bezier"], "additionalProperties": false,
              "properties": {"bezier": {"type": "object", "required": ["points"],
                "properties": {"points": {"type": "array", "minItems": 4, "maxItems": 4,
                  "items": {"type": "number", "format": "float"}, "description": "Control points `[x1, y1, x2, y2]`."}}}}}]},
          {"type": "null"}]})"));
    EXPECT_EQ(keyframe["properties"]["tangent_out"]["description"],
              "Outgoing spatial bezier handle for a **position** motion path. Offset from this keyframe's value, in "
              "canvas\nfractions. Ignored / rejected on non-position params. Pair with\n`tangent_in` on the next "
              "keyframe to shape the segment.");
    EXPECT_EQ(keyframe["properties"]["rect"]["type"], json(R"(["array", "null"])"));

    const Json preset = build_parameters_schema<ApplyEasingPreset>();
    EXPECT_EQ(preset["required"], json(R"(["clip", "param", "from_tick", "preset"])"));
    EXPECT_EQ(preset["properties"]["preset"],
              json(R"({"type": "string", "enum": ["bounce_out", "elastic_out", "back_out"],
                       "description": "Multi-keyframe easing preset applied to the outgoing segment at `from_tick`."})"));
    EXPECT_EQ(build_parameters_schema<RemoveParamKeyframe>()["required"], json(R"(["clip", "param", "at"])"));
    EXPECT_EQ(build_parameters_schema<SetParamConstant>()["required"], json(R"(["clip", "param"])"));
}

}  // namespace
}  // namespace tarvine::ai::wire::dtos::params
