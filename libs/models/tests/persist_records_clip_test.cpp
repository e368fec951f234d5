#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "persist_records_util.hpp"

using namespace records_test;
using tarvine::core::Rational;
using tarvine::core::RationalTime;
using tarvine::core::TimeRange;

namespace {

struct Case {
    const char* text;
    std::string want;  // "ok" or the exact error
};

template <class R>
void expect_cases(const std::vector<Case>& cases, R&& read) {
    for (const Case& c : cases) {
        EXPECT_EQ(error_text(read(json(c.text))), c.want) << c.text;
    }
}

const TimeRange kRange{{0, {30, 1}}, {30, {30, 1}}};

Clip media_clip(std::uint64_t id) {
    return Clip::make(ClipId{id}, clip_source::Media{MediaId{4}, kRange}, kRange);
}

constexpr const char* kContent = R"({"Media": {"media": 4, "source": [[0, [30, 1]], [30, [30, 1]]]}})";
constexpr const char* kTimeline = R"([[0, [30, 1]], [30, [30, 1]]])";

std::string clip_json(const std::string& extra) {
    return std::string(R"({"id": 3, "content": )") + kContent + R"(, "timeline": )" + kTimeline +
           extra + "}";
}

// Keys of the written clip object, in written order.
std::vector<std::string> written_keys(const Clip& c) {
    const JsonValue v = json(written(c, write_clip));
    // The parsed object is sorted; recover the written order from the text.
    const std::string text = written(c, write_clip);
    std::vector<std::string> keys;
    std::size_t pos = 0;
    while ((pos = text.find("\n  \"", pos)) != std::string::npos) {
        pos += 4;
        const std::size_t end = text.find('"', pos);
        keys.push_back(text.substr(pos, end - pos));
    }
    EXPECT_EQ(keys.size(), v.get_if<JsonObject>()->size());
    return keys;
}

TEST(ClipWriting, NeutralClipHasFiveKeys) {
    EXPECT_EQ(written_keys(media_clip(3)),
              (std::vector<std::string>{"id", "content", "timeline", "link", "transform"}));
    EXPECT_NE(written(media_clip(3), write_clip).find("\"link\": null"), std::string::npos);
}

TEST(ClipWriting, SkipRules) {
    struct Rule {
        const char* name;
        void (*change)(Clip&);
        bool written;
    };
    const Rule rules[] = {
        {"speed", [](Clip& c) { c.speed = {2, 2}; }, false},
        {"speed", [](Clip& c) { c.speed = {0, 0}; }, false},
        {"speed", [](Clip& c) { c.speed = {1, 2}; }, true},
        {"preserve_pitch", [](Clip& c) { c.preserve_pitch = false; }, true},
        {"volume", [](Clip& c) { c.volume = Param<float>(1.0F); }, false},
        {"volume", [](Clip& c) { c.volume = Param<float>(1.5F); }, true},
        {"volume", [](Clip& c) { c.volume = Param<float>::keyframed({{0, 1.0F, {}, {}}}); }, true},
        {"pan", [](Clip& c) { c.pan = Param<float>(-0.0F); }, false},
        {"motion_blur", [](Clip& c) { c.motion_blur.samples = 16; }, true},
        {"motion_blur", [](Clip& c) { c.motion_blur.enabled = true; }, true},
        {"crop", [](Clip& c) { c.crop = Param<CropRect>(CropRect{0, 0, 1, 0.5F}); }, true},
        {"adjust", [](Clip& c) { c.adjust.hue = Param<float>::keyframed({{0, 0.0F, {}, {}}}); }, true},
        {"adjust", [](Clip& c) { c.adjust.hue = Param<float>(-0.0F); }, false},
        {"styles", [](Clip& c) { c.styles.glow = LayerGlow{Rgba{}, 1.0F, 0.5F}; }, true},
        {"fade_in", [](Clip& c) { c.fade_in = 5; }, true},
        {"blend_mode", [](Clip& c) { c.blend_mode = BlendMode::Exclusion; }, true},
    };
    for (const Rule& r : rules) {
        Clip c = media_clip(3);
        r.change(c);
        const auto keys = written_keys(c);
        const bool has = std::find(keys.begin(), keys.end(), r.name) != keys.end();
        EXPECT_EQ(has, r.written) << r.name;
        auto back = read_clip(json(written(c, write_clip)));
        ASSERT_TRUE(back) << error_text(back);
        if (r.written) {
            EXPECT_EQ(*back, c) << r.name;
        }
    }
    Clip c = media_clip(3);
    c.preserve_pitch = false;
    c.speed_curve = Param<float>(2.0F);
    c.volume = Param<float>(0.5F);
    const auto keys = written_keys(c);
    EXPECT_EQ(std::vector<std::string>(keys.begin() + 5, keys.end()),
              (std::vector<std::string>{"speed_curve", "preserve_pitch", "volume"}));
    // A neutral speed that is left out reads back as 1/1.
    Clip two = media_clip(3);
    two.speed = {2, 2};
    EXPECT_EQ(read_clip(json(written(two, write_clip)))->speed, (Rational{1, 1}));
}

Clip full_clip() {
    Clip c = media_clip(9);
    generator::Shape shape;
    shape.shape = shape::Star{5, Param<float>(0.4F)};
    shape.corner_radius = Param<float>::keyframed({{0, 0.0F, {}, {}}});
    shape.stroke = ShapeStroke{Rgba{1, 2, 3, 4}, Param<float>(2.0F)};
    c.content = Generator{shape};
    c.freeze_frame = true;
    c.link = LinkId{77};
    c.transform.anchor_point = Param<Vec2>(Vec2{0.5F, 0.6F});
    c.transform.scale = Param<Scale2>(Scale2{1, 2});
    c.blend_mode = BlendMode::ColorDodge;
    c.motion_blur = MotionBlur{true, 90.0F, 16};
    c.styles.shadow = LayerShadow{Rgba{0, 0, 0, 128}, Vec2{3, 4}, 2.0F};
    c.styles.glow = LayerGlow{Rgba{255, 255, 0, 255}, 4.0F, 0.5F};
    c.styles.outline = LayerOutline{Rgba{1, 1, 1, 1}, 1.0F};
    c.styles.background = LayerBackground{Rgba{9, 9, 9, 9}, 6.0F, 0.25F};
    c.speed = {1, 2};
    c.reversed = true;
    c.speed_curve = Param<float>::keyframed({{0, 1.0F, {}, {}}, {1000, 2.0F, Easing::ease_in(), {}}});
    c.preserve_pitch = false;
    c.volume = Param<float>(0.5F);
    c.pan = Param<float>(-1.0F);
    c.fade_in = 3;
    c.fade_out = 5;
    c.denoise = true;
    c.crop = Param<CropRect>(CropRect{0.1F, 0.1F, 0.8F, 0.8F});
    c.flip_h = true;
    c.flip_v = true;
    EffectInstance fx;
    fx.effect_id = "glow";
    fx.params = {{"threshold", Param<float>(0.5F)}, {"intensity", Param<float>(1.5F)}, {"", 0.0F}};
    fx.color_params = {{"tint", Param<Rgba>(Rgba{1, 2, 3, 255})}};
    fx.vec2_params = {{"offset", Param<Vec2>(Vec2{1, -1})}};
    c.effects = {fx, EffectInstance{"blur", {}, {}, {}}};
    c.beats = {3, -1, 3};
    c.mask = Mask{MaskKind::Star, 0.1F, Vec2{0.5F, 0.5F}, Vec2{2, 2}, 45.0F, 0.3F, true};
    c.chroma_key = ChromaKey{{0, 255, 0}, 0.4F, 0.0F};
    c.stabilize = StabilizeLevel::MaxSmooth;
    c.filter = Filter{"warm", 0.8000001F};
    c.lut = Lut{"C:\\luts\\a.cube", 0.8F};
    c.adjust.brightness = Param<float>(0.2F);
    c.adjust.vignette = Param<float>(0.3F);
    c.animation_in = AnimationRef{"fade_in", 1.0000001F, 1.0F, 2.0F};
    c.animation_out = AnimationRef{"fade_out", 0.99999994F, 1.0F, 1.0F};
    c.animation_combo = AnimationRef{"wiggle", 2.0F, 0.5F, 1.0F};
    c.audio_role = AudioRole::Voiceover;
    c.replaceable = Replaceable{2, SlotMedia::ImageOnly, std::string("Photo")};
    c.text_editable = true;
    return c;
}

TEST(ClipWriting, EveryFieldRoundTrips) {
    const Clip c = full_clip();
    EXPECT_EQ(written_keys(c).size(), 35U);
    Clip back = round_trip(c, write_clip, read_clip);
    // 0.99999994 is within one epsilon of 1 and reads back as the neutral 1.
    ASSERT_TRUE(back.animation_out);
    EXPECT_EQ(back.animation_out->speed, 1.0F);
    back.animation_out->speed = 0.99999994F;
    EXPECT_EQ(back, c);
}

TEST(ClipReading, DefaultsAndRequiredKeys) {
    auto minimal = read_clip(json(clip_json("")));
    ASSERT_TRUE(minimal) << error_text(minimal);
    Clip want = media_clip(3);
    EXPECT_EQ(*minimal, want);
    expect_cases(
        {
            {R"({"timeline": [[0, [1, 1]], [1, [1, 1]]]})", "missing field `id`"},
            {(std::string(R"({"id": 1, "content": )") + kContent + "}").c_str(), "missing field `timeline`"},
            {"\"clip\"", "invalid type: string \"clip\", expected a clip object"},
            {"5", "invalid type: integer `5`, expected a clip object"},
        },
        read_clip);
    const std::string cases[][2] = {
        {clip_json(R"(, "freeze_frame": 1)"), "invalid type: integer `1`, expected a boolean"},
        {clip_json(R"(, "VOLUME": "loud")"), "ok"},
        {clip_json(R"(, "effects": null)"), "invalid type: null, expected a sequence"},
        {clip_json(R"(, "motion_blur": null)"), "invalid type: null, expected a motion blur object"},
        {clip_json(R"(, "mask": null, "lut": null, "stabilize": null, "audio_role": null)"), "ok"},
        {clip_json(R"(, "audio_role": "voiceover")"), "ok"},
        {clip_json(R"(, "audio_role": {"voiceover": null})"), "ok"},
        {clip_json(R"(, "audio_role": {})"), "invalid value: map, expected map with a single key"},
        {clip_json(R"(, "audio_role": {"music": 1})"), "invalid type: integer `1`, expected unit"},
        {clip_json(R"(, "audio_role": "Music")"),
         "unknown variant `Music`, expected one of `music`, `sfx`, `voiceover`, `extracted`"},
        {clip_json(R"(, "audio_role": 2)"), "invalid type: integer `2`, expected string or map"},
        // The key first in byte order reports: "adjust" sorts before "id".
        {R"({"id": -1, "adjust": 5, "content": 1, "timeline": 1})",
         "invalid type: integer `5`, expected a color adjustments object"},
        {clip_json(R"(, "stabilize": "rec")"),
         "unknown variant `rec`, expected one of `recommended`, `smooth`, `max_smooth`"},
        {clip_json(R"(, "blend_mode": "Multiply")"),
         "unknown variant `Multiply`, expected one of `normal`, `darken`, `multiply`, `color_burn`, "
         "`lighten`, `screen`, `color_dodge`, `add`, `overlay`, `soft_light`, `hard_light`, "
         "`difference`, `exclusion`"},
        {clip_json(R"(, "blend_mode": {"multiply": null, "screen": null})"),
         "invalid value: map, expected map with a single key"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_text(read_clip(json(c[0]))), c[1]) << c[0];
    }
    auto role = read_clip(json(clip_json(R"(, "audio_role": {"voiceover": null})")));
    EXPECT_EQ(role->audio_role, AudioRole::Voiceover);
}

TEST(ClipReading, ArrayForm) {
    const std::string two = std::string("[3, ") + kContent + "]";
    EXPECT_EQ(error_text(read_clip(json(two))),
              "invalid length 2, expected an array of 35 clip fields");
    const std::string three = std::string("[3, ") + kContent + ", " + kTimeline + "]";
    auto c = read_clip(json(three));
    ASSERT_TRUE(c) << error_text(c);
    EXPECT_EQ(*c, media_clip(3));
    std::string many = std::string("[3, ") + kContent + ", " + kTimeline;
    for (int i = 3; i < 36; ++i) {
        many += i == 4 ? ", null" : i == 35 ? ", 0" : ", {}";
    }
    many += "]";
    // Elements 3.. hold {} where a boolean is expected: the first fails.
    EXPECT_EQ(error_text(read_clip(json(many))), "invalid type: map, expected a boolean");
    const Clip full = full_clip();
    // The array form of the written values reads the same clip.
    JsonValue obj = json(written(full, write_clip));
    JsonArray arr;
    for (const char* k : {"id", "content", "timeline", "freeze_frame", "link", "transform", "blend_mode",
                          "motion_blur", "styles", "speed", "reversed", "speed_curve", "preserve_pitch",
                          "volume", "pan", "fade_in", "fade_out", "denoise", "crop", "flip_h", "flip_v",
                          "effects", "beats", "mask", "chroma_key", "stabilize", "filter", "lut", "adjust",
                          "animation_in", "animation_out", "animation_combo", "audio_role", "replaceable",
                          "text_editable"}) {
        arr.push_back(*obj.find(k));
    }
    auto from_array = read_clip(JsonValue(arr));
    ASSERT_TRUE(from_array) << error_text(from_array);
    EXPECT_EQ(*from_array, *read_clip(obj));
    arr.push_back((*arr.begin()));
    const JsonValue too_long(std::move(arr));
    EXPECT_EQ(error_text(read_clip(too_long)), "invalid length 36, expected fewer elements in array");
}

TEST(ClipReading, IdsRaiseTheirCounters) {
    auto c = read_clip(json(R"({"id": 4100, "link": 5100, "content": {"Media": {"media": 6100, "source": )"
                            R"([[0, [1, 1]], [1, [1, 1]]]}}, "timeline": [[0, [1, 1]], [1, [1, 1]]]})"));
    ASSERT_TRUE(c) << error_text(c);
    EXPECT_GE(ClipId::peek_counter(), 4101U);
    EXPECT_GE(LinkId::peek_counter(), 5101U);
    EXPECT_GE(MediaId::peek_counter(), 6101U);
    // A fresh link can no longer take the file's link id.
    EXPECT_GT(LinkId::next()->value, 5100U);
}

TEST(LookReading, RecordsAndTheirErrors) {
    expect_cases({{"{}", "ok"},
                  {"[]", "ok"},
                  {R"({"scale": [1]})", "data did not match any form of a parameter (a value or {\"kf\": [keyframes]})"}},
                 read_transform);
    EXPECT_EQ(*read_transform(json("[]")), AnimatedTransform{});
    expect_cases({{"{}", "ok"},
                  {"[true]", "ok"},
                  {R"({"shutter_deg": 90})", "ok"},
                  {R"({"samples": -1})", "invalid value: integer `-1`, expected u32"},
                  {R"({"samples": 8.0})", "invalid type: floating point `8.0`, expected u32"},
                  // Edits accept 2..=32 samples; the renderer loops over them.
                  {R"({"samples": 4294967295})", "motion blur samples = 4294967295 out of range [2, 32]"},
                  {R"({"samples": 1})", "motion blur samples = 1 out of range [2, 32]"}},
                 read_motion_blur);
    EXPECT_EQ(read_motion_blur(json("[true]"))->enabled, true);
    expect_cases({{R"({"effect_id": "glow", "enabled": false})", "ok"},
                  {"{}", "missing field `effect_id`"},
                  {"[]", "invalid length 0, expected an array of 4 effect instance fields"},
                  {R"({"effect_id": "x", "params": {"a": 1}})", "invalid type: map, expected a sequence"},
                  {R"({"effect_id": "x", "params": [["a"]]})", "invalid length 1, expected a tuple of size 2"},
                  {R"({"effect_id": "x", "params": [[1, 2]]})", "invalid type: integer `1`, expected a string"}},
                 read_effect_instance);
    expect_cases({{R"({"kind": "circle"})", "ok"},
                  {R"({"feather": 0.1})", "missing field `kind`"},
                  {R"({"kind": "Circle"})",
                   "unknown variant `Circle`, expected one of `linear`, `mirror`, `circle`, `rectangle`, "
                   "`heart`, `star`"},
                  {"[\"linear\", 0, [0, 0], [1, 1], 0, 0, false, 1]",
                   "invalid length 8, expected fewer elements in array"}},
                 read_mask);
    EXPECT_EQ(*read_mask(json(R"(["linear"])")), Mask{});
    expect_cases({{R"({"rgb": [0, 255, 0]})", "ok"},
                  {R"({"rgb": [0, 255]})", "invalid length 2, expected an array of length 3"},
                  {R"({"rgb": [0, 256, 0]})", "invalid value: integer `256`, expected u8"},
                  {R"({"strength": 1})", "missing field `rgb`"}},
                 read_chroma_key);
    expect_cases({{R"({"intensity": 0.5})", "missing field `id`"},
                  {R"({"id": "warm", "intensity": null})", "data did not match any form of a parameter (a value or {\"kf\": [keyframes]})"}},
                 read_filter);
    EXPECT_EQ(read_filter(json(R"({"id": "warm"})"))->intensity, Param<float>(0.8F));
    expect_cases({{"[]", "invalid length 0, expected an array of 2 lut fields"},
                  {"{}", "missing field `path`"}},
                 read_lut);
    expect_cases({{R"({"id": "fade_in", "speed": 2})", "ok"},
                  {R"({"id": "fade_in", "speed": "fast"})", "invalid type: string \"fast\", expected f32"}},
                 read_animation_ref);
    expect_cases({{R"({"left": 40, "right": 41, "transition_id": "crossfade", "duration": 12})", "ok"},
                  {R"({"left": 40, "right": 41, "transition_id": "crossfade"})", "missing field `duration`"},
                  {"{}", "missing field `left`"},
                  {R"([40, 41, "crossfade"])", "invalid length 3, expected an array of 4 transition fields"},
                  {R"([40, 41, "crossfade", 12, 0])", "invalid length 5, expected fewer elements in array"},
                  {R"({"left": -1})", "invalid value: integer `-1`, expected u64"},
                  {R"({"left": 40.0})", "invalid type: floating point `40.0`, expected u64"},
                  {R"({"duration": 12.5})", "invalid type: floating point `12.5`, expected i64"},
                  {R"({"transition_id": 7})", "invalid type: integer `7`, expected a string"}},
                 read_transition);
    expect_cases({{"{}", "ok"},
                  {R"({"glow": null, "extra": 1})", "ok"},
                  {R"({"shadow": {"rgba": [0, 0, 0, 255], "blur": 1}})", "missing field `offset`"},
                  {R"({"shadow": {}})", "missing field `rgba`"},
                  {R"({"glow": [[0, 0, 0, 255], 1]})", "invalid length 2, expected an array of 3 layer glow fields"},
                  {R"({"outline": 3})", "invalid type: integer `3`, expected a layer outline object"},
                  {"[null, null, null, null, null]", "invalid length 5, expected fewer elements in array"}},
                 read_layer_styles);
    expect_cases({{"\"recommended\"", "ok"}, {R"({"smooth": 1})", "invalid type: integer `1`, expected unit"}},
                 read_stabilize_level);
}

TEST(LookWriting, SkipRules) {
    EXPECT_EQ(written(Filter{"warm", 0.8F}, write_filter), "{\n  \"id\": \"warm\"\n}\n");
    EXPECT_EQ(written(ChromaKey{{0, 255, 0}, 0.0F, -0.0F}, write_chroma_key),
              "{\n  \"rgb\": [\n    0,\n    255,\n    0\n  ]\n}\n");
    EXPECT_EQ(written(AnimationRef{"fade_in", 0.99999994F, 1, 1}, write_animation_ref),
              "{\n  \"id\": \"fade_in\"\n}\n");
    EXPECT_EQ(written(Transition{"crossfade", ClipId{1}, ClipId{2}, 24}, write_transition),
              "{\n  \"left\": 1,\n  \"right\": 2,\n  \"transition_id\": \"crossfade\",\n  \"duration\": 24\n}\n");
    Mask m;
    m.invert = true;
    EXPECT_EQ(written(m, write_mask), "{\n  \"kind\": \"linear\",\n  \"invert\": true\n}\n");
    EffectInstance e{"glow", {{"threshold", 1.0F}, {"intensity", 2.0F}}, {}, {}};
    const std::string t = written(e, write_effect_instance);
    EXPECT_LT(t.find("\"intensity\""), t.find("\"threshold\""));
    EXPECT_EQ(round_trip(e, write_effect_instance, read_effect_instance), e);
}

TEST(TextStyleRecords, DefaultsWrittenFormAndErrors) {
    EXPECT_EQ(*read_text_style(json("{}")), TextStyle{});
    EXPECT_EQ(*read_text_style(json("[]")), TextStyle{});
    EXPECT_EQ(read_text_style(json(R"(["Inter"])"))->font, "Inter");
    EXPECT_EQ(written(TextStyle{}, write_text_style),
              "{\n  \"font\": \"\",\n  \"size\": 90.0,\n  \"bold\": false,\n  \"italic\": false,\n"
              "  \"underline\": false,\n  \"case\": \"Normal\",\n  \"fill\": [\n    255,\n    255,\n"
              "    255,\n    255\n  ],\n  \"letter_spacing\": 0.0,\n  \"line_spacing\": 1.2,\n"
              "  \"align_h\": \"Center\",\n  \"align_v\": \"Middle\",\n  \"wrap\": true,\n"
              "  \"stroke\": null,\n  \"background\": null,\n  \"shadow\": null\n}\n");
    TextStyle s;
    s.font = "Noto \"Sans\"";
    s.case_ = TextCase::Title;
    s.align_h = TextAlignH::Right;
    s.stroke = TextStroke{Rgba{0, 0, 0, 255}, Param<float>::keyframed({{0, 1.0F, {}, {}}})};
    s.background = TextBackground{Rgba{1, 2, 3, 4}, 0.5F};
    s.shadow = TextShadow{Rgba{5, 6, 7, 8}, 0.25F, 3.0F};
    s.effect_preset = "neon";
    EXPECT_EQ(round_trip(s, write_text_style, read_text_style), s);
    expect_cases({{R"({"bold": null})", "invalid type: null, expected a boolean"},
                  {R"({"bold": "true"})", "invalid type: string \"true\", expected a boolean"},
                  {R"({"font": null})", "invalid type: null, expected a string"},
                  {R"({"stroke": {"rgba": [0, 0, 0, 255]}})", "missing field `width`"},
                  {R"({"stroke": {}})", "missing field `rgba`"},
                  {R"({"stroke": "thin"})", "invalid type: string \"thin\", expected a text stroke object"},
                  {R"({"shadow": [[0, 0, 0, 255], 1]})", "invalid length 2, expected an array of 3 text shadow fields"},
                  {R"({"align_h": "center"})", "unknown variant `center`, expected one of `Left`, `Center`, `Right`"},
                  {R"({"align_h": {"Left": null}})", "ok"},
                  {R"({"align_h": 1})", "invalid type: integer `1`, expected string or map"},
                  {R"({"case": "upper"})",
                   "unknown variant `upper`, expected one of `Normal`, `Upper`, `Lower`, `Title`"},
                  {"[\"\", 90, false, false, false, \"Normal\", [255, 255, 255, 255], 0, 1.2, \"Center\", "
                   "\"Middle\", true, null, null, null, null, 1]",
                   "invalid length 17, expected fewer elements in array"}},
                 read_text_style);
}

TEST(GeneratorRecords, FormsAndErrors) {
    auto gen = [](const char* text) { return read_generator(json(text)); };
    EXPECT_EQ(*gen("\"Adjustment\""), Generator{generator::Adjustment{}});
    EXPECT_EQ(*gen(R"({"Adjustment": null})"), Generator{generator::Adjustment{}});
    EXPECT_EQ(*gen("\"Sticker\""), Generator{generator::Sticker{}});
    EXPECT_EQ(*gen(R"({"Sticker": {}})"), Generator{generator::Sticker{}});
    EXPECT_EQ(*gen(R"({"Text": {"content": "Hi"}})"), (Generator(generator::Text{"Hi", TextStyle{}})));
    generator::Shape ellipse;
    ellipse.shape = shape::Ellipse{};
    EXPECT_EQ(*gen(R"({"Shape": {"shape": "Ellipse"}})"), Generator{ellipse});
    const std::string names = "one of `Text`, `SolidColor`, `Shape`, `Sticker`, `Lottie`, `Effect`, `Filter`, `Adjustment`";
    expect_cases({{R"({"Adjustment": {}})", "invalid type: map, expected unit"},
                  {"\"Text\"", "unknown variant `Text`, expected " + names},
                  {"\"text\"", "unknown variant `text`, expected " + names},
                  {R"({"Text": {"style": {}}})", "missing field `content`"},
                  {R"({"Text": ["Hi"]})", "invalid type: sequence, expected an object of the Text fields"},
                  {R"({"Shape": {"rgba": [0, 0, 0, 255]}})", "missing field `shape`"},
                  {R"({"Shape": {"shape": "Star"}})", "invalid type: a variant name without fields, expected an object of the variant's fields"},
                  {R"({"Shape": {"shape": {"Polygon": {}}}})", "missing field `sides`"},
                  {R"({"Shape": {"shape": {"Polygon": {"sides": 6}, "Star": {"points": 5}}}})",
                   "invalid value: map, expected map with a single key"},
                  {R"({"Shape": {"shape": {"Path": {"points": [], "closed": 1}}}})",
                   "invalid type: integer `1`, expected a boolean"},
                  {R"({"Shape": {"shape": "Path"}})", "invalid type: a variant name without fields, expected the variant's value"},
                  {R"({"Shape": {"shape": "Rectangle", "stroke": {"rgba": [0, 0, 0, 255]}}})",
                   "missing field `width`"},
                  {R"({"Text": {"content": "a"}, "Effect": null})", "invalid length 2, expected fewer elements in map"},
                  {R"({"Text": {"content": "a"}, "Aaa": null})", "unknown variant `Aaa`, expected " + names},
                  {"null", "invalid type: null, expected a Generator variant (bare string or single-key map)"},
                  {"3", "invalid type: integer `3`, expected a Generator variant (bare string or single-key map)"},
                  {"[]", "invalid type: sequence, expected a Generator variant (bare string or single-key map)"},
                  {"{}", "invalid type: map, expected enum"},
                  {R"({"Lottie": {"path": "a.json", "width": 10}})", "missing field `height`"},
                  {R"({"Lottie": {"path": "a.json", "width": -1, "height": 1}})",
                   "invalid value: integer `-1`, expected u32"},
                  {R"({"SolidColor": {"rgba": 3}})", "invalid type: integer `3`, expected an array of length 4"}},
                 read_generator);
    auto path = read_shape(json(R"({"Path": [[], true]})"));
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, (Shape{shape::Path{ShapePath{{}, true}}}));
    EXPECT_EQ(error_text(read_shape(json(R"({"Path": [[[[0, 0], [0, 0]]], true]})"))),
              "invalid length 2, expected an array of 3 shape path point fields");
    EXPECT_EQ(*read_shape(json(R"({"Heart": null})")), Shape{shape::Heart{}});
    EXPECT_EQ(*read_shape(json(R"({"Star": {"points": 5}})")), (Shape{shape::Star{5, 0.5F}}));
}

// Counts that size loops and buffers downstream are held to the ranges the
// edits accept.
TEST(GeneratorRecords, CountsAreBoundedOnLoad) {
    expect_cases({{R"({"Polygon": {"sides": 2}})", "polygon sides must be in 3..=20"},
                  {R"({"Polygon": {"sides": 4294967295}})", "polygon sides must be in 3..=20"},
                  {R"({"Polygon": {"sides": 20}})", "ok"},
                  {R"({"Star": {"points": 21}})", "star points must be in 3..=20"},
                  {R"({"Star": {"points": 3}})", "ok"}},
                 read_shape);
    expect_cases({{R"({"Lottie": {"path": "a.json", "width": 0, "height": 5}})",
                   "lottie intrinsic size must be non-zero"},
                  {R"({"Lottie": {"path": "a.json", "width": 4294967295, "height": 5}})",
                   "lottie intrinsic size must be at most 16384"},
                  {R"({"Lottie": {"path": "a.json", "width": 16384, "height": 1}})", "ok"}},
                 read_generator);
}

TEST(ClipSourceRecords, FormsAndErrors) {
    auto media = read_clip_source(json(R"({"Media": {"media": 4, "source": [[0, [1, 1]], [1, [1, 1]]], "x": 0}})"));
    ASSERT_TRUE(media);
    EXPECT_GE(MediaId::peek_counter(), 5U);
    expect_cases({{R"({"Media": {"source": [[0, [1, 1]], [1, [1, 1]]]}})", "missing field `media`"},
                  {R"({"Media": {"media": 4}})", "missing field `source`"},
                  {R"({"Media": [4]})", "invalid type: sequence, expected an object of the variant's fields"},
                  {R"({"Media": 5})", "invalid type: integer `5`, expected an object of the variant's fields"},
                  {"\"Media\"", "invalid type: a variant name without fields, expected an object of the variant's fields"},
                  {"\"Generated\"", "invalid type: a variant name without fields, expected the variant's value"},
                  {"null", "invalid type: null, expected string or map"},
                  {"\"Title\"", "unknown variant `Title`, expected `Media` or `Generated`"},
                  {R"({"Media": 1, "Generated": 2})", "invalid value: map, expected map with a single key"},
                  {"{}", "invalid value: map, expected map with a single key"},
                  {R"({"Generated": "Adjustment"})", "ok"},
                  {R"({"Generated": null})",
                   "invalid type: null, expected a Generator variant (bare string or single-key map)"}},
                 read_clip_source);
    const ClipSource text = Generator{generator::Text{"", TextStyle{}}};
    EXPECT_EQ(round_trip(text, write_clip_source, read_clip_source), text);
    EXPECT_EQ(written(ClipSource{Generator{generator::Filter{}}}, write_clip_source),
              "{\n  \"Generated\": \"Filter\"\n}\n");
    generator::Shape rect;
    rect.corner_radius = Param<float>(-0.0F);
    const std::string shape_text = written(ClipSource{Generator{rect}}, write_clip_source);
    EXPECT_EQ(shape_text.find("corner_radius"), std::string::npos);
    EXPECT_NE(shape_text.find("\"shape\": \"Rectangle\""), std::string::npos);
    const Replaceable slot{3, SlotMedia::AudioOnly, std::nullopt};
    EXPECT_EQ(*read_replaceable(json(R"([3, "audio_only"])")), slot);
    expect_cases({{R"({"accepts": "image_only"})", "missing field `order`"},
                  {"[]", "invalid length 0, expected an array of 3 replaceable fields"},
                  {R"({"order": 1, "accepts": "VideoOnly"})",
                   "unknown variant `VideoOnly`, expected one of `any`, `video_only`, `image_only`, `audio_only`"},
                  {R"({"order": 1, "accepts": null})", "invalid type: null, expected string or map"},
                  {R"({"order": 2.0})", "invalid type: floating point `2.0`, expected u32"},
                  {R"({"order": 2, "notes": [1]})", "ok"}},
                 read_replaceable);
}

}  // namespace
