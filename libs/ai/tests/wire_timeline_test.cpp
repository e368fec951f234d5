#include "tarvine/ai/wire/dtos/timeline.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tarvine/ai/json.hpp"
#include "tarvine/ai/wire/wire_type.hpp"

namespace tarvine::ai::wire::dtos::timeline {
namespace {

Json json(std::string_view text) {
    auto v = parse_json(text);
    EXPECT_TRUE(v.has_value()) << text;
    return v ? *v : Json();
}

// "" when the arguments decode, else the error text.
template <class R>
std::string outcome(const Json& v) {
    auto r = R::deserialize(v);
    return r ? std::string() : r.error().message;
}

const std::map<std::string_view, std::string (*)(const Json&)> kTools = {
    {"split_clip", &outcome<SplitClip>},       {"trim_clip", &outcome<TrimClip>},
    {"move_clip", &outcome<MoveClip>},         {"remove_clip", &outcome<RemoveClip>},
    {"remove_track", &outcome<RemoveTrack>},   {"set_track_enabled", &outcome<SetTrackEnabled>},
    {"set_track_muted", &outcome<SetTrackMuted>}, {"set_track_locked", &outcome<SetTrackLocked>},
    {"ripple_delete", &outcome<RippleDelete>}, {"shift_clips", &outcome<ShiftClips>},
    {"ripple_insert", &outcome<RippleInsert>}, {"link_clips", &outcome<LinkClips>},
    {"unlink_clips", &outcome<UnlinkClips>},   {"add_marker", &outcome<AddMarker>},
    {"remove_marker", &outcome<RemoveMarker>}, {"set_marker", &outcome<SetMarker>},
    {"set_canvas", &outcome<SetCanvas>},
};

constexpr std::string_view kColors =
    "expected one of `teal`, `blue`, `purple`, `pink`, `red`, `orange`, `yellow`, `green`";

TEST(WireTimeline, DecodesOrNamesTheFirstFault) {
    struct Case {
        std::string_view tool;
        std::string_view args;
        std::string error;  // empty: decodes
    };
    const Case cases[] = {
        // ids
        {"split_clip", R"({"clip": 7.0, "at": 2})", "invalid type: floating point `7.0`, expected u64"},
        {"split_clip", R"({"clip": 7.5, "at": 2})", "invalid type: floating point `7.5`, expected u64"},
        {"split_clip", R"({"clip": 1e2, "at": 2})", "invalid type: floating point `100.0`, expected u64"},
        {"split_clip", R"({"clip": -1, "at": 2})", "invalid value: integer `-1`, expected u64"},
        {"split_clip", R"({"clip": "7", "at": 2})", "invalid type: string \"7\", expected u64"},
        {"split_clip", R"({"clip": null, "at": 2})", "invalid type: null, expected u64"},
        {"split_clip", R"({"clip": 0, "at": 2})", ""},
        {"split_clip", R"({"clip": 18446744073709551615, "at": 2})", ""},
        {"remove_marker", R"({"marker": 4.0})", "invalid type: floating point `4.0`, expected u64"},
        {"remove_marker", R"({"marker": -4})", "invalid value: integer `-4`, expected u64"},
        // members in key order: `at` sorts before `clip`
        {"split_clip", R"({"clip": "y", "at": "x"})", "invalid type: string \"x\", expected f64"},
        {"split_clip", R"({"at": 2.5})", "missing field `clip`"},
        {"trim_clip", "{}", "missing field `clip`"},
        {"trim_clip", R"({"clip": 1})", "missing field `start`"},
        {"ripple_insert", R"({"track": 1, "media": 2, "at": 0})", "missing field `source_start`"},
        {"trim_clip", R"({"clip": true})", "invalid type: boolean `true`, expected u64"},
        // an unknown key is skipped whatever its value; keys match exactly
        {"split_clip", R"({"clip": 7, "at": 2.5, "note": {"deep": [1, "x", null]}})", ""},
        {"split_clip", R"({"Clip": 7, "at": 2.5})", "missing field `clip`"},
        {"set_canvas", R"({"extra": -1})", ""},
        // values that are neither object nor array
        {"split_clip", R"("x")", "invalid type: string \"x\", expected struct SplitClip"},
        {"set_canvas", "4", "invalid type: integer `4`, expected struct SetCanvas"},
        {"remove_clip", "null", "invalid type: null, expected struct RemoveClip"},
        // the array form
        {"split_clip", "[4, 2.5]", ""},
        {"split_clip", "[4]", "invalid length 1, expected struct SplitClip with 2 elements"},
        {"split_clip", "[4, 2.5, 1]", "invalid length 3, expected fewer elements in array"},
        {"split_clip", "[4.0, 2.5, 1]", "invalid type: floating point `4.0`, expected u64"},
        {"remove_marker", "[]", "invalid length 0, expected struct RemoveMarker with 1 element"},
        {"remove_track", "[null]", "invalid type: null, expected u64"},
        {"add_marker", "[1.5]", ""},
        {"add_marker", "[]", "invalid length 0, expected struct AddMarker with 3 elements"},
        {"set_marker", "[4, null, \"x\"]", ""},
        {"set_canvas", "[]", ""},
        {"set_canvas", R"(["9:16"])", ""},
        {"set_canvas", R"([null, [0, 0, 0], 1])", "invalid length 3, expected fewer elements in array"},
        // flags, seconds
        {"set_track_muted", R"({"track": 2, "muted": 1})", "invalid type: integer `1`, expected a boolean"},
        {"set_track_muted", R"({"track": 2, "muted": "false"})",
         "invalid type: string \"false\", expected a boolean"},
        {"shift_clips", R"({"track": 1, "from": -3, "delta": -2.5})", ""},
        {"add_marker", R"({"at": [1]})", "invalid type: sequence, expected f64"},
        // id lists
        {"link_clips", R"({"clips": []})", ""},
        {"link_clips", R"({"clips": [1, 2]})", ""},
        {"link_clips", "[[1, 2]]", ""},
        {"link_clips", "[1, 2]", "invalid type: integer `1`, expected a sequence"},
        {"unlink_clips", R"({"clips": 3})", "invalid type: integer `3`, expected a sequence"},
        {"unlink_clips", R"({"clips": [3, -3]})", "invalid value: integer `-3`, expected u64"},
        // texts
        {"add_marker", R"({"at": 1, "name": 5})", "invalid type: integer `5`, expected a string"},
        {"set_marker", R"({"marker": 4, "name": ""})", ""},
        // enumerations
        {"add_marker", R"({"at": 3, "color": "Pink"})", "unknown variant `Pink`, " + std::string(kColors)},
        {"add_marker", R"({"at": 3, "color": "PINK"})", "unknown variant `PINK`, " + std::string(kColors)},
        {"add_marker", R"({"at": 3, "color": ""})", "unknown variant ``, " + std::string(kColors)},
        {"add_marker", R"({"at": 3, "color": {"pink": 1}})", "invalid type: integer `1`, expected unit"},
        {"add_marker", R"({"at": 3, "color": {}})", "invalid value: map, expected map with a single key"},
        {"add_marker", R"({"at": 3, "color": {"pink": null, "red": null}})",
         "invalid value: map, expected map with a single key"},
        {"add_marker", R"({"at": 3, "color": {"Pink": null}})", "unknown variant `Pink`, " + std::string(kColors)},
        {"add_marker", R"({"at": 3, "color": 4})", "invalid type: integer `4`, expected string or map"},
        {"add_marker", R"({"at": 3, "color": true})", "invalid type: boolean `true`, expected string or map"},
        {"set_canvas", R"({"aspect": "16x9"})",
         "unknown variant `16x9`, expected one of `auto`, `16:9`, `9:16`, `1:1`, `4:5`, `21:9`"},
        {"set_canvas", R"({"aspect": "AUTO"})",
         "unknown variant `AUTO`, expected one of `auto`, `16:9`, `9:16`, `1:1`, `4:5`, `21:9`"},
        {"set_canvas", R"({"aspect": null})", ""},
        // fixed arrays
        {"set_canvas", R"({"background": [255, 255, 255]})", ""},
        {"set_canvas", R"({"background": [0, 0]})", "invalid length 2, expected an array of length 3"},
        {"set_canvas", R"({"background": [0, 0, 0, 0]})", "invalid length 4, expected fewer elements in array"},
        {"set_canvas", R"({"background": [256, 0, 0]})", "invalid value: integer `256`, expected u8"},
        {"set_canvas", R"({"background": [-1, 0, 0]})", "invalid value: integer `-1`, expected u8"},
        {"set_canvas", R"({"background": [0.5, 0, 0]})", "invalid type: floating point `0.5`, expected u8"},
        {"set_canvas", R"({"background": "#000000"})",
         "invalid type: string \"#000000\", expected an array of length 3"},
    };
    for (const Case& c : cases) {
        const auto decode = kTools.at(c.tool);
        EXPECT_EQ(decode(json(c.args)), c.error) << c.tool << " " << c.args;
    }
}

TEST(WireTimeline, DecodedValues) {
    EXPECT_EQ(*SplitClip::deserialize(json(R"({"clip": 7, "at": 2})")), (SplitClip{7, 2.0}));
    EXPECT_EQ(*SplitClip::deserialize(json("[4, 2.5]")), (SplitClip{4, 2.5}));
    EXPECT_EQ(*ShiftClips::deserialize(json(R"({"delta": -2.5, "from": 10, "track": 1})")),
              (ShiftClips{1, 10.0, -2.5}));
    EXPECT_EQ(*RippleInsert::deserialize(json("[1, 2, 0.5, 3, 9]")), (RippleInsert{1, 2, 0.5, 3.0, 9.0}));

    // Same arguments, distinct records: the tool decides which one it is.
    EXPECT_EQ(*RemoveClip::deserialize(json(R"({"clip": 4})")), RemoveClip{4});
    EXPECT_EQ(*RippleDelete::deserialize(json(R"({"clip": 4})")), RippleDelete{4});

    // Lists keep order and repeats, of any length.
    EXPECT_EQ(LinkClips::deserialize(json(R"({"clips": [3, 3, 5]})"))->clips,
              (std::vector<std::uint64_t>{3, 3, 5}));
    Json many = Json::array();
    for (std::uint64_t i = 0; i < 65; ++i) many.push_back(i);
    EXPECT_EQ(LinkClips::deserialize(Json{{"clips", many}})->clips.size(), 65U);
    EXPECT_EQ(UnlinkClips::deserialize(Json{{"clips", many}})->clips.size(), 65U);

    // Absent and null optional fields alike are not given.
    const AddMarker bare{12.5, std::nullopt, std::nullopt};
    EXPECT_EQ(*AddMarker::deserialize(json(R"({"at": 12.5})")), bare);
    EXPECT_EQ(*AddMarker::deserialize(json(R"({"at": 12.5, "name": null, "color": null})")), bare);
    EXPECT_EQ(*AddMarker::deserialize(json(R"([12.5, null])")), bare);
    EXPECT_EQ(*AddMarker::deserialize(json(R"({"at": 3, "color": "pink"})"))->color, WireMarkerColor::Pink);
    EXPECT_EQ(*AddMarker::deserialize(json(R"({"at": 3, "color": {"pink": null}})"))->color,
              WireMarkerColor::Pink);
    EXPECT_EQ(*SetMarker::deserialize(json(R"({"marker": 4})")), (SetMarker{4, {}, {}, {}}));
    EXPECT_EQ(*SetMarker::deserialize(json(R"({"marker": 4, "name": ""})"))->name, std::string());
    EXPECT_EQ(*SetMarker::deserialize(json(R"([4, 1, "Drop", "green"])")),
              (SetMarker{4, 1.0, "Drop", WireMarkerColor::Green}));

    EXPECT_EQ(*SetCanvas::deserialize(json("{}")), SetCanvas{});
    EXPECT_EQ(*SetCanvas::deserialize(json("[]")), SetCanvas{});
    EXPECT_EQ(*SetCanvas::deserialize(json(R"(["9:16"])")), (SetCanvas{WireCanvasAspect::Ratio9x16, {}}));
    EXPECT_EQ(*SetCanvas::deserialize(json(R"([null, [1, 2, 3]])")),
              (SetCanvas{{}, std::array<std::uint8_t, 3>{1, 2, 3}}));
    EXPECT_EQ(*SetCanvas::deserialize(json(R"({"aspect": "auto"})"))->aspect, WireCanvasAspect::Auto);
    EXPECT_EQ(*SetCanvas::deserialize(json(R"({"aspect": "21:9"})"))->aspect, WireCanvasAspect::Ratio21x9);
    EXPECT_EQ(wire_name(WireCanvasAspect::Ratio4x5), "4:5");
}

TEST(WireTimeline, SchemasTellTheModelTheShapes) {
    EXPECT_EQ(write_compact(build_parameters_schema<SetTrackMuted>()),
              R"({"$schema":"https://json-schema.org/draft/2020-12/schema",)"
              R"("description":"Toggle whether an audio track is silenced.",)"
              R"("properties":{"muted":{"type":"boolean"},)"
              R"("track":{"format":"uint64","minimum":0,"type":"integer"}},)"
              R"("required":["track","muted"],"title":"SetTrackMuted","type":"object"})");
    EXPECT_EQ(write_compact(build_parameters_schema<RemoveMarker>()),
              R"({"$schema":"https://json-schema.org/draft/2020-12/schema",)"
              R"("description":"Remove a timeline marker.",)"
              R"("properties":{"marker":{"description":"The marker to remove.","format":"uint64",)"
              R"("minimum":0,"type":"integer"}},"required":["marker"],"title":"RemoveMarker","type":"object"})");

    const Json canvas = build_parameters_schema<SetCanvas>();
    EXPECT_FALSE(canvas.contains("required"));
    EXPECT_EQ(canvas["properties"]["aspect"],
              json(R"({"anyOf": [
                  {"description": "Canvas aspect-ratio presets the agent may pick.",
                   "oneOf": [{"type": "string", "enum": ["16:9", "9:16", "1:1", "4:5", "21:9"]},
                             {"type": "string", "const": "auto",
                              "description": "Follow the footage: canvas shape and size derive from the largest\nvideo media on the timeline (the default)."}]},
                  {"type": "null"}],
                 "description": "Canvas aspect preset: \"auto\" follows the footage; \"16:9\", \"9:16\",\n\"1:1\", \"4:5\", and \"21:9\" fix the shape (clips re-fit automatically).\nOmit to keep the current preset."})"));
    EXPECT_EQ(canvas["properties"]["background"],
              json(R"({"type": ["array", "null"],
                       "items": {"type": "integer", "format": "uint8", "minimum": 0, "maximum": 255},
                       "minItems": 3, "maxItems": 3,
                       "description": "Canvas background color as `[red, green, blue]`, each 0-255. Omit\nto keep the current background."})"));

    const Json marker = build_parameters_schema<SetMarker>();
    EXPECT_EQ(marker["required"], json(R"(["marker"])"));
    EXPECT_EQ(marker["properties"]["color"],
              json(R"({"type": ["string", "null"],
                       "enum": ["teal", "blue", "purple", "pink", "red", "orange", "yellow", "green", null],
                       "description": "New flag color. Omit to keep the color."})"));
    EXPECT_EQ(marker["properties"]["at"],
              json(R"({"type": ["number", "null"], "format": "double",
                       "description": "New timeline position in seconds. Omit to keep the position."})"));

    EXPECT_EQ(build_parameters_schema<LinkClips>()["properties"]["clips"],
              json(R"({"type": "array", "items": {"type": "integer", "format": "uint64", "minimum": 0},
                       "minItems": 2, "maxItems": 64, "description": "Ids of the clips to link (at least two)."})"));
    const Json unlink = build_parameters_schema<UnlinkClips>()["properties"]["clips"];
    EXPECT_EQ(unlink["minItems"], 1);
    EXPECT_EQ(unlink["maxItems"], 64);
    EXPECT_FALSE(unlink.contains("minLength"));

    // The record's own texts go out exactly, line feeds included.
    const Json add = build_parameters_schema<AddMarker>();
    EXPECT_EQ(add["description"],
              "Drop a named, colored marker on the timeline ruler \u2014 an anchor for\n"
              "navigation and for aligning edits (\"cut at the marker\", beat sync).");
    EXPECT_EQ(add["required"], json(R"(["at"])"));
    EXPECT_EQ(add["title"], "AddMarker");
}

}  // namespace
}  // namespace tarvine::ai::wire::dtos::timeline
