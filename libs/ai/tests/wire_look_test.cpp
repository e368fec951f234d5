#include "tarvine/ai/wire/dtos/look.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tarvine/ai/json.hpp"
#include "tarvine/ai/wire/wire_type.hpp"

namespace tarvine::ai::wire::dtos::look {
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
    {"set_clip_mask", &outcome<SetClipMask>},
    {"set_clip_chroma", &outcome<SetClipChroma>},
    {"set_clip_stabilize", &outcome<SetClipStabilize>},
    {"set_clip_filter", &outcome<SetClipFilter>},
    {"set_clip_blend_mode", &outcome<SetClipBlendMode>},
    {"set_motion_blur", &outcome<SetMotionBlur>},
    {"set_layer_styles", &outcome<SetClipLayerStyles>},
    {"set_clip_adjustments", &outcome<SetClipAdjustments>},
    {"set_clip_animation", &outcome<SetClipAnimation>},
    {"set_audio_role", &outcome<SetAudioRole>},
};

TEST(WireLook, RecordsDecodeOrNameTheFirstFault) {
    struct Case {
        std::string_view tool;
        std::string_view args;
        std::string error;  // empty: decodes
    };
    const Case cases[] = {
        // set-or-clear: the setting may be left out by name but holds its place in an array
        {"set_clip_mask", R"({"clip": 1, "masks": {"kind": 5}})", ""},
        {"set_clip_mask", "[7]", "invalid length 1, expected struct SetClipMask with 2 elements"},
        {"set_clip_mask", "[7, null]", ""},
        {"set_clip_mask", R"([7, ["circle"]])", ""},
        {"set_clip_mask", "[7, []]", "invalid length 0, expected struct WireMask with 7 elements"},
        {"set_clip_mask", R"([7, ["circle"], 1])", "invalid length 3, expected fewer elements in array"},
        {"set_clip_mask", R"([7, ["circle", null, null, null, null, null, null, 1]])",
         "invalid length 8, expected fewer elements in array"},
        {"set_clip_mask", R"({"clip": 1, "mask": {"feather": 0.5}})", "missing field `kind`"},
        {"set_clip_mask", R"({"clip": 1, "mask": {"kind": "Heart"}})",
         "unknown variant `Heart`, expected one of `linear`, `mirror`, `circle`, `rectangle`, `heart`, `star`"},
        {"set_clip_mask", R"({"clip": 1, "mask": {"kind": {"heart": null}}})", ""},
        {"set_clip_mask", R"({"clip": 1, "mask": {"kind": "star", "center": [0.5]}})",
         "invalid length 1, expected an array of length 2"},
        {"set_clip_mask", R"({"clip": 1, "mask": 3})", "invalid type: integer `3`, expected struct WireMask"},
        {"set_clip_stabilize", R"({"clip": 1, "level": "max-smooth"})",
         "unknown variant `max-smooth`, expected one of `recommended`, `smooth`, `max_smooth`"},
        {"set_clip_stabilize", R"({"clip": 1, "level": "max_smooth"})", ""},
        {"set_clip_stabilize", "[1]", "invalid length 1, expected struct SetClipStabilize with 2 elements"},
        {"set_clip_filter", R"({"clip": 1, "filter": {"intensity": 0.5}})", "missing field `id`"},
        {"set_clip_filter", R"({"clip": 1, "filter": {"id": ""}})", ""},
        {"set_clip_filter", R"({"clip": 1, "filters": null})", ""},
        {"set_clip_chroma", R"({"clip": 1, "chroma": {"rgb": [0, 255]}})",
         "invalid length 2, expected an array of length 3"},
        {"set_clip_chroma", R"({"clip": 1, "chroma": {"rgb": [0, 256, 0]}})", "invalid value: integer `256`, expected u8"},
        {"set_clip_chroma", R"([1, [null]])", "invalid type: null, expected an array of length 3"},
        {"set_audio_role", "[7]", "invalid length 1, expected struct SetAudioRole with 2 elements"},
        {"set_audio_role", "[7, null]", ""},
        {"set_audio_role", R"({"clip": 7, "roles": "music"})", ""},
        {"set_audio_role", R"({"clip": 7, "role": "Music"})",
         "unknown variant `Music`, expected one of `music`, `sfx`, `voiceover`, `extracted`"},
        // strict records
        {"set_clip_blend_mode", R"({"clip": 1, "mode": "multiply", "opacity": 0.5})",
         "unknown field `opacity`, expected `clip` or `mode`"},
        {"set_clip_blend_mode", R"({"aaa": 1, "clip": "x"})", "unknown field `aaa`, expected `clip` or `mode`"},
        {"set_clip_blend_mode", R"({"clip": 1, "mode": null})", "invalid type: null, expected string or map"},
        {"set_clip_blend_mode", "[7, null]", "invalid type: null, expected string or map"},
        {"set_clip_blend_mode", R"([7, "multiply"])", ""},
        {"set_clip_blend_mode", R"({"clip": 1})", "missing field `mode`"},
        {"set_motion_blur", R"({"clip": 1, "enabled": true, "x": 1})",
         "unknown field `x`, expected one of `clip`, `enabled`, `shutter_deg`, `samples`"},
        {"set_motion_blur", R"({"clip": 1, "enabled": true, "samples": 8.0})",
         "invalid type: floating point `8.0`, expected u32"},
        {"set_motion_blur", R"({"clip": 1, "enabled": true, "samples": -1})", "invalid value: integer `-1`, expected u32"},
        {"set_motion_blur", R"({"clip": 1, "enabled": true, "samples": 64, "shutter_deg": 9999})", ""},
        {"set_motion_blur", R"({"shutter_deg": 90})", "missing field `clip`"},
        {"set_motion_blur", R"({"clip": 1})", "missing field `enabled`"},
        {"set_motion_blur", "[7, true]", ""},
        {"set_motion_blur", "[7, 1]", "invalid type: integer `1`, expected a boolean"},
        // layer styles
        {"set_layer_styles", R"({"clip": 7})", "missing field `styles`"},
        {"set_layer_styles", R"({"clip": 7, "styles": null})", "invalid type: null, expected struct WireLayerStyles"},
        {"set_layer_styles", "[7, null]", "invalid type: null, expected struct WireLayerStyles"},
        {"set_layer_styles", R"({"clip": 7, "styles": {}, "note": 1})",
         "unknown field `note`, expected `clip` or `styles`"},
        {"set_layer_styles", R"({"clip": 7, "styles": {"shade": null}})",
         "unknown field `shade`, expected one of `shadow`, `glow`, `outline`, `background`"},
        {"set_layer_styles", R"({"clip": 7, "styles": {"shadow": {"rgba": [0, 0, 0, 255], "offset": [2, 2]}}})",
         "missing field `blur`"},
        {"set_layer_styles", R"({"clip": 7, "styles": {"shadow": {"rgba": [0, 0, 0, 1.5], "offset": [2, 2], "blur": 4}}})",
         "invalid type: floating point `1.5`, expected u8"},
        {"set_layer_styles", R"({"clip": 7, "styles": {"shadow": {"rgba": [0, 0, 0], "offset": [2, 2], "blur": 4}}})",
         "invalid length 3, expected an array of length 4"},
        {"set_layer_styles", R"({"clip": 7, "styles": {"shadow": [[0, 0, 0, 255], [2, 2, 2], 4]}})",
         "invalid length 3, expected fewer elements in array"},
        {"set_layer_styles", R"({"clip": 7, "styles": {"glow": [[255, 255, 255, 255], 8]}})",
         "invalid length 2, expected struct WireLayerGlow with 3 elements"},
        {"set_layer_styles", R"({"clip": 7, "styles": {"outline": {"rgba": [0, 0, 0, 255], "width": 2, "radius": 1}}})",
         "unknown field `radius`, expected `rgba` or `width`"},
        {"set_layer_styles", R"({"clip": 7, "styles": {"background": 3}})",
         "invalid type: integer `3`, expected struct WireLayerBackground"},
        {"set_layer_styles", "[7, []]", ""},
        // adjustments and animation
        {"set_clip_adjustments", R"({"clip": 7, "gamma": 0.5})", ""},
        {"set_clip_adjustments", "[7]", ""},
        {"set_clip_adjustments", R"({"clip": 7, "hue": "warm"})", "invalid type: string \"warm\", expected f64"},
        {"set_clip_adjustments", R"({"clip": "7"})", "invalid type: string \"7\", expected u64"},
        {"set_clip_animation", R"({"clip": 7, "slot": "In"})", "unknown variant `In`, expected one of `in`, `out`, `combo`"},
        {"set_clip_animation", R"({"clip": 7, "slot": null})", "invalid type: null, expected string or map"},
        {"set_clip_animation", R"({"clip": 7, "slot": "in", "note": 1})", ""},
        {"set_clip_animation", R"([7, "out", "fade_in"])", ""},
        {"set_clip_animation", R"([7, "out"])", "invalid length 2, expected struct SetClipAnimation with 6 elements"},
        {"set_clip_animation", R"({"clip": 7, "slot": "in", "animation": 5})", "invalid type: integer `5`, expected a string"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kTools.at(c.tool)(json(c.args)), c.error) << c.tool << " " << c.args;
    }
}

TEST(WireLook, DecodedValues) {
    const SetClipMask cleared{1, std::nullopt};
    EXPECT_EQ(*SetClipMask::deserialize(json(R"({"clip": 1})")), cleared);
    EXPECT_EQ(*SetClipMask::deserialize(json(R"({"clip": 1, "mask": null})")), cleared);
    EXPECT_EQ(*SetClipMask::deserialize(json(R"({"clip": 1, "masks": {"kind": "star"}})")), cleared);
    EXPECT_EQ(*SetClipMask::deserialize(json(R"([7, ["circle"]])")),
              (SetClipMask{7, WireMask{.kind = WireMaskKind::Circle}}));
    EXPECT_EQ(SetClipMask::deserialize(json(R"({"clip": 1, "mask": {"kind": "heart", "center": [0.1, 0], "rotation": 45}})"))
                  ->mask,
              (WireMask{.kind = WireMaskKind::Heart, .center = std::array<float, 2>{0.1f, 0.0f}, .rotation = 45.0f}));
    EXPECT_EQ(*SetClipChroma::deserialize(json("[1, [[0, 255, 0]]]")),
              (SetClipChroma{1, WireChromaKey{{0, 255, 0}, {}, {}}}));
    // A filter's stated default intensity is the validator's to supply.
    EXPECT_EQ(SetClipFilter::deserialize(json(R"({"clip": 1, "filter": {"id": "warm"}})"))->filter,
              (WireFilter{"warm", {}}));
    EXPECT_EQ(SetAudioRole::deserialize(json(R"({"clip": 7, "role": {"voiceover": null}})"))->role,
              WireAudioRole::Voiceover);
    EXPECT_EQ(*SetMotionBlur::deserialize(json("[7, true]")), (SetMotionBlur{7, true, {}, {}}));
    EXPECT_EQ(*SetMotionBlur::deserialize(json(R"({"clip": 7, "enabled": true, "samples": 64, "shutter_deg": 9999})")),
              (SetMotionBlur{7, true, 9999.0f, 64U}));

    const SetClipLayerStyles none{7, {}};
    EXPECT_EQ(*SetClipLayerStyles::deserialize(json(R"({"clip": 7, "styles": {}})")), none);
    EXPECT_EQ(*SetClipLayerStyles::deserialize(json(R"({"clip": 7, "styles": {"shadow": null}})")), none);
    EXPECT_EQ(*SetClipLayerStyles::deserialize(json("[7, []]")), none);
    const SetClipLayerStyles styled = *SetClipLayerStyles::deserialize(json(R"({"clip": 7, "styles": {
        "shadow": {"rgba": [0, 0, 0, 128], "offset": [2, -2], "blur": 6},
        "glow": [[255, 255, 255, 255], 8, 1.5],
        "background": {"rgba": [10, 20, 30, 255], "padding": 12, "radius": 4}}})"));
    EXPECT_EQ(styled.styles.shadow, (WireLayerShadow{{0, 0, 0, 128}, {2.0f, -2.0f}, 6.0f}));
    EXPECT_EQ(styled.styles.glow, (WireLayerGlow{{255, 255, 255, 255}, 8.0f, 1.5f}));
    EXPECT_EQ(styled.styles.outline, std::nullopt);
    EXPECT_EQ(styled.styles.background, (WireLayerBackground{{10, 20, 30, 255}, 12.0f, 4.0f}));

    EXPECT_EQ(*SetClipAdjustments::deserialize(json(R"({"clip": 7, "gamma": 0.5})")), SetClipAdjustments{7});
    EXPECT_EQ(*SetClipAdjustments::deserialize(json(R"({"clip": 7, "hue": null})")), SetClipAdjustments{7});
    EXPECT_EQ(SetClipAdjustments::deserialize(json(R"({"clip": 7, "brightness": 3})"))->brightness, 3.0);
    EXPECT_EQ(SetClipAdjustments::deserialize(json("[7, null, 0.5]"))->contrast, 0.5);

    EXPECT_EQ(*SetClipAnimation::deserialize(json(R"([7, "out", "fade_in"])")),
              (SetClipAnimation{7, WireAnimationSlot::Out, "fade_in", {}, {}, {}}));
    EXPECT_EQ(*SetClipAnimation::deserialize(json(R"([7, "in", null])")),
              (SetClipAnimation{7, WireAnimationSlot::In, {}, {}, {}, {}}));
    EXPECT_EQ(*SetClipAnimation::deserialize(json(R"({"clip": 7, "slot": {"combo": null}, "animation": "", "speed": 10})")),
              (SetClipAnimation{7, WireAnimationSlot::Combo, "", 10.0f, {}, {}}));
}

TEST(WireLook, Schemas) {
    EXPECT_EQ(write_compact(build_parameters_schema<SetAudioRole>()),
              R"({"$schema":"https://json-schema.org/draft/2020-12/schema",)"
              R"("description":"Tag (or untag) what an audio-lane clip is (music / sfx / voiceover / extracted).",)"
              R"("properties":{"clip":{"format":"uint64","minimum":0,"type":"integer"},)"
              R"("role":{"description":"Role to apply. `null` clears the tag.",)"
              R"("enum":["music","sfx","voiceover","extracted",null],"type":["string","null"]}},)"
              R"("required":["clip"],"title":"SetAudioRole","type":"object"})");

    const Json mask = build_parameters_schema<SetClipMask>()["properties"]["mask"];
    EXPECT_EQ(mask["type"], json(R"(["object", "null"])"));
    EXPECT_EQ(mask["description"], "Mask to apply. `null` clears the mask.");
    EXPECT_EQ(mask["required"], json(R"(["kind"])"));
    EXPECT_EQ(mask["properties"]["kind"],
              json(R"({"type": "string", "enum": ["linear", "mirror", "circle", "rectangle", "heart", "star"],
                       "description": "Mask shape kinds (mask presets)."})"));
    EXPECT_EQ(mask["properties"]["center"],
              json(R"({"type": ["array", "null"], "minItems": 2, "maxItems": 2, "items": {"type": "number", "format": "float"},
                       "description": "Mask center offset from the layer center, as fractions of the layer\nsize per axis (`[0,0]` = centered, `[0.5,0]` = right edge). Omitted\nuses the default (`[0,0]`)."})"));
    EXPECT_EQ(mask["properties"]["feather"]["format"], "double");
    const Json chroma = build_parameters_schema<SetClipChroma>()["properties"]["chroma"];
    EXPECT_EQ(chroma["type"], json(R"(["object", "null"])"));
    EXPECT_EQ(chroma["description"], "Chroma settings. `null` clears chroma key.");
    const Json filter = build_parameters_schema<SetClipFilter>()["properties"]["filter"];
    EXPECT_EQ(filter["type"], json(R"(["object", "null"])"));
    EXPECT_EQ(filter["description"], "Filter preset. `null` clears the filter.");
    EXPECT_EQ(build_parameters_schema<SetClipStabilize>()["properties"]["level"]["enum"],
              json(R"(["recommended", "smooth", "max_smooth", null])"));

    // Strictness shows in exactly these schemas.
    const Json styles_tool = build_parameters_schema<SetClipLayerStyles>();
    const Json styles = styles_tool["properties"]["styles"];
    EXPECT_EQ(styles["description"], "Style blocks to install. Omitted blocks are removed.");
    EXPECT_FALSE(styles.contains("required"));
    EXPECT_EQ(styles_tool["required"], json(R"(["clip", "styles"])"));
    const std::pair<std::string_view, std::string_view> blocks[] = {
        {"shadow", "Drop shadow drawn from the layer's alpha. Lengths are reference pixels\n(1080p baseline); color is RGBA 0\u20132"
                   "55."},
        {"glow", "Soft glow bloom drawn from the layer's alpha."},
        {"outline", "Hard outline / stroke around the layer's alpha silhouette."},
        {"background", "Solid plate behind the layer (padded AABB of the alpha bounds)."},
    };
    std::vector<Json> strict = {styles_tool, styles, build_parameters_schema<SetClipBlendMode>(),
                                build_parameters_schema<SetMotionBlur>()};
    for (const auto& [name, description] : blocks) {
        const Json& block = styles["properties"][std::string(name)];
        EXPECT_EQ(block["type"], json(R"(["object", "null"])")) << name;
        EXPECT_EQ(block["description"], description) << name;
        strict.push_back(block);
    }
    for (const Json& s : strict) {
        EXPECT_EQ(s["additionalProperties"], false) << s.dump();
    }
    EXPECT_EQ(styles["properties"]["glow"]["required"], json(R"(["rgba", "radius", "intensity"])"));
    for (const Json& s : {build_parameters_schema<SetClipMask>(), build_parameters_schema<SetClipChroma>(),
                          build_parameters_schema<SetClipStabilize>(), build_parameters_schema<SetClipFilter>(),
                          build_parameters_schema<SetAudioRole>(), build_parameters_schema<SetClipAdjustments>(),
                          build_parameters_schema<SetClipAnimation>()}) {
        EXPECT_FALSE(write_compact(s).contains("additionalProperties")) << s["title"];
    }

    const Json animation = build_parameters_schema<SetClipAnimation>();
    EXPECT_EQ(animation["required"], json(R"(["clip", "slot"])"));
    EXPECT_EQ(animation["properties"]["slot"],
              json(R"({"type": "string", "enum": ["in", "out", "combo"], "description": "Which animation slot to set."})"));
    EXPECT_EQ(animation["properties"]["animation"],
              json(R"({"type": ["string", "null"],
                       "description": "Catalog animation id (e.g. \"fade_in\", \"pulse\"). `null` clears the slot."})"));
    EXPECT_EQ(build_parameters_schema<SetClipAdjustments>()["properties"]["hue"],
              json(R"({"type": ["number", "null"], "format": "double", "description": "Hue rotation; \u00b11 \u2192 \u00b130\u00b0."})"));
    EXPECT_EQ(build_parameters_schema<SetMotionBlur>()["required"], json(R"(["clip", "enabled"])"));
}

}  // namespace
}  // namespace tarvine::ai::wire::dtos::look
