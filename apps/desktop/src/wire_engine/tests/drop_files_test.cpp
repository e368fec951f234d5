#include <gtest/gtest.h>

#include <limits>

#include "tarvine/models/sticker_asset.hpp"
#include "wire_engine/drop_files.hpp"

namespace we = tarvine::desktop::wire_engine;
namespace models = tarvine::models;

namespace {

TEST(DropFiles, ExtensionsAreTakenCaseInsensitively) {
    struct Case {
        const char* path;
        bool supported;
        bool audio;
    };
    const Case cases[] = {
        {"/clips/Holiday.MP4", true, false},
        {"/clips/a.webm", true, false},
        {"/sound/a.WaV", true, true},
        {"/sound/b.flac", true, true},
        {"/img/photo.jpeg", true, false},
        {"/img/anim.gif", false, false},
        {"/notes.txt", false, false},
        {"/clips/README", false, false},
        {"/sound.mp3/README", false, false},  // the dot is in a folder name
        {"/home/u/.wav", false, false},       // a hidden file, not an extension
        {"/clips/trailing.", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(we::is_supported_drop_file(c.path), c.supported) << c.path;
        EXPECT_EQ(we::is_audio_file(c.path), c.audio) << c.path;
    }
}

we::DropHitInputs editor() {
    we::DropHitInputs in;
    in.area_x = 0;
    in.area_y = 400;
    in.area_width = 800;
    in.area_height = 200;
    in.tracks_origin_x = 100;
    in.tracks_origin_y = 420;
    in.row_height = 40;
    in.zoom = 2.0;
    return in;
}

TEST(DropFiles, HitTestGivesRowAndNearestNonNegativeTick) {
    struct Case {
        const char* name;
        double x, y, scroll_x, scroll_y;
        std::optional<we::DropTarget> want;
    };
    const Case cases[] = {
        {"first row below the origin is above the tracks", 110, 430, 0, 0, we::DropTarget{-1, 5}},
        {"second row is track 0", 110, 470, 0, 0, we::DropTarget{0, 5}},
        {"tick rounds to nearest", 103.1, 470, 0, 0, we::DropTarget{0, 2}},
        {"left of the tracks clamps to tick 0", 10, 470, 0, 0, we::DropTarget{0, 0}},
        {"scroll moves the content", 110, 470, -20, -40, we::DropTarget{1, 15}},
        {"last pixel of the area", 799, 599, 0, 0, we::DropTarget{3, 350}},
        {"one past the area's right edge", 800, 470, 0, 0, std::nullopt},
        {"above the area", 110, 399, 0, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        auto in = editor();
        in.scroll_x = c.scroll_x;
        in.scroll_y = c.scroll_y;
        EXPECT_EQ(we::drop_hit_test(in, c.x, c.y), c.want) << c.name;
    }
}

TEST(DropFiles, HitTestHasNoTargetWithoutAUsableTimeline) {
    struct Case {
        const char* name;
        void (*change)(we::DropHitInputs&);
    };
    const Case cases[] = {
        {"home screen shown", [](we::DropHitInputs& in) { in.launch_visible = true; }},
        {"preview maximized", [](we::DropHitInputs& in) { in.preview_maximized = true; }},
        {"zero area width", [](we::DropHitInputs& in) { in.area_width = 0; }},
        {"zero area height", [](we::DropHitInputs& in) { in.area_height = 0; }},
        {"zero row height", [](we::DropHitInputs& in) { in.row_height = 0; }},
        {"negative zoom", [](we::DropHitInputs& in) { in.zoom = -1; }},
        {"NaN zoom", [](we::DropHitInputs& in) { in.zoom = std::numeric_limits<double>::quiet_NaN(); }},
    };
    for (const auto& c : cases) {
        auto in = editor();
        ASSERT_TRUE(we::drop_hit_test(in, 110, 470)) << c.name;
        c.change(in);
        EXPECT_EQ(we::drop_hit_test(in, 110, 470), std::nullopt) << c.name;
    }
}

TEST(DropFiles, PayloadsBecomeGeneratedSources) {
    ASSERT_NE(models::sticker_asset("star"), nullptr);
    EXPECT_EQ(we::generator_from_payload("sticker:star"),
              models::Generator(models::generator::Sticker{"star"}));
    EXPECT_TRUE(we::generator_from_payload("effect:blur")->is<models::generator::Effect>());
    EXPECT_EQ(we::generator_from_payload("text")->get<models::generator::Text>()->content, "Title");
    EXPECT_TRUE(std::holds_alternative<models::shape::Rectangle>(
        we::generator_from_payload("rect")->get<models::generator::Shape>()->shape));
    EXPECT_TRUE(std::holds_alternative<models::shape::Ellipse>(
        we::generator_from_payload("ellipse")->get<models::generator::Shape>()->shape));
    EXPECT_EQ(we::generator_from_payload("solid")->get<models::generator::SolidColor>()->rgba,
              (models::Rgba{0x1e, 0x1e, 0x1e, 0xff}));
    for (const char* none : {"sticker:", "sticker:no-such-sticker", "sticker:Star", "Text", "", "lottie:x",
                             "solid "}) {
        EXPECT_EQ(we::generator_from_payload(none), std::nullopt) << none;
    }
}

}  // namespace
