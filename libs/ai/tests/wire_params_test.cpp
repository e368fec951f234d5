#include "tarvine/ai/wire/dtos/params.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tarvine/ai/json.hpp"
#include "tarvine/ai/wire/wire_type.hpp"

namespace tarvine::ai::wire::dtos::params {
namespace {

Json json(std::string_view text) {
    auto v = parse_json(text);
    EXPECT_TRUE(v.has_value()) << text;
    return v ? *v : Json();
}

template <class R>
std::string outcome(const Json& v) {
    auto r = R::deserialize(v);
    return r ? std::string() : r.error().message;
}

const std::map<std::string_view, std::string (*)(const Json&)> kTools = {
    {"set_clip_transform", &outcome<SetClipTransform>},
    {"set_clip_crop", &outcome<SetClipCrop>},
    {"add_effect", &outcome<AddEffect>},
    {"remove_effect", &outcome<RemoveEffect>},
    {"move_effect", &outcome<MoveEffect>},
    {"set_effect_param", &outcome<SetEffectParam>},
    {"add_transition", &outcome<AddTransition>},
    {"remove_transition", &outcome<RemoveTransition>},
    {"set_transition", &outcome<SetTransition>},
    {"set_clip_speed", &outcome<SetClipSpeed>},
    {"set_speed_curve", &outcome<SetSpeedCurve>},
    {"set_clip_pitch", &outcome<SetClipPitch>},
    {"set_clip_audio", &outcome<SetClipAudio>},
    {"set_denoise", &outcome<SetDenoise>},
};

constexpr std::string_view kNoScale = "data did not match any variant of untagged enum WireScale";

TEST(WireParams, RecordsDecodeOrNameTheFirstFault) {
    struct Case {
        std::string_view tool;
        std::string_view args;
        std::string error;  // empty: decodes
    };
    const Case cases[] = {
        // the five tools whose every field but the clip is optional
        {"set_clip_speed", R"({"clip": 4})", ""},
        {"set_speed_curve", R"({"clip": 4})", ""},
        {"set_clip_audio", R"({"clip": 4})", ""},
        {"set_clip_transform", R"({"clip": 4})", ""},
        {"set_clip_crop", R"({"clip": 4})", ""},
        {"set_clip_speed", R"({"clip": 4.0})", "invalid type: floating point `4.0`, expected u64"},
        {"set_clip_speed", R"({"clip": 4, "zoom": 3, "speed": 0.5})", ""},
        {"set_clip_speed", R"({"clip": 4, "reversed": 1})", "invalid type: integer `1`, expected a boolean"},
        {"set_clip_speed", "[4, 2.0]", ""},
        {"set_clip_speed", "[]", "invalid length 0, expected struct SetClipSpeed with 3 elements"},
        {"set_speed_curve", R"({"clip": 4, "preset": 1})", "invalid type: integer `1`, expected a string"},
        {"set_clip_pitch", R"({"clip": 4})", "missing field `preserve_pitch`"},
        {"set_clip_pitch", R"({"preserve_pitch": true})", "missing field `clip`"},
        {"set_clip_pitch", R"({"clip": 4, "preserve_pitch": "true"})",
         "invalid type: string \"true\", expected a boolean"},
        {"set_clip_pitch", "[4]", "invalid length 1, expected struct SetClipPitch with 2 elements"},
        {"set_denoise", R"({"clip": 4, "denoise": null})", "invalid type: null, expected a boolean"},
        {"set_clip_transform", "[5, null, 10]", ""},
        {"set_clip_transform", R"({"clip": 4, "scale": 1.5})", ""},
        {"set_clip_transform", R"({"clip": 4, "scale": [1, 0.5]})", ""},
        {"set_clip_transform", R"({"clip": 4, "scale": [2]})", std::string(kNoScale)},
        {"set_clip_transform", R"({"clip": 4, "scale": [1, 2, 3]})", std::string(kNoScale)},
        {"set_clip_transform", R"({"clip": 4, "scale": ["1", 2]})", std::string(kNoScale)},
        {"set_clip_transform", R"({"clip": 4, "scale": "1.5"})", std::string(kNoScale)},
        {"set_clip_transform", R"({"clip": 4, "scale": true})", std::string(kNoScale)},
        {"set_clip_transform", R"({"clip": 4, "scale": {"x": 1}})", std::string(kNoScale)},
        {"set_clip_transform", "[4, null, null, null, null, [2]]", std::string(kNoScale)},
        {"set_clip_crop", R"({"clip": 4, "flip_h": "yes"})", "invalid type: string \"yes\", expected a boolean"},
        {"set_clip_crop", "[4, 0, 0, 0, 0, true, false, 1]", "invalid length 8, expected fewer elements in array"},
        // effects and transitions
        {"add_effect", R"({"clip": 3})", "missing field `effect`"},
        {"add_effect", R"({"effect": "vignette"})", "missing field `clip`"},
        {"remove_effect", R"({"clip": 3, "index": 0})", ""},
        {"remove_effect", R"({"clip": 3, "index": -1})", "invalid value: integer `-1`, expected u32"},
        {"remove_effect", R"({"clip": 3, "index": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {"remove_effect", R"({"clip": 3, "index": 1.0})", "invalid type: floating point `1.0`, expected u32"},
        {"move_effect", R"({"clip": 3, "from_index": 2, "to_index": 2})", ""},
        {"move_effect", R"({"clip": 3, "from_index": 2})", "missing field `to_index`"},
        {"set_effect_param", R"({"clip": 3, "index": 0, "param": "radius"})", ""},
        {"set_effect_param", R"({"clip": 3, "index": 0, "param": "shadow_color", "rgba": [300, 0, 0, 255]})",
         "invalid value: integer `300`, expected u8"},
        {"set_effect_param", R"({"clip": 3, "index": 0, "param": "c", "rgba": [255, 0, 0]})",
         "invalid length 3, expected an array of length 4"},
        {"set_effect_param", R"({"clip": 3, "index": 0, "param": "c", "rgba": [255, 0, 0, 255, 0]})",
         "invalid length 5, expected fewer elements in array"},
        {"set_effect_param", R"({"clip": 3, "index": 0, "param": "c", "position": [1]})",
         "invalid length 1, expected an array of length 2"},
        {"set_effect_param", "[3, 0]", "invalid length 2, expected struct SetEffectParam with 6 elements"},
        {"set_effect_param", R"([3, 0, "radius"])", ""},
        {"add_transition", R"({"clip": 7, "transition": "CROSSFADE"})", ""},
        {"remove_transition", R"({"clip": 7, "transition": "slide"})", ""},
        {"remove_transition", "{}", "missing field `clip`"},
        {"remove_transition", "[]", "invalid length 0, expected struct RemoveTransition with 1 element"},
        {"set_transition", R"({"clip": 7, "seconds": -0.5})", ""},
        {"set_transition", R"({"clip": 7, "seconds": "1"})", "invalid type: string \"1\", expected f64"},
        {"set_transition", R"({"clip": 7})", "missing field `seconds`"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kTools.at(c.tool)(json(c.args)), c.error) << c.tool << " " << c.args;
    }
}

TEST(WireParams, DecodedValues) {
    EXPECT_EQ(*SetSpeedCurve::deserialize(json(R"({"clip": 4, "preset": null})")), (SetSpeedCurve{4, {}}));
    EXPECT_EQ(SetSpeedCurve::deserialize(json(R"({"clip": 4, "preset": "ramp_up"})"))->preset, "ramp_up");
    EXPECT_EQ(*SetClipSpeed::deserialize(json("[4, 2.0]")), (SetClipSpeed{4, 2.0, {}}));
    // A volume of 0 mutes: a value, unlike an absent volume.
    EXPECT_EQ(SetClipAudio::deserialize(json(R"({"clip": 4, "volume": 0})"))->volume, 0.0);
    EXPECT_EQ(SetClipAudio::deserialize(json(R"({"clip": 4})"))->volume, std::nullopt);

    using Scale = WireScale;
    const auto scale = [](std::string_view args) { return SetClipTransform::deserialize(json(args))->scale; };
    EXPECT_EQ(scale(R"({"clip": 4, "scale": 1.5})"), (Scale{Scale::Uniform{1.5}}));
    EXPECT_EQ(scale(R"({"clip": 4, "scale": 2})"), (Scale{Scale::Uniform{2.0}}));
    EXPECT_EQ(scale(R"({"clip": 4, "scale": -3})"), (Scale{Scale::Uniform{-3.0}}));
    EXPECT_EQ(scale(R"({"clip": 4, "scale": [1, 0.5]})"), (Scale{Scale::Axes{{1.0, 0.5}}}));
    EXPECT_EQ(scale(R"({"clip": 4, "scale": null})"), std::nullopt);
    const SetClipTransform t = *SetClipTransform::deserialize(json("[5, null, 10]"));
    EXPECT_EQ(t, (SetClipTransform{.clip = 5, .position_y = 10.0}));

    EXPECT_EQ(*SetEffectParam::deserialize(json(R"({"clip": 3, "index": 0, "param": "radius", "value": 12})")),
              (SetEffectParam{3, 0, "radius", 12.0, {}, {}}));
    EXPECT_EQ(*SetEffectParam::deserialize(json(R"({"clip": 3, "index": 0, "param": "radius", "value": null})")),
              (SetEffectParam{3, 0, "radius", {}, {}, {}}));
    EXPECT_EQ(*SetEffectParam::deserialize(json(R"([3, 1, "offset", null, [0.1, -0.2], [0, 0, 0, 255]])")),
              (SetEffectParam{3, 1, "offset", {}, std::array<double, 2>{0.1, -0.2},
                              std::array<std::uint8_t, 4>{0, 0, 0, 255}}));
    EXPECT_EQ(*SetTransition::deserialize(json("[7, 0.5]")), (SetTransition{7, 0.5}));
    EXPECT_EQ(*SetTransition::deserialize(json(R"({"clip": 7, "seconds": 1})")), (SetTransition{7, 1.0}));
}

TEST(WireParams, Schemas) {
    const Json transform = build_parameters_schema<SetClipTransform>();
    EXPECT_EQ(transform["required"], json(R"(["clip"])"));
    EXPECT_EQ(transform["properties"]["clip"], json(R"({"type": "integer", "format": "uint64", "minimum": 0})"));
    EXPECT_EQ(transform["properties"]["scale"], json(R"({
        "description": "Scale: a number for uniform (1.0 = fit inside the canvas) or `[x, y]`\nfor per-axis stretch.",
        "anyOf": [
          {"description": "Per-axis clip scale on the wire: a bare number (uniform, legacy agents)\nor `[x, y]` when split. Schema is `anyOf` number/array via untagged decoding.",
           "anyOf": [
             {"type": "number", "format": "double", "description": "Uniform scale on both axes (1.0 = aspect-fit / 100%)."},
             {"type": "array", "minItems": 2, "maxItems": 2, "items": {"type": "number", "format": "double"},
              "description": "Per-axis scale `[x, y]`."}]},
          {"type": "null"}]})"));

    EXPECT_EQ(build_parameters_schema<SetSpeedCurve>()["properties"]["preset"]["type"], json(R"(["string", "null"])"));
    EXPECT_FALSE(build_parameters_schema<SetSpeedCurve>()["properties"]["preset"].contains("enum"));

    const Json param = build_parameters_schema<SetEffectParam>();
    EXPECT_EQ(param["required"], json(R"(["clip", "index", "param"])"));
    EXPECT_EQ(param["properties"]["position"],
              json(R"({"type": ["array", "null"], "minItems": 2, "maxItems": 2,
                       "items": {"type": "number", "format": "double"},
                       "description": "New `[x, y]` for vec2 effect params. Ignored for scalar and color."})"));
    EXPECT_EQ(param["properties"]["index"]["format"], "uint32");

    struct Required {
        Json schema;
        std::string_view required;
    };
    const Required required[] = {
        {build_parameters_schema<SetClipSpeed>(), R"(["clip"])"},
        {build_parameters_schema<SetClipPitch>(), R"(["clip", "preserve_pitch"])"},
        {build_parameters_schema<SetDenoise>(), R"(["clip", "denoise"])"},
        {build_parameters_schema<SetClipCrop>(), R"(["clip"])"},
        {build_parameters_schema<MoveEffect>(), R"(["clip", "from_index", "to_index"])"},
        {build_parameters_schema<RemoveTransition>(), R"(["clip"])"},
        {build_parameters_schema<SetTransition>(), R"(["clip", "seconds"])"},
    };
    for (const Required& r : required) {
        EXPECT_EQ(r.schema["required"], json(r.required)) << r.schema["title"];
    }
    // The words left to the implementer are left out with their space.
    const std::string pitch = build_parameters_schema<SetClipPitch>()["description"];
    EXPECT_EQ(pitch.substr(0, pitch.find('\n')), "Lock or unlock a retimed media clip's pitch (\"pitch\" switch). When");
}

}  // namespace
}  // namespace tarvine::ai::wire::dtos::params
