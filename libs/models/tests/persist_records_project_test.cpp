#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "persist_records_util.hpp"
#include "tarvine/models/persist/project_records.hpp"

using namespace records_test;
using tarvine::core::Rational;
using tarvine::core::RationalTime;
using tarvine::core::TimeRange;

namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = fs::path(TARVINE_FIXTURES_DIR) / "projects";

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    EXPECT_TRUE(in.good()) << p;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Compares with the fixture; TARVINE_UPDATE_FIXTURES=1 rewrites it instead.
void expect_matches_fixture(const std::string& bytes, const std::string& name) {
    const fs::path path = kFixtures / name;
    if (std::getenv("TARVINE_UPDATE_FIXTURES") != nullptr) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    EXPECT_EQ(bytes, slurp(path)) << name;
}

RationalTime at(std::int64_t v) { return {v, {30, 1}}; }
TimeRange span(std::int64_t start, std::int64_t dur) { return {at(start), at(dur)}; }

Project minimal_project() {
    Project p;
    p.schema = ProjectSchema::current();
    p.id = ProjectId{1};
    p.name = "untitled";
    p.timeline.frame_rate = {24, 1};
    Track main = Track::make(TrackId{1}, TrackKind::Video, "Main");
    main.main = true;
    p.timeline.tracks.emplace(main.id, main);
    p.timeline.order = {main.id};
    return p;
}

Clip place(Clip c, TrackId track, Timeline& t, Track& holder) {
    t.clip_index[c.id] = track;
    holder.clips.emplace(c.id, c);
    return c;
}

// A project that holds every record of the file with values off their
// defaults, and the defaults where a skip rule leaves a key out.
Project full_project() {
    Project p;
    p.schema = ProjectSchema{2, "tarvine.project", {"beats", "x-\"quoted\""}};
    p.id = ProjectId{41};
    p.name = "Trip\tto the \"sea\" é/";
    p.metadata = ProjectMetadata{"A day out", std::string(""), "Keep it short."};
    p.media.emplace(MediaId{3}, MediaSource{MediaId{3}, "C:\\media\\a.mp4", 1920, 1080, {30000, 1001},
                                            {300, {30000, 1001}}, true, false});
    p.media.emplace(MediaId{12}, MediaSource{MediaId{12}, "/photos/b.png", 4000, 3000, {1, 1},
                                             {1, {1, 1}}, false, true});
    Timeline& t = p.timeline;
    t.frame_rate = {30, 1};
    t.canvas = CanvasSettings{CanvasAspect::R9x16, {0, 0, 1}};
    t.markers = {Marker{MarkerId{4}, at(90), "", MarkerColor::Teal},
                 Marker{MarkerId{5}, at(120), "Drop", MarkerColor::Green}};

    Track video = Track::make(TrackId{2}, TrackKind::Video, "Main");
    video.main = true;
    video.duck_source = true;
    Clip a = Clip::make(ClipId{7}, clip_source::Media{MediaId{3}, span(0, 60)}, span(0, 60));
    a.link = LinkId{9};
    a.transform.position = Param<Vec2>::keyframed(
        {{0, {0, 0}, Easing::ease_in_out(), SpatialTangents{{0.25F, 0}, {0, 0}}},
         {30, {0.5F, -0.25F}, Easing::bezier(0.42F, 0.0F, 0.58F, 1.0F), std::nullopt}});
    a.transform.scale = Param<Scale2>(Scale2{1.5F, 2.0F});
    a.volume = Param<float>::keyframed({{0, 1.0F, {}, {}}, {60, 0.0F, Easing::hold(), {}}});
    a.effects = {EffectInstance{"glow",
                                {{"threshold", 0.5F}, {"intensity", Param<float>::keyframed({{0, 0.0F, {}, {}}})}},
                                {{"tint", Param<Rgba>(Rgba{255, 128, 0, 255})}},
                                {{"offset", Param<Vec2>(Vec2{0.1F, 0.2F})}}}};
    a.mask = Mask{MaskKind::Rectangle, 0.1F, Vec2{0.5F, 0.5F}, Vec2{0.5F, 0.25F}, 15.0F, 0.2F, true};
    a.chroma_key = ChromaKey{{0, 255, 0}, 0.4F, 0.1F};
    a.stabilize = StabilizeLevel::Smooth;
    a.filter = Filter{"warm", 0.5F};
    a.lut = Lut{"/luts/film.cube", 0.8F};
    a.adjust.contrast = Param<float>(0.25F);
    a.adjust.vignette = Param<float>::keyframed({{0, 0.0F, {}, {}}});
    a.animation_in = AnimationRef{"fade_in", 1.0F, 1.0F, 1.0F};
    a.animation_out = AnimationRef{"slide_out", 2.0F, 0.5F, 1.5F};
    a.animation_combo = AnimationRef{"wiggle", 1.0F, 1.0F, 1.0F};
    a.styles.shadow = LayerShadow{Rgba{0, 0, 0, 128}, Vec2{4, 4}, 2.0F};
    a.styles.outline = LayerOutline{Rgba{255, 255, 255, 255}, 3.0F};
    a.motion_blur = MotionBlur{true, 180.0F, 8};
    a.blend_mode = BlendMode::Screen;
    a.speed = {3, 2};
    a.speed_curve = Param<float>::keyframed({{0, 1.0F, {}, {}}, {1000, 2.0F, {}, {}}});
    a.preserve_pitch = false;
    a.pan = Param<float>(-0.5F);
    a.fade_in = 5;
    a.fade_out = 10;
    a.denoise = true;
    a.crop = Param<CropRect>(CropRect{0.1F, 0.0F, 0.9F, 1.0F});
    a.flip_h = true;
    a.beats = {0, 15, 30};
    a.replaceable = Replaceable{1, SlotMedia::VideoOnly, std::string("Opening shot")};
    place(a, video.id, t, video);
    Clip b = Clip::make(ClipId{8}, clip_source::Media{MediaId{12}, span(0, 30)}, span(60, 30));
    b.freeze_frame = true;
    b.reversed = true;
    b.flip_v = true;
    b.replaceable = Replaceable{2, SlotMedia::Any, std::nullopt};
    place(b, video.id, t, video);
    video.transitions = {Transition::make("crossfade", ClipId{7}, ClipId{8}, 12)};

    Track audio = Track::make(TrackId{3}, TrackKind::Audio, "Music");
    audio.muted = true;
    audio.locked = true;
    Clip m = Clip::make(ClipId{20}, clip_source::Media{MediaId{3}, span(0, 90)}, span(0, 90));
    m.link = LinkId{9};
    m.audio_role = AudioRole::Music;
    place(m, audio.id, t, audio);

    Track text = Track::make(TrackId{4}, TrackKind::Text, "Titles", true);
    TextStyle style;
    style.font = "Inter";
    style.bold = true;
    style.case_ = TextCase::Upper;
    style.fill = Param<Rgba>::keyframed({{0, {255, 255, 255, 0}, {}, {}}, {15, {255, 255, 255, 255}, {}, {}}});
    style.align_v = TextAlignV::Bottom;
    style.wrap = false;
    style.stroke = TextStroke{Rgba{0, 0, 0, 255}, 2.0F};
    style.background = TextBackground{Rgba{0, 0, 0, 128}, 0.5F};
    style.shadow = TextShadow{Rgba{0, 0, 0, 200}, 0.3F, 4.0F};
    style.effect_preset = "neon";
    Clip title = Clip::make(ClipId{30}, Generator{generator::Text{"Hello\nworld", style}}, span(0, 45));
    title.text_editable = true;
    place(title, text.id, t, text);

    Track stickers = Track::make(TrackId{5}, TrackKind::Sticker, "Overlays");
    generator::Shape star;
    star.shape = shape::Star{5, Param<float>(0.4F)};
    star.corner_radius = Param<float>(8.0F);
    star.stroke = ShapeStroke{Rgba{10, 20, 30, 255}, 1.5F};
    place(Clip::make(ClipId{31}, Generator{star}, span(0, 10)), stickers.id, t, stickers);
    generator::Shape hexagon;
    hexagon.shape = shape::Polygon{6};
    place(Clip::make(ClipId{32}, Generator{hexagon}, span(10, 10)), stickers.id, t, stickers);
    generator::Shape path;
    path.shape = shape::Path{ShapePath{{ShapePathPoint{{0, 0}, {-0.1F, 0}, {0.1F, 0}},
                                        ShapePathPoint{{1, 1}, {0, 0}, {0, 0}}},
                                       true}};
    place(Clip::make(ClipId{33}, Generator{path}, span(20, 10)), stickers.id, t, stickers);
    generator::Shape rect;
    place(Clip::make(ClipId{34}, Generator{rect}, span(30, 10)), stickers.id, t, stickers);
    place(Clip::make(ClipId{35}, Generator{generator::Sticker{"star_spin"}}, span(40, 10)), stickers.id, t, stickers);
    place(Clip::make(ClipId{36}, Generator{generator::Lottie{"/anim/confetti.json", 512, 512}}, span(50, 10)),
          stickers.id, t, stickers);
    place(Clip::make(ClipId{37}, Generator{generator::SolidColor{Rgba{1, 2, 3, 255}}}, span(60, 10)),
          stickers.id, t, stickers);

    Track effect = Track::make(TrackId{6}, TrackKind::Effect, "Effects");
    effect.enabled = false;
    place(Clip::make(ClipId{40}, Generator{generator::Effect{}}, span(0, 10)), effect.id, t, effect);
    Track filter = Track::make(TrackId{7}, TrackKind::Filter, "Filters");
    place(Clip::make(ClipId{41}, Generator{generator::Filter{}}, span(0, 10)), filter.id, t, filter);
    Track adjust = Track::make(TrackId{8}, TrackKind::Adjustment, "Adjust");
    place(Clip::make(ClipId{42}, Generator{generator::Adjustment{}}, span(0, 10)), adjust.id, t, adjust);

    for (Track* tr : {&video, &audio, &text, &stickers, &effect, &filter, &adjust}) {
        t.tracks.emplace(tr->id, *tr);
    }
    t.order = {TrackId{3}, TrackId{2}, TrackId{5}, TrackId{6}, TrackId{7}, TrackId{8}, TrackId{4}};
    return p;
}

std::string document(const Project& p) {
    auto bytes = serialize_project_document(p);
    EXPECT_TRUE(bytes.has_value());
    return bytes ? *bytes : std::string{};
}

Project decoded(const std::string& text) {
    auto p = decode_project_document(text);
    EXPECT_TRUE(p.has_value()) << (p ? "" : p.error().message());
    return p ? *p : Project{};
}

TEST(ProjectDocument, GoldenFilesByteForByte) {
    expect_matches_fixture(document(minimal_project()), "minimal.tarvine");
    expect_matches_fixture(document(full_project()), "full.tarvine");
}

TEST(ProjectDocument, LoadedProjectEqualsSavedOneAndSavesToTheSameBytes) {
    for (const Project& p : {minimal_project(), full_project()}) {
        const std::string first = document(p);
        const Project back = decoded(first);
        EXPECT_EQ(back, p);
        EXPECT_EQ(document(back), first);
    }
}

TEST(ProjectDocument, SaveAndLoadThroughTheFile) {
    const fs::path dir = fs::temp_directory_path() / ("tarvine-records-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "project.tarvine";
    const Project p = full_project();
    ASSERT_TRUE(save_project(p, file));
    auto back = load_project(file);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, p);
    EXPECT_EQ(slurp(file), slurp(kFixtures / "full.tarvine"));
    std::ofstream(file, std::ios::binary) << "{\"schema\": 2, \xff}";
    EXPECT_EQ(load_project(file).error().message(),
              "invalid project file: stream did not contain valid UTF-8");
    fs::remove_all(dir);
    EXPECT_TRUE(load_project(file).error().message().starts_with("invalid project file: "));
}

TEST(ProjectDocument, OlderVersionAndLegacyRootOpenAndSaveAsVersionTwo) {
    const Project v1 = decoded(slurp(kFixtures / "version1.tarvine"));
    EXPECT_EQ(v1.schema.version, 1U);
    const Project legacy = decoded(slurp(kFixtures / "legacy_root.tarvine"));
    EXPECT_EQ(legacy.schema.version, 1U);
    EXPECT_EQ(legacy.schema.kind, "tarvine.project");
    // Both hold the minimal project, written by an older version.
    Project want = minimal_project();
    want.schema = v1.schema;
    EXPECT_EQ(v1, want);
    EXPECT_EQ(legacy, want);
    EXPECT_EQ(document(v1), slurp(kFixtures / "minimal.tarvine"));
    EXPECT_EQ(document(legacy), slurp(kFixtures / "minimal.tarvine"));
}

TEST(ProjectRecords, ReadingRulesOfTheDocumentRecords) {
    struct Case {
        std::string text;
        std::string want;
    };
    const std::string media = R"({"id": 7, "path": "a.mp4", "width": 1, "height": 1, "frame_rate": [30, 1], )"
                              R"("duration": [1, [30, 1]], "has_audio": false})";
    const Case media_cases[] = {
        {media, "ok"},
        {R"({"id": 7, "path": "a", "height": 1, "frame_rate": [30, 1], "has_audio": false})", "missing field `width`"},
        {R"({"id": 7, "path": 5})", "invalid type: integer `5`, expected path string"},
        {R"({"width": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"width": 1920.0})", "invalid type: floating point `1920.0`, expected u32"},
        {R"([7, "a", 1, 1, [30, 1], [1, [30, 1]]])", "invalid length 6, expected an array of 8 media source fields"},
        {R"([7, "a", 1, 1, [30, 1], [1, [30, 1]], true])", "ok"},
    };
    for (const Case& c : media_cases) {
        EXPECT_EQ(error_text(read_media_source(json(c.text))), c.want) << c.text;
    }
    const Case track_cases[] = {
        {R"({"id": 17, "kind": "Video", "name": "", "enabled": true, "muted": false, "clips": []})", "ok"},
        {R"({"id": 17, "kind": "Video", "name": "", "enabled": true, "muted": false})", "missing field `clips`"},
        {R"({"clips": {}})", "invalid type: map, expected a sequence"},
        {R"({"clips": [[5]]})", "invalid length 1, expected a tuple of size 2"},
        {R"({"clips": [{"id": 5}]})", "invalid type: map, expected a tuple of size 2"},
        {R"({"kind": "video"})",
         "unknown variant `video`, expected one of `Video`, `Audio`, `Text`, `Sticker`, `Effect`, `Filter`, `Adjustment`"},
        {R"({"kind": {"Video": 1}})", "invalid type: integer `1`, expected unit"},
        {R"({"kind": {"Video": null, "Audio": null}})", "invalid value: map, expected map with a single key"},
        {R"({"kind": 0})", "invalid type: integer `0`, expected string or map"},
        {R"([1, "Video", "", true, false, false, false])", "invalid length 9, expected an array of 11 track fields"},
        {R"([1, "Video", ""])", "invalid length 3, expected an array of 11 track fields"},
        {R"([1, "Video", "", true, false, false, false, false, false, []])", "ok"},
    };
    for (const Case& c : track_cases) {
        EXPECT_EQ(error_text(read_track(json(c.text))), c.want) << c.text;
    }
    auto track = read_track(json(R"({"id": 17, "kind": {"Audio": null}, "name": "A", "enabled": true, "muted": false, "clips": []})"));
    ASSERT_TRUE(track);
    EXPECT_EQ(track->kind, TrackKind::Audio);
    EXPECT_FALSE(track->locked || track->pinned || track->main || track->duck_source);
    EXPECT_GE(TrackId::peek_counter(), 18U);

    const Case timeline_cases[] = {
        {R"({"frame_rate": [30, 1], "tracks": [], "order": []})", "missing field `clip_index`"},
        {R"({"frame_rate": [30, 1], "tracks": []})", "missing field `order`"},
        {R"({"frame_rate": [30, 0], "tracks": [], "order": [], "clip_index": []})",
         "invalid rate 30/0, expected a positive numerator and denominator"},
        {R"({"frame_rate": [30, 1], "tracks": [], "order": [2, 2, 9], "clip_index": [[5, 2]], "canvas": {"aspect": "16:9"}})", "ok"},
        {R"({"canvas": {"background": [255, 255]}})", "invalid length 2, expected an array of length 3"},
        {R"({"canvas": {"background": [1, 2, 3, 4]}})", "invalid length 4, expected fewer elements in array"},
        {R"({"canvas": {"background": [256, 0, 0]}})", "invalid value: integer `256`, expected u8"},
        {R"({"canvas": {"background": null}})", "invalid type: null, expected an array of length 3"},
        {R"({"canvas": {"aspect": "16:10"}})",
         "unknown variant `16:10`, expected one of `auto`, `16:9`, `9:16`, `1:1`, `4:5`, `21:9`"},
        {R"({"canvas": {"aspect": 1.5}})", "invalid type: floating point `1.5`, expected string or map"},
        {R"({"markers": [{"id": 1, "tick": [90, [30, 1]], "name": ""}]})", "missing field `color`"},
        {R"({"markers": [{"id": 1, "tick": [90, [30, 1]], "name": "", "color": "Teal"}]})",
         "unknown variant `Teal`, expected one of `teal`, `blue`, `purple`, `pink`, `red`, `orange`, `yellow`, `green`"},
        {R"({"markers": [[1, [90, [30, 1]], ""]]})", "invalid length 3, expected an array of 4 marker fields"},
    };
    for (const Case& c : timeline_cases) {
        EXPECT_EQ(error_text(read_timeline(json(c.text))), c.want) << c.text;
    }
    auto tl = read_timeline(json(R"({"frame_rate": [30, 1], "tracks": [], "order": [2, 2, 9], "clip_index": [[12, 40]]})"));
    ASSERT_TRUE(tl);
    EXPECT_EQ(tl->order, (std::vector<TrackId>{TrackId{2}, TrackId{2}, TrackId{9}}));
    EXPECT_EQ(tl->canvas, CanvasSettings{});
    EXPECT_GE(ClipId::peek_counter(), 13U);
    EXPECT_GE(TrackId::peek_counter(), 41U);

    EXPECT_EQ(*read_metadata(json("[]")), ProjectMetadata{});
    EXPECT_EQ(read_metadata(json(R"({"author": ""})"))->author, std::string(""));
    EXPECT_EQ(error_text(read_metadata(json(R"({"description": null})"))), "invalid type: null, expected a string");
    EXPECT_EQ(error_text(read_metadata(json(R"(["", null, "", 1])"))), "invalid length 4, expected fewer elements in array");
    JsonWriter w;
    write_metadata(w, ProjectMetadata{});
    EXPECT_EQ(*std::move(w).finish(), "{}\n");
}

TEST(ProjectRecords, RootKeys) {
    const std::string body = R"("id": 41, "name": "n", "metadata": {}, "media": [], )"
                             R"("timeline": {"frame_rate": [30, 1], "tracks": [], "order": [], "clip_index": []})";
    EXPECT_EQ(error_text(read_project(json("{\"schema_version\": 2, " + body + "}"))), "ok");
    EXPECT_EQ(error_text(read_project(json("{\"schema\": 2, \"schema_version\": 2, " + body + "}"))),
              "duplicate field `schema`");
    EXPECT_EQ(error_text(read_project(json("{\"schema\": 2, \"version\": \"x\", " + body + "}"))), "ok");
    EXPECT_EQ(error_text(read_project(json(R"({"schema": 2, "id": 1, "name": "n", "media": []})"))),
              "missing field `metadata`");
    EXPECT_EQ(error_text(read_project(json(R"({"schema": 2, "id": 1, "name": "n", "metadata": {}, "media": {}})"))),
              "invalid type: map, expected a sequence");
    EXPECT_EQ(error_text(read_project(json(R"([2, 1, "n", {}, []])"))),
              "invalid length 5, expected an array of 6 project fields");
    EXPECT_EQ(error_text(read_project(json("3"))), "invalid type: integer `3`, expected a project object");
    auto media = read_project(json(R"({"schema": 2, "id": 1, "name": "n", "metadata": {}, "media": [)"
                                   R"([7, {"id": 9, "path": "a", "width": 1, "height": 1, "frame_rate": [1, 1], "duration": [1, [1, 1]], "has_audio": true}],)"
                                   R"([7, {"id": 7, "path": "b", "width": 1, "height": 1, "frame_rate": [1, 1], "duration": [1, [1, 1]], "has_audio": true}]],)"
                                   R"( "timeline": {"frame_rate": [30, 1], "tracks": [], "order": [], "clip_index": []}})"));
    ASSERT_TRUE(media) << error_text(media);
    EXPECT_EQ(media->media.at(MediaId{7}).path, "b");
}

// ---- references checked and repaired on load

std::string with_timeline(const std::string& tracks, const std::string& order, const std::string& index,
                          const std::string& media = "[]") {
    return R"({"schema": {"version": 2, "kind": "tarvine.project"}, "id": 1, "name": "n", "metadata": {}, "media": )" +
           media + R"(, "timeline": {"frame_rate": [30, 1], "tracks": )" + tracks + R"(, "order": )" + order +
           R"(, "clip_index": )" + index + "}}";
}

std::string track_json(int id, const std::string& clips, const std::string& kind = "Video") {
    return "[" + std::to_string(id) + R"(, {"id": )" + std::to_string(id) + R"(, "kind": ")" + kind +
           R"(", "name": "t", "enabled": true, "muted": false, "clips": )" + clips + "}]";
}

std::string clip_pair(int key, int id, int start = 0) {
    return "[" + std::to_string(key) + R"(, {"id": )" + std::to_string(id) +
           R"(, "content": {"Generated": "Adjustment"}, "timeline": [[)" + std::to_string(start) +
           R"(, [30, 1]], [10, [30, 1]]]}])";
}

std::string load_error(const std::string& text) {
    auto p = decode_project_document(text);
    return p ? std::string("ok") : p.error().message();
}

TEST(ProjectReferences, KeysThatDisagreeWithIdsAreRefused) {
    EXPECT_EQ(load_error(with_timeline("[" + track_json(1, "[" + clip_pair(9, 3) + "]", "Adjustment") + "]", "[1]", "[]")),
              "invalid project file: clip listed under id 9 has id 3");
    EXPECT_EQ(load_error(with_timeline(R"([[4, {"id": 5, "kind": "Video", "name": "", "enabled": true, "muted": false, "clips": []}]])",
                                       "[4]", "[]")),
              "invalid project file: track listed under id 4 has id 5");
    EXPECT_EQ(load_error(with_timeline("[]", "[]", "[]",
                                       R"([[7, {"id": 9, "path": "a", "width": 1, "height": 1, "frame_rate": [1, 1], "duration": [1, [1, 1]], "has_audio": true}]])")),
              "invalid project file: media source listed under id 7 has id 9");
    EXPECT_EQ(load_error(with_timeline("[" + track_json(1, "[" + clip_pair(3, 3) + "]", "Adjustment") + ", " +
                                           track_json(2, "[" + clip_pair(3, 3, 20) + "]", "Adjustment") + "]",
                                       "[1, 2]", "[[3, 1]]")),
              "invalid project file: clip 3 is on two tracks (1 and 2)");
}

TEST(ProjectReferences, StaleIndexAndOrderAreRebuilt) {
    // Clip 5 is missing from the index, clip 6 points at a track that does
    // not hold it, the order repeats track 1, names track 9 and lacks 2.
    const std::string text = with_timeline(
        "[" + track_json(1, "[" + clip_pair(5, 5) + "]", "Adjustment") + ", " +
            track_json(2, "[" + clip_pair(6, 6) + "]", "Adjustment") + "]",
        "[1, 9, 1]", "[[6, 1], [77, 2]]");
    const Project p = decoded(text);
    EXPECT_EQ(p.timeline.clip_index,
              (std::unordered_map<ClipId, TrackId>{{ClipId{5}, TrackId{1}}, {ClipId{6}, TrackId{2}}}));
    ASSERT_NE(p.clip(ClipId{5}), nullptr);
    EXPECT_EQ(p.timeline.order.size(), 2U);
    EXPECT_EQ(p.timeline.track_of_clip(ClipId{6}), TrackId{2});
}

TEST(ProjectReferences, MainTrackAndOrderInvariantsHoldAfterLoad) {
    const std::string text = with_timeline(
        "[" + track_json(1, "[]", "Text") + ", " + track_json(2, "[]") + ", " + track_json(3, "[]", "Audio") + "]",
        "[1, 2, 3]", "[]");
    const Project p = decoded(text);
    EXPECT_EQ(p.timeline.main_track(), TrackId{2});
    EXPECT_EQ(p.timeline.order, (std::vector<TrackId>{TrackId{3}, TrackId{2}, TrackId{1}}));
}

TEST(ProjectReferences, ErrorsReachTheUserAsInvalidProjectFile) {
    EXPECT_EQ(load_error(with_timeline("[]", "[]", "[[1]]")),
              "invalid project file: invalid length 1, expected a tuple of size 2 at line 1 column 183");
    EXPECT_EQ(load_error(R"({"schema": 2, "id": 1})"),
              "invalid project file: missing field `name` at line 1 column 1");
}

}  // namespace
