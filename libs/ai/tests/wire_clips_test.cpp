#include "tarvine/ai/wire/dtos/clips.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tarvine/ai/json.hpp"
#include "tarvine/ai/wire/wire_type.hpp"

namespace tarvine::ai::wire::dtos {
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
    {"add_track", &outcome<AddTrack>},         {"add_clip", &outcome<AddClip>},
    {"extract_audio", &outcome<ExtractAudio>}, {"duplicate_clip", &outcome<DuplicateClip>},
    {"add_generated", &outcome<AddGenerated>}, {"set_generator", &outcome<SetGenerator>},
};

constexpr std::string_view kKinds = "expected one of `video`, `audio`, `text`, `sticker`";

TEST(WireClips, RecordsDecodeOrNameTheFirstFault) {
    struct Case {
        std::string_view tool;
        std::string_view args;
        std::string error;  // empty: decodes
    };
    const Case cases[] = {
        {"add_track", R"(["video", "V2"])", ""},
        {"add_track", R"({"kind": "video", "name": "V2", "index": null})", ""},
        {"add_track", R"({"kind": "video", "name": "V2", "index": 4294967295})", ""},
        {"add_track", R"(["video"])", "invalid length 1, expected struct AddTrack with 3 elements"},
        {"add_track", R"(["video", "V2", 0, 1])", "invalid length 4, expected fewer elements in array"},
        {"add_track", R"({"kind": "video", "name": "V2", "index": 4294967296})",
         "invalid value: integer `4294967296`, expected u32"},
        {"add_track", R"({"kind": "video", "name": "V2", "index": -1})", "invalid value: integer `-1`, expected u32"},
        {"add_track", R"({"kind": "video", "name": "V2", "index": 2.0})",
         "invalid type: floating point `2.0`, expected u32"},
        {"add_track", R"({"kind": "Video", "name": "V2"})", "unknown variant `Video`, " + std::string(kKinds)},
        {"add_track", R"({"kind": "effect", "name": "V2"})", "unknown variant `effect`, " + std::string(kKinds)},
        {"add_track", R"({"kind": {"audio": null}, "name": "A"})", ""},
        // a record-level enumeration takes only null beside its key
        {"add_track", R"({"kind": {"audio": {}}, "name": "A"})", "invalid type: map, expected unit"},
        {"add_track", R"({"kind": 1, "name": "A"})", "invalid type: integer `1`, expected string or map"},
        {"add_track", R"({"name": "A"})", "missing field `kind`"},
        {"add_track", R"({"kind": "audio"})", "missing field `name`"},
        {"add_clip", R"({"track": "3", "media": 1, "source_start": 0, "source_duration": 2, "start": 5})",
         "invalid type: string \"3\", expected u64"},
        {"add_clip", R"({"track": 3, "media": 1, "source_start": 0, "source_duration": -2, "start": 5})", ""},
        {"add_clip", R"({"start": 5})", "missing field `track`"},
        {"add_clip", R"({"track": 3, "start": 5})", "missing field `media`"},
        {"extract_audio", "[12]", "invalid length 1, expected struct ExtractAudio with 2 elements"},
        {"extract_audio", "[12, 4, 7]", "invalid length 3, expected fewer elements in array"},
        // only duplicate_clip refuses keys it does not know
        {"duplicate_clip", R"({"clip": 1, "to_track": 2, "start": 0, "ripple": true})",
         "unknown field `ripple`, expected one of `clip`, `to_track`, `start`"},
        {"duplicate_clip", R"({"clip": 1, "to_track": 2, "start": 0})", ""},
        {"add_clip", R"({"track": 3, "media": 1, "source_start": 0, "source_duration": 2, "start": 5, "ripple": true})",
         ""},
        {"set_generator", R"({"clip": 1, "generator": {"type": "text", "content": "Hi"}, "ripple": true})", ""},
        {"add_generated", R"([3, ["solid", [0, 0, 0, 255]], 0, 5])", ""},
        {"add_generated", R"({"generator": "Hello", "track": 3})",
         "invalid type: string \"Hello\", expected internally tagged enum WireGenerator"},
        {"add_generated", R"({"track": 3, "start": 0, "duration": 5})", "missing field `generator`"},
        {"set_generator", R"({"clip": 1, "generator": null})",
         "invalid type: null, expected internally tagged enum WireGenerator"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kTools.at(c.tool)(json(c.args)), c.error) << c.tool << " " << c.args;
    }

    EXPECT_EQ(*AddTrack::deserialize(json(R"(["video", "V2"])")), (AddTrack{WireTrackKind::Video, "V2", {}}));
    EXPECT_EQ(*AddTrack::deserialize(json(R"({"kind": "sticker", "name": "", "index": 0})")),
              (AddTrack{WireTrackKind::Sticker, "", 0U}));
    EXPECT_EQ(*AddClip::deserialize(json("[1, 2, 0.5, 3, 5]")), (AddClip{1, 2, 0.5, 3.0, 5.0}));
}

// The generator is read inside set_generator, so each case is the whole
// call's outcome.
TEST(WireClips, GeneratorForms) {
    struct Case {
        std::string_view generator;
        std::string error;
    };
    const Case cases[] = {
        {R"({"type": "text", "content": "Hi", "rgba": [1, 2, 3, 4]})", ""},
        {R"({"type": "text", "content": ""})", ""},
        {R"({"content": "Hello"})", "missing field `type`"},
        {"[]", "missing field `type`"},
        {R"({"type": "Text", "content": "Hello"})", "unknown variant `Text`, expected one of `text`, `solid`, `shape`"},
        {R"({"type": "image"})", "unknown variant `image`, expected one of `text`, `solid`, `shape`"},
        {R"({"type": 1})", "invalid type: integer `1`, expected variant identifier"},
        {R"({"type": null, "content": 5})", "invalid type: null, expected variant identifier"},
        {R"("Hello")", "invalid type: string \"Hello\", expected internally tagged enum WireGenerator"},
        {"7", "invalid type: integer `7`, expected internally tagged enum WireGenerator"},
        // the tag is read before any field, whatever the keys' order
        {R"({"content": 5, "type": "texts"})", "unknown variant `texts`, expected one of `text`, `solid`, `shape`"},
        // set-aside values: null is a "unit value"
        {R"({"type": "text", "content": null})", "invalid type: unit value, expected a string"},
        {R"({"type": "text", "content": 5})", "invalid type: integer `5`, expected a string"},
        {R"({"type": "text"})", "missing field `content`"},
        {R"({"type": "solid"})", "missing field `rgba`"},
        {R"({"type": "shape", "rgba": [0, 0, 0, 255]})", "missing field `shape`"},
        {R"({"type": "shape"})", "missing field `shape`"},
        {R"({"type": "solid", "rgba": [0, 0, 0]})", "invalid length 3, expected an array of length 4"},
        {R"({"type": "solid", "rgba": [0, 0, 0, 255, 0]})", "invalid length 5, expected 4 elements in sequence"},
        {R"({"type": "solid", "rgba": [0, 0, 0, 255.0]})", "invalid type: floating point `255.0`, expected u8"},
        {R"({"type": "solid", "rgba": [0, 0, 0, 256]})", "invalid value: integer `256`, expected u8"},
        {R"({"type": "solid", "rgba": [-1, 0, 0, 0]})", "invalid value: integer `-1`, expected u8"},
        {R"({"type": "solid", "rgba": [null, 0, 0, 0]})", "invalid type: unit value, expected u8"},
        {R"({"type": "solid", "rgba": null})", "invalid type: unit value, expected an array of length 4"},
        {R"({"type": "solid", "rgba": "#fff"})", "invalid type: string \"#fff\", expected an array of length 4"},
        {R"({"type": "shape", "shape": "star", "rgba": [0, 0, 0, 255]})",
         "unknown variant `star`, expected `rectangle` or `ellipse`"},
        {R"({"type": "shape", "shape": "Ellipse", "rgba": [0, 0, 0, 255]})",
         "unknown variant `Ellipse`, expected `rectangle` or `ellipse`"},
        {R"({"type": "shape", "shape": {"ellipse": 5}, "rgba": [0, 0, 0, 255]})",
         "invalid type: integer `5`, expected unit"},
        {R"({"type": "shape", "shape": {"ellipse": {"a": 1}}, "rgba": [0, 0, 0, 255]})",
         "invalid type: map, expected unit"},
        {R"({"type": "shape", "shape": {}, "rgba": [0, 0, 0, 255]})", "invalid value: map, expected map with a single key"},
        {R"({"type": "shape", "shape": 2, "rgba": [0, 0, 0, 255]})",
         "invalid value: integer `2`, expected variant index 0 <= i < 2"},
        {R"({"type": "shape", "shape": null, "rgba": [0, 0, 0, 255]})",
         "invalid type: unit value, expected string or map"},
        {R"({"type": "shape", "shape": 0.5, "rgba": [0, 0, 0, 255]})",
         "invalid type: floating point `0.5`, expected string or map"},
        {R"({"type": "shape", "shape": "ellipse", "rgba": [0, 0, 0, 255], "width": "wide"})",
         "invalid type: string \"wide\", expected f32"},
        // positional
        {R"(["text", "Hello"])", ""},
        {R"(["text"])", "invalid length 0, expected struct variant WireGenerator::Text with 1 element"},
        {R"(["text", "Hello", 1])", "invalid length 2, expected 1 element in sequence"},
        {R"(["solid"])", "invalid length 0, expected struct variant WireGenerator::Solid with 1 element"},
        {R"(["shape", "ellipse"])", "invalid length 1, expected struct variant WireGenerator::Shape with 4 elements"},
        {R"(["shape", "ellipse", [255, 0, 0, 255]])", ""},
        {R"(["shape", "ellipse", [255, 0, 0, 255], null, 40])", ""},
        {R"(["shape", "ellipse", [255, 0, 0, 255], 1, 2, 3])", "invalid length 5, expected 4 elements in sequence"},
        // a bad field is reported before the leftovers
        {R"(["text", 5, 1])", "invalid type: integer `5`, expected a string"},
        {R"([1, "Hello"])", "invalid type: integer `1`, expected variant identifier"},
    };
    for (const Case& c : cases) {
        Json call = json(R"({"clip": 1})");
        call["generator"] = json(c.generator);
        EXPECT_EQ(outcome<SetGenerator>(call), c.error) << c.generator;
    }

    using G = WireGenerator;
    const auto generator = [](std::string_view text) { return *G::deserialize(json(text)); };
    EXPECT_EQ(generator(R"({"type": "shape", "shape": "ellipse", "rgba": [255, 0, 0, 255]})"),
              (G{G::Shape{WireShape::Ellipse, {255, 0, 0, 255}, {}, {}}}));
    EXPECT_EQ(generator(R"({"type": "shape", "shape": "ellipse", "rgba": [255, 0, 0, 255], "width": 200})"),
              (G{G::Shape{WireShape::Ellipse, {255, 0, 0, 255}, 200.0f, {}}}));
    EXPECT_EQ(generator(R"({"type": "shape", "shape": {"ellipse": {}}, "rgba": [1, 2, 3, 4], "height": null})"),
              (G{G::Shape{WireShape::Ellipse, {1, 2, 3, 4}, {}, {}}}));
    EXPECT_EQ(generator(R"({"type": "shape", "shape": {"rectangle": null}, "rgba": [1, 2, 3, 4], "height": 0.1})"),
              (G{G::Shape{WireShape::Rectangle, {1, 2, 3, 4}, {}, 0.1f}}));
    EXPECT_EQ(generator(R"({"type": "shape", "shape": 1, "rgba": [1, 2, 3, 4]})"),
              (G{G::Shape{WireShape::Ellipse, {1, 2, 3, 4}, {}, {}}}));
    EXPECT_EQ(generator(R"(["shape", "rectangle", [1, 2, 3, 4], 64])"),
              (G{G::Shape{WireShape::Rectangle, {1, 2, 3, 4}, 64.0f, {}}}));
    EXPECT_EQ(generator(R"(["text", "Hello"])"), (G{G::Text{"Hello"}}));
    EXPECT_EQ(generator(R"({"rgba": [0, 0, 0, 255], "type": "solid"})"), (G{G::Solid{{0, 0, 0, 255}}}));
    EXPECT_EQ(*AddGenerated::deserialize(json(R"([3, ["solid", [0, 0, 0, 255]], 0, 5])")),
              (AddGenerated{3, G{G::Solid{{0, 0, 0, 255}}}, 0.0, 5.0}));
}

TEST(WireClips, Schemas) {
    const Json track = build_parameters_schema<AddTrack>();
    EXPECT_EQ(track["required"], json(R"(["kind", "name"])"));
    EXPECT_EQ(track["properties"]["kind"], json(R"({
        "description": "Track lane categories the agent may create or target.\n\nThe engine has more kinds (effect / filter / adjustment lanes); the agent\ncannot create those yet \u2014 it applies effects, filters, and adjustments to\nclips directly instead.",
        "oneOf": [
          {"type": "string", "const": "video", "description": "Footage and other imported picture media."},
          {"type": "string", "const": "audio", "description": "Imported sound media."},
          {"type": "string", "const": "text", "description": "Titles and captions."},
          {"type": "string", "const": "sticker", "description": "Graphic overlays: solid colors and shapes."}]})"));
    EXPECT_EQ(track["properties"]["index"],
              json(R"({"description": "Stack position (0 = bottom layer, composited first). Omit to add on\ntop of the stack.",
                       "format": "uint32", "minimum": 0, "type": ["integer", "null"]})"));

    const Json fill = json(R"({"type": "array", "minItems": 4, "maxItems": 4,
        "items": {"type": "integer", "format": "uint8", "minimum": 0, "maximum": 255},
        "description": "Fill color as `[red, green, blue, alpha]`, each 0-255."})");
    Json shape_member = json(R"({"type": "object", "required": ["type", "shape", "rgba"],
        "description": "A filled vector shape centered on the canvas.",
        "properties": {
          "type": {"type": "string", "const": "shape"},
          "shape": {"type": "string", "enum": ["rectangle", "ellipse"], "description": "Geometry of a generated shape clip."},
          "width": {"type": ["number", "null"], "format": "float",
                    "description": "Width in reference pixels (1080px-tall canvas). Omit to keep the\nclip's current size when editing an existing shape."},
          "height": {"type": ["number", "null"], "format": "float",
                     "description": "Height in reference pixels. Omit to keep the clip's current size."}}})");
    shape_member["properties"]["rgba"] = fill;
    for (const Json& schema : {build_parameters_schema<AddGenerated>(), build_parameters_schema<SetGenerator>()}) {
        const Json& generator = schema["properties"]["generator"];
        EXPECT_EQ(generator["description"].get<std::string>().rfind("The ", 0), 0U);
        ASSERT_EQ(generator["oneOf"].size(), 3U);
        EXPECT_EQ(generator["oneOf"][0]["required"], json(R"(["type", "content"])"));
        EXPECT_EQ(generator["oneOf"][1]["required"], json(R"(["type", "rgba"])"));
        EXPECT_EQ(generator["oneOf"][1]["properties"]["rgba"], fill);
        EXPECT_EQ(generator["oneOf"][2], shape_member);
        EXPECT_FALSE(generator["oneOf"][0].contains("additionalProperties"));
        EXPECT_FALSE(schema.contains("$defs"));
    }
    EXPECT_EQ(build_parameters_schema<SetGenerator>()["properties"]["generator"]["description"],
              "The replacement content, as a tagged object \u2014 e.g.\n"
              "`{\"type\": \"text\", \"content\": \"Hello\"}`,\n"
              "`{\"type\": \"solid\", \"rgba\": [0, 0, 0, 255]}`, or\n"
              "`{\"type\": \"shape\", \"shape\": \"ellipse\", \"rgba\": [255, 0, 0, 255]}`.");

    EXPECT_EQ(build_parameters_schema<DuplicateClip>()["additionalProperties"], false);
    EXPECT_EQ(build_parameters_schema<DuplicateClip>()["required"], json(R"(["clip", "to_track", "start"])"));
    for (const Json& schema : {build_parameters_schema<AddTrack>(), build_parameters_schema<AddClip>(),
                               build_parameters_schema<ExtractAudio>(), build_parameters_schema<AddGenerated>(),
                               build_parameters_schema<SetGenerator>()}) {
        EXPECT_FALSE(write_compact(schema).contains("additionalProperties")) << schema["title"];
    }
    EXPECT_EQ(build_parameters_schema<AddClip>()["required"],
              json(R"(["track", "media", "source_start", "source_duration", "start"])"));
}

}  // namespace
}  // namespace tarvine::ai::wire::dtos
