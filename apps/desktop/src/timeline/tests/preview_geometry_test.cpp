#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "timeline/preview_geometry.hpp"

namespace ui = tarvine::desktop::ui_contract;
namespace models = tarvine::models;
namespace pg = tarvine::desktop::preview_geometry;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A canvas of 1920 x 1080 and the four viewports the gestures are tried in,
// with the canvas's scale k and origin written out.
struct ViewportCase {
    const char* name;
    pg::Viewport viewport;
    double k;
    pg::Point origin;
};
const ViewportCase kViewports[] = {
    {"fit", {960, 540, 1, 0, 0}, 0.5, {0, 0}},
    {"letterbox", {960, 700, 1, 0, 0}, 0.5, {0, 80}},
    {"zoom 2", {960, 540, 2, 0, 0}, 1.0, {-480, -270}},
    {"pan", {960, 540, 1, 30, -20}, 0.5, {30, -20}},
};
constexpr pg::Viewport kFit{960, 540, 1, 0, 0};

struct ClipSpec {
    std::string id;
    std::int32_t start = 0;
    std::int32_t duration = 100;
    models::ClipTransform transform = {};
    std::int32_t natural_width = 1920;
    std::int32_t natural_height = 1080;
    ui::ClipSourceKind kind = ui::ClipSourceKind::Media;
    bool text = false;
    models::TextAlignH align_h = models::TextAlignH::Center;
    models::TextAlignV align_v = models::TextAlignV::Middle;
};

struct TrackSpec {
    std::string id;
    std::int32_t kind = 0;
    std::vector<ClipSpec> clips;
    bool enabled = true;
    bool locked = false;
};

ui::ClipRowData row(const ClipSpec& c) {
    ui::ClipRowData r;
    r.id = c.id;
    r.start_tick = c.start;
    r.duration_ticks = c.duration;
    r.start = {c.start, {30, 1}};
    r.duration = {c.duration, {30, 1}};
    r.transform.set_constant(c.transform);
    r.natural_width = c.natural_width;
    r.natural_height = c.natural_height;
    r.source_kind = c.kind;
    r.has_video = c.kind == ui::ClipSourceKind::Media;
    r.is_text = c.text;
    r.text_align_h = c.align_h;
    r.text_align_v = c.align_v;
    return r;
}

ui::ProjectViewData make(const std::vector<TrackSpec>& tracks) {
    ui::ProjectViewData v;
    v.frame_rate_num = 30;
    v.frame_rate_den = 1;
    v.canvas_width = 1920.0F;
    v.canvas_height = 1080.0F;
    for (const TrackSpec& t : tracks) {
        ui::TrackRowData tr;
        tr.id = t.id;
        tr.kind = t.kind;
        tr.enabled = t.enabled;
        tr.locked = t.locked;
        for (const ClipSpec& c : t.clips) tr.clips.push_back(row(c));
        v.tracks.push_back(std::move(tr));
    }
    return v;
}

models::ClipTransform transform(float px, float py, float scale = 1.0F, float rotation = 0.0F,
                                models::Vec2 anchor = {0.5F, 0.5F}) {
    models::ClipTransform t;
    t.position = {px, py};
    t.scale = {scale, scale};
    t.rotation = rotation;
    t.anchor_point = anchor;
    return t;
}

ui::ProjectViewData one_clip(const ClipSpec& c) { return make({{"V", 0, {c}}}); }

pg::Point at_angle(pg::Point centre, double degrees, double radius) {
    return {centre.x + radius * std::cos(degrees * kPi / 180.0), centre.y + radius * std::sin(degrees * kPi / 180.0)};
}

}  // namespace

TEST(PreviewMove, CentreSnapPerAxisInEveryViewport) {
    // Anchor point at canvas (1152, 756); the drag brings x to 965, 5 canvas
    // px from the centre, while y stays 216 px away.
    const auto view = one_clip({"c", 0, 100, transform(0.1F, 0.2F, 0.5F)});
    for (const ViewportCase& vc : kViewports) {
        const pg::Point start{500, 300};
        const pg::Point now{500 + (965 - 1152) * vc.k, 300};
        const pg::TransformPreview p = pg::move_gesture(view, "c", 10, start, now, vc.viewport, 8);
        ASSERT_TRUE(p.valid) << vc.name;
        EXPECT_TRUE(p.snapped_x) << vc.name;
        EXPECT_FALSE(p.snapped_y) << vc.name;
        EXPECT_EQ(p.position_x, 0.0F) << vc.name;
        EXPECT_FLOAT_EQ(p.position_y, 0.2F) << vc.name;
        EXPECT_TRUE(p.changed) << vc.name;
        EXPECT_FLOAT_EQ(p.centre_x, static_cast<float>(vc.origin.x + 960 * vc.k)) << vc.name;
        EXPECT_FLOAT_EQ(p.centre_y, static_cast<float>(vc.origin.y + 540 * vc.k)) << vc.name;
        EXPECT_EQ(p.scale_x, 0.5F) << vc.name;
        EXPECT_EQ(p.opacity, 1.0F) << vc.name;
    }
    // Out of the snap distance nothing snaps; no move is not a change.
    const pg::TransformPreview far = pg::move_gesture(view, "c", 10, {0, 0}, {-50, 0}, kFit, 8);
    EXPECT_FALSE(far.snapped_x);
    EXPECT_FLOAT_EQ(far.position_x, 0.1F - 100.0F / 1920.0F);
    const pg::TransformPreview still = pg::move_gesture(view, "c", 10, {7, 7}, {7, 7}, kFit, 0);
    EXPECT_TRUE(still.valid);
    EXPECT_FALSE(still.changed);
}

TEST(PreviewMove, TextClipsMoveByTheShiftedFormula) {
    // A 400 x 100 text box: left alignment shifts it by -760, right by +760.
    struct Case {
        models::TextAlignH align;
        double shift;
    };
    for (const Case c : {Case{models::TextAlignH::Left, -760.0}, Case{models::TextAlignH::Right, 760.0}}) {
        ClipSpec spec{"t", 0, 100, transform(0.0F, 0.0F), 400, 100, ui::ClipSourceKind::Text, true, c.align};
        const auto view = one_clip(spec);
        // 100 canvas px to the right.
        pg::TransformPreview p = pg::move_gesture(view, "t", 0, {0, 0}, {50, 0}, kFit, 0);
        ASSERT_TRUE(p.valid);
        EXPECT_FLOAT_EQ(p.position_x, 100.0F / 1920.0F) << c.shift;
        // Onto the canvas centre: the anchor point snaps there, so the
        // position undoes the shift.
        p = pg::move_gesture(view, "t", 0, {0, 0}, {static_cast<float>(-c.shift * 0.5), 0}, kFit, 4);
        ASSERT_TRUE(p.valid);
        EXPECT_TRUE(p.snapped_x);
        EXPECT_FLOAT_EQ(p.position_x, static_cast<float>(-c.shift / 1920.0)) << c.shift;
    }
}

TEST(PreviewScale, RatioOfDistancesFromTheAnchor) {
    // Anchor on screen at (480, 270) in the fitted viewport.
    const auto view = one_clip({"c", 0, 100, transform(0, 0)});
    pg::TransformPreview p = pg::scale_gesture(view, "c", 0, {580, 270}, {530, 270}, kFit);
    ASSERT_TRUE(p.valid);
    EXPECT_FLOAT_EQ(p.scale_x, 0.5F);
    EXPECT_FLOAT_EQ(p.scale_y, 0.5F);
    EXPECT_TRUE(p.changed);
    p = pg::scale_gesture(view, "c", 0, {580, 270}, {480, 270}, kFit);
    EXPECT_FLOAT_EQ(p.scale_x, 0.05F);
    // A start on the anchor itself has no distance to scale by.
    EXPECT_EQ(pg::scale_gesture(view, "c", 0, {480, 270}, {580, 270}, kFit), pg::TransformPreview{});
    // Unequal scales become uniform, from the horizontal one.
    models::ClipTransform t = transform(0, 0);
    t.scale = {2.0F, 3.0F};
    p = pg::scale_gesture(one_clip({"u", 0, 100, t}), "u", 0, {580, 270}, {630, 270}, kFit);
    EXPECT_FLOAT_EQ(p.scale_x, 3.0F);
    EXPECT_FLOAT_EQ(p.scale_y, 3.0F);
}

TEST(PreviewRotate, SnapToRightAnglesAndWrap) {
    const pg::Point anchor{480, 270};
    struct Case {
        float from;
        double turn;
        double snap;
        float want;
    };
    const Case cases[] = {
        {0, 93, 5, 90}, {0, 80, 5, 80}, {170, 20, 5, -170}, {0, -178, 5, 180},
        {-100, -85, 5, 180}, {10, 0, 0, 10}, {45, 0, 45, 90},
    };
    for (const Case& c : cases) {
        const auto view = one_clip({"c", 0, 100, transform(0, 0, 1, c.from)});
        const pg::TransformPreview p =
            pg::rotate_gesture(view, "c", 0, at_angle(anchor, 0, 100), at_angle(anchor, c.turn, 100), kFit, c.snap);
        ASSERT_TRUE(p.valid) << c.from << " + " << c.turn;
        EXPECT_NEAR(p.rotation, c.want, 1e-4) << c.from << " + " << c.turn;
        EXPECT_EQ(p.changed, std::abs(p.rotation - c.from) > 1e-6F) << c.from << " + " << c.turn;
    }
    EXPECT_DOUBLE_EQ(pg::wrap_degrees(-180), 180);
    EXPECT_DOUBLE_EQ(pg::wrap_degrees(540), 180);
    EXPECT_DOUBLE_EQ(pg::wrap_degrees(-190), 170);
}

TEST(PreviewAnchor, ClipStaysInPlace) {
    struct Case {
        const char* what;
        ClipSpec clip;
        pg::Point pointer;
    };
    const Case cases[] = {
        {"plain", {"c", 0, 100, transform(0.1F, -0.1F, 0.5F)}, {300, 200}},
        {"rotated and off-centre anchor", {"c", 0, 100, transform(0.1F, -0.1F, 0.5F, 30.0F, {0.2F, 0.9F})}, {610, 155}},
        {"left-aligned text", {"c", 0, 100, transform(0, 0, 1.5F, -60.0F), 400, 100, ui::ClipSourceKind::Text, true,
                               models::TextAlignH::Left, models::TextAlignV::Top},
         {120, 40}},
    };
    for (const Case& c : cases) {
        const auto view = one_clip(c.clip);
        for (const ViewportCase& vc : kViewports) {
            const pg::Overlay before = pg::clip_overlay(view, "c", 5, vc.viewport, std::nullopt);
            const pg::TransformPreview p = pg::anchor_gesture(view, "c", 5, c.pointer, vc.viewport);
            ASSERT_TRUE(p.valid) << c.what << " " << vc.name;
            EXPECT_TRUE(p.changed) << c.what;
            const pg::Overlay after = pg::clip_overlay(view, "c", 5, vc.viewport, p);
            ASSERT_TRUE(after.valid);
            for (std::size_t i = 0; i < 4; ++i) {
                EXPECT_NEAR(after.corners[i].x, before.corners[i].x, 1e-3) << c.what << " " << vc.name << " " << i;
                EXPECT_NEAR(after.corners[i].y, before.corners[i].y, 1e-3) << c.what << " " << vc.name << " " << i;
            }
            EXPECT_NEAR(after.anchor.x, c.pointer.x, 1e-3) << c.what << " " << vc.name;
            EXPECT_NEAR(after.anchor.y, c.pointer.y, 1e-3) << c.what << " " << vc.name;
        }
    }
}

TEST(PreviewGestures, ClipsThatCannotBeEditedAnswerNotValid) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const auto view = make({{"V", 0, {{"ok", 0, 100, transform(0, 0)}, {"nosize", 0, 100, transform(0, 0), 0, 0}}},
                            {"L", 0, {{"locked", 0, 100}}, true, true},
                            {"D", 0, {{"disabled", 0, 100}}, false},
                            {"A", 1, {{"audio", 0, 100}}},
                            {"E", 4, {{"effect", 0, 100, {}, 0, 0, ui::ClipSourceKind::Effect}}}});
    struct Case {
        const char* what;
        const char* clip;
        pg::Viewport viewport;
        pg::Point pointer;
    };
    const Case cases[] = {
        {"locked track", "locked", kFit, {300, 200}},
        {"audio clip", "audio", kFit, {300, 200}},
        {"disabled track", "disabled", kFit, {300, 200}},
        {"not a picture", "effect", kFit, {300, 200}},
        {"unknown id", "nope", kFit, {300, 200}},
        {"negative viewport", "ok", {-960, 540, 1, 0, 0}, {300, 200}},
        {"zero-size viewport", "ok", {0, 0, 1, 0, 0}, {300, 200}},
        {"viewport without height", "ok", {960, 0, 1, 0, 0}, {300, 200}},
        {"viewport not finite", "ok", {inf, 540, 1, 0, 0}, {300, 200}},
        {"pan not finite", "ok", {960, 540, 1, nan, 0}, {300, 200}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pg::move_gesture(view, c.clip, 0, {0, 0}, c.pointer, c.viewport, 5), pg::TransformPreview{}) << c.what;
        EXPECT_EQ(pg::scale_gesture(view, c.clip, 0, {0, 0}, c.pointer, c.viewport), pg::TransformPreview{}) << c.what;
        EXPECT_EQ(pg::rotate_gesture(view, c.clip, 0, {0, 0}, c.pointer, c.viewport, 5), pg::TransformPreview{})
            << c.what;
        EXPECT_EQ(pg::anchor_gesture(view, c.clip, 0, c.pointer, c.viewport), pg::TransformPreview{}) << c.what;
        EXPECT_FALSE(pg::point_in_clip(view, c.clip, 0, c.pointer, c.viewport)) << c.what;
        EXPECT_EQ(pg::clip_overlay(view, c.clip, 0, c.viewport, std::nullopt), pg::Overlay{}) << c.what;
    }
    // A pointer that is not a number moves nothing.
    for (const pg::Point p : {pg::Point{nan, 200}, pg::Point{300, inf}}) {
        EXPECT_EQ(pg::move_gesture(view, "ok", 0, {0, 0}, p, kFit, 5), pg::TransformPreview{});
        EXPECT_EQ(pg::move_gesture(view, "ok", 0, p, {0, 0}, kFit, 5), pg::TransformPreview{});
        EXPECT_EQ(pg::scale_gesture(view, "ok", 0, {0, 0}, p, kFit), pg::TransformPreview{});
        EXPECT_EQ(pg::rotate_gesture(view, "ok", 0, {0, 0}, p, kFit, 5), pg::TransformPreview{});
        EXPECT_EQ(pg::anchor_gesture(view, "ok", 0, p, kFit), pg::TransformPreview{});
        EXPECT_FALSE(pg::point_in_clip(view, "ok", 0, p, kFit));
        EXPECT_EQ(pg::hit_test(view, 0, p, kFit), std::nullopt);
    }
    // Missing media probes as 0 x 0: its anchor would be divided by nothing.
    EXPECT_EQ(pg::anchor_gesture(view, "nosize", 0, {300, 200}, kFit), pg::TransformPreview{});
    EXPECT_TRUE(pg::move_gesture(view, "nosize", 0, {0, 0}, {5, 5}, kFit, 5).valid);
}

TEST(PreviewHitTest, ListOrderRotationAndTime) {
    // Both clips cover the canvas centre; track F comes first in the list.
    const auto view = make({{"F", 0, {{"front", 0, 30, transform(0, 0, 0.25F, 45.0F)}}},
                            {"B", 0, {{"back", 0, 100, transform(0, 0, 0.5F)}}},
                            {"A", 1, {{"sound", 0, 100}}}});
    struct Case {
        const char* what;
        std::int64_t tick;
        pg::Point pointer;
        std::optional<pg::ClipHit> want;
    };
    // In the fitted viewport the front box is 240 x 135 screen px about
    // (480, 270), turned by 45 degrees.
    const Case cases[] = {
        {"centre: the first track wins", 10, {480, 270}, pg::ClipHit{"front", "F"}},
        {"inside the rotated outline", 10, at_angle({480, 270}, 45, 110), pg::ClipHit{"front", "F"}},
        {"inside the unturned box only", 10, {480 + 110, 270 + 60}, pg::ClipHit{"back", "B"}},
        {"end tick misses the front clip", 30, {480, 270}, pg::ClipHit{"back", "B"}},
        {"beyond every clip", 10, {10, 10}, std::nullopt},
        {"outside the canvas", 10, {-1, 270}, std::nullopt},
        {"after every clip", 100, {480, 270}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pg::hit_test(view, c.tick, c.pointer, kFit), c.want) << c.what;
    }
    // A box reaching past the canvas is not hit outside the canvas.
    const auto big = one_clip({"big", 0, 100, transform(0, 0, 3.0F)});
    EXPECT_EQ(pg::hit_test(big, 0, {-5, 100}, kFit), std::nullopt);
    EXPECT_TRUE(pg::point_in_clip(view, "front", 10, at_angle({480, 270}, 45, 110), kFit));
    EXPECT_FALSE(pg::point_in_clip(view, "front", 10, {480 + 110, 270 + 60}, kFit));
    EXPECT_FALSE(pg::point_in_clip(view, "front", 30, {480, 270}, kFit));
}

TEST(PreviewMotionPath, SamplesAndText) {
    const auto keyed = [](std::size_t n) {
        ClipSpec spec{"m", 0, 1000, transform(0, 0)};
        ui::ProjectViewData view = one_clip(spec);
        std::vector<models::Keyframe<models::Vec2>> keys;
        for (std::size_t i = 0; i < n; ++i) {
            keys.push_back({static_cast<std::int64_t>(i * 10), {0.1F * static_cast<float>(i % 2), 0.05F * static_cast<float>(i)}, {}, {}});
        }
        view.tracks[0].clips[0].transform.position = models::Param<models::Vec2>::keyframed(keys);
        return view;
    };
    const auto count = [](const std::string& path) {
        return static_cast<std::size_t>(std::count(path.begin(), path.end(), 'L')) + 1;
    };
    pg::MotionPath path = pg::motion_path(keyed(2), "m", kFit, 10, 0, 0, {0, 0}, false);
    ASSERT_TRUE(path.valid);
    EXPECT_EQ(count(path.path), 25U);
    EXPECT_EQ(path.path.rfind("M 480.00 270.00 L ", 0), 0U) << path.path;
    EXPECT_TRUE(path.path.ends_with(" L 576.00 297.00")) << path.path;
    EXPECT_TRUE(std::regex_match(path.path, std::regex(R"(M -?\d+\.\d\d -?\d+\.\d\d( L -?\d+\.\d\d -?\d+\.\d\d)*)")));
    ASSERT_EQ(path.points.size(), 2U);
    const pg::PathPoint want[] = {{480, 270, 0, false}, {576, 297, 10, true}};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(path.points[i].x, want[i].x, 1e-3);
        EXPECT_NEAR(path.points[i].y, want[i].y, 1e-3);
        EXPECT_EQ(path.points[i].tick, want[i].tick);
        EXPECT_EQ(path.points[i].selected, want[i].selected);
    }

    path = pg::motion_path(keyed(30), "m", kFit, -1, 0, 0, {0, 0}, false);
    EXPECT_EQ(count(path.path), 29U * 16U + 1U);
    EXPECT_EQ(path.points.size(), 30U);

    // A value edit moves the keyframe before sampling.
    path = pg::motion_path(keyed(2), "m", kFit, 10, 1, 10, {0.2, 0.0}, false);
    EXPECT_TRUE(path.path.ends_with(" L 672.00 270.00")) << path.path;

    // Points left of and above the panel are written with their sign.
    ui::ProjectViewData offscreen = one_clip({"m", 0, 100, transform(0, 0)});
    offscreen.tracks[0].clips[0].transform.position = models::Param<models::Vec2>::keyframed(
        {{0, {-0.45F, -0.45F}, {}, {}}, {24, {-0.4F, -0.5F}, {}, {}}});
    path = pg::motion_path(offscreen, "m", kViewports[2].viewport, 0, 0, 0, {0, 0}, false);
    EXPECT_EQ(path.path.rfind("M -384.00 -216.00 L -380.00 -218.25 L ", 0), 0U) << path.path;

    // No position keyframes: no path.
    EXPECT_FALSE(pg::motion_path(one_clip({"m", 0, 100, transform(0, 0)}), "m", kFit, 0, 0, 0, {0, 0}, false).valid);
}

TEST(PreviewMotionPath, TangentEdits) {
    using Keys = std::vector<models::Keyframe<models::Vec2>>;
    const models::SpatialTangents kept{{0.3F, 0.1F}, {-0.2F, 0.4F}};
    struct Case {
        const char* what;
        pg::PathEdit edit;
        bool mirror;
        std::optional<models::SpatialTangents> had;
        models::SpatialTangents want;
    };
    const Case cases[] = {
        {"out, mirrored", pg::PathEdit::OutTangent, true, kept, {{0.5F, -0.25F}, {-0.5F, 0.25F}}},
        {"out, keeping in", pg::PathEdit::OutTangent, false, kept, {{0.5F, -0.25F}, {-0.2F, 0.4F}}},
        {"in, keeping out", pg::PathEdit::InTangent, false, kept, {{0.3F, 0.1F}, {0.5F, -0.25F}}},
        {"in, mirrored", pg::PathEdit::InTangent, true, kept, {{-0.5F, 0.25F}, {0.5F, -0.25F}}},
        {"out without tangents", pg::PathEdit::OutTangent, false, std::nullopt, {{0.5F, -0.25F}, {-0.08F, 0.0F}}},
        {"in without tangents", pg::PathEdit::InTangent, false, std::nullopt, {{0.08F, 0.0F}, {0.5F, -0.25F}}},
    };
    for (const Case& c : cases) {
        Keys keys{{0, {0, 0}, {}, {}}, {20, {0.1F, 0.1F}, {}, c.had}};
        pg::apply_path_edit(keys, c.edit, 20, {0.5F, -0.25F}, c.mirror);
        ASSERT_TRUE(keys[1].tangents) << c.what;
        EXPECT_EQ(*keys[1].tangents, c.want) << c.what;
        EXPECT_FALSE(keys[0].tangents) << c.what;
    }
    Keys keys{{0, {0, 0}, {}, {}}};
    pg::apply_path_edit(keys, pg::PathEdit::Value, 5, {1, 1}, false);
    EXPECT_EQ(keys[0].value, (models::Vec2{0, 0}));  // no keyframe at tick 5
}

TEST(PreviewMotionPath, HandleValues) {
    ui::ProjectViewData view = one_clip({"m", 0, 100, transform(0, 0)});
    view.tracks[0].clips[0].transform.position =
        models::Param<models::Vec2>::keyframed({{0, {0.1F, 0.0F}, {}, {}}, {20, {0.0F, 0.2F}, {}, {}}});
    // Screen (576, 270) is canvas (1152, 540): position (0.1, 0).
    const pg::HandleValue key = pg::motion_path_handle(view, "m", 0, {576, 270}, kFit, 0, 0);
    EXPECT_TRUE(key.valid);
    EXPECT_NEAR(key.x, 0.1, 1e-6);
    EXPECT_NEAR(key.y, 0.0, 1e-6);
    const pg::HandleValue tangent = pg::motion_path_handle(view, "m", 0, {576, 270}, kFit, 1, 20);
    EXPECT_TRUE(tangent.valid);
    EXPECT_NEAR(tangent.x, 0.1, 1e-6);
    EXPECT_NEAR(tangent.y, -0.2, 1e-6);
    EXPECT_FALSE(pg::motion_path_handle(view, "m", 0, {576, 270}, kFit, 1, 7).valid);
}

TEST(PreviewSprite, PlacementAgainstTheStartOfTheGesture) {
    const auto view = one_clip({"c", 0, 100, transform(0, 0, 0.5F, 10.0F)});
    pg::SpritePlacement s = pg::gesture_sprite(view, "c", 0, kFit, std::nullopt);
    EXPECT_EQ(s, (pg::SpritePlacement{480, 0, 0, 0, 1, true}));

    pg::TransformPreview live = pg::scale_gesture(view, "c", 0, {580, 270}, {680, 270}, kFit);
    ASSERT_TRUE(live.valid);
    ASSERT_FLOAT_EQ(live.scale_x, 1.0F);
    live.rotation = 25.0F;
    live.position_x = 0.25F;
    s = pg::gesture_sprite(view, "c", 0, kFit, live);
    EXPECT_DOUBLE_EQ(s.scale, 2.0);
    EXPECT_DOUBLE_EQ(s.width, 960.0);
    EXPECT_DOUBLE_EQ(s.rotation, 15.0);
    EXPECT_DOUBLE_EQ(s.offset_x, 240.0);
    EXPECT_DOUBLE_EQ(s.offset_y, 0.0);
    // A live answer that is not valid is ignored.
    EXPECT_EQ(pg::gesture_sprite(view, "c", 0, kFit, pg::TransformPreview{}), (pg::SpritePlacement{480, 0, 0, 0, 1, true}));
    EXPECT_EQ(pg::gesture_sprite(view, "nope", 0, kFit, std::nullopt), pg::SpritePlacement{});
}

TEST(PreviewClipTransform, SampledAtTheClampedTick) {
    ui::ProjectViewData view = one_clip({"c", 100, 10, transform(0, 0)});
    view.tracks[0].clips[0].transform.opacity =
        models::Param<float>::keyframed({{0, 0.0F, {}, {}}, {9, 0.9F, {}, {}}});
    struct Case {
        std::int64_t tick;
        std::int64_t local;
        float opacity;
    };
    for (const Case c : {Case{50, 0, 0.0F}, Case{104, 4, 0.4F}, Case{109, 9, 0.9F}, Case{500, 9, 0.9F}}) {
        const auto at = pg::clip_transform_at(view, "c", c.tick);
        ASSERT_TRUE(at) << c.tick;
        EXPECT_EQ(at->local_tick, c.local);
        EXPECT_NEAR(at->transform.opacity, c.opacity, 1e-6) << c.tick;
        EXPECT_EQ(at->track_id, "V");
    }
}
