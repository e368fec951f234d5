#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tarvine/models/transform.hpp"
#include "timeline/canvas_placement.hpp"
#include "timeline/keyframe_rows.hpp"
#include "timeline/lane_samplers.hpp"

namespace tu = tarvine::desktop::timeline_ui;
namespace models = tarvine::models;
using models::Easing;
using models::Keyframe;
using models::Vec2;

namespace {

tu::KeyframeMark mark(std::int32_t frame, float value, std::int32_t easing = 0, float value_y = 0.0F) {
    tu::KeyframeMark m;
    m.frame = frame;
    m.value = value;
    m.value_y = value_y;
    m.easing = easing;
    return m;
}

tu::ClipRow row_at(std::int32_t start, std::int32_t duration) {
    tu::ClipRow r;
    r.start_frame = start;
    r.timing.start = start;
    r.timing.duration = duration;
    return r;
}

// --- conversion between marks and model keyframes -------------------------

TEST(KeyframeRows, EasingCodesBecomeTheModelsEasings) {
    tu::KeyframeMark custom = mark(0, 0, 4);
    custom.bezier_x1 = 0.1F;
    custom.bezier_x2 = 0.3F;
    custom.bezier_y1 = 0.2F;
    custom.bezier_y2 = 0.4F;
    tu::KeyframeMark overshoot = custom;  // its own control points are ignored
    overshoot.easing = 6;
    struct Case {
        tu::KeyframeMark row;
        Easing want;
    };
    const Case cases[] = {
        {mark(0, 0, 0), Easing::linear()},
        {mark(0, 0, 1), Easing::ease_in()},
        {mark(0, 0, 2), Easing::ease_out()},
        {mark(0, 0, 3), Easing::ease_in_out()},
        {custom, Easing::bezier(0.1F, 0.2F, 0.3F, 0.4F)},
        {mark(0, 0, 5), Easing::bezier(0.0F, 0.0F, 0.2F, 1.0F)},
        {overshoot, Easing::bezier(0.34F, 1.56F, 0.64F, 1.0F)},
        {mark(0, 0, 7), Easing::bezier(0.36F, 0.0F, 0.66F, -0.56F)},
        {mark(0, 0, 8), Easing::hold()},
        {mark(0, 0, 9), Easing::linear()},
        {mark(0, 0, -1), Easing::linear()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tu::easing_from_mark(c.row), c.want) << "code " << c.row.easing;
        // And back: every code but the out-of-range ones survives the trip.
        if (c.row.easing >= 0 && c.row.easing <= 8) {
            EXPECT_EQ(tu::easing_code(c.want).code, c.row.easing);
        }
    }
}

TEST(KeyframeRows, TheThreeFormsTakeTickValueAndTangents) {
    tu::KeyframeMark m = mark(-30, 1.5F, 2, 2.5F);
    m.out_x = 0.1F;
    m.out_y = 0.2F;
    m.in_x = -0.3F;
    m.in_y = -0.4F;

    const auto plain = tu::keyframe_from_row_vec2(m);  // not spatial: handles ignored
    EXPECT_EQ(plain.tick, -30);
    EXPECT_EQ(plain.value, (Vec2{1.5F, 2.5F}));
    EXPECT_EQ(plain.easing, Easing::ease_out());
    EXPECT_FALSE(plain.tangents);

    m.spatial = true;
    const auto curved = tu::keyframe_from_row_vec2(m);
    ASSERT_TRUE(curved.tangents);
    EXPECT_EQ(curved.tangents->out_t, (Vec2{0.1F, 0.2F}));
    EXPECT_EQ(curved.tangents->in_t, (Vec2{-0.3F, -0.4F}));

    const std::vector<tu::KeyframeMark> lane{m, mark(10, 4.0F, 0, 8.0F)};
    const auto x = tu::keyframe_component_rows(lane, 0);
    const auto y = tu::keyframe_component_rows(lane, 1);
    ASSERT_EQ(x.size(), 2u);
    EXPECT_EQ(x[0].value, 1.5F);
    EXPECT_EQ(y[0].value, 2.5F);
    EXPECT_EQ(y[1].value, 8.0F);
    EXPECT_FALSE(y[0].tangents);
    EXPECT_EQ(tu::keyframe_easing_rows(lane)[1].tick, 10);
    EXPECT_TRUE(tu::keyframe_easing_rows({}).empty());
    EXPECT_TRUE(tu::keyframe_easing_rows_vec2({}).empty());
}

TEST(KeyframeRows, MarksSitAtTheClipStartPlusTheTickSaturated) {
    auto p = models::Param<float>::keyframed({Keyframe<float>{0, 1.0F, Easing::bezier(0.0F, 0.0F, 0.2F, 1.0F), {}},
                                              Keyframe<float>{20, 2.0F, Easing::bezier(0.1F, 0.1F, 0.9F, 0.9F), {}},
                                              Keyframe<float>{std::numeric_limits<std::int64_t>::max(), 3.0F, {}, {}}});
    const auto lane = tu::keyframe_marks(p, 100);
    ASSERT_EQ(lane.size(), 3u);
    EXPECT_EQ(lane[0].frame, 100);
    EXPECT_EQ(lane[0].easing, 5);
    EXPECT_EQ(lane[0].bezier_x2, 0.2F);
    EXPECT_EQ(lane[1].frame, 120);
    EXPECT_EQ(lane[1].easing, 4);
    EXPECT_EQ(lane[2].frame, 2147483647);
    EXPECT_TRUE(tu::keyframe_marks(models::Param<float>(1.0F), 0).empty());
}

// --- samplers ---------------------------------------------------------------

TEST(LaneSamplers, FramesAreClampedIntoTheClip) {
    struct Case {
        std::int32_t duration;
        std::int32_t frame;
        std::int64_t want;
    };
    const Case cases[] = {
        {50, 20, 100}, {50, 200, 149}, {50, 120, 120}, {0, 20, 100}, {0, 200, 100}, {-5, 120, 100},
    };
    for (const Case& c : cases) {
        tu::ClipRow r = row_at(100, c.duration);
        EXPECT_EQ(tu::clamp_frame(r, c.frame), c.want) << c.duration << " " << c.frame;
        // The sampler reads the clamped frame: a lane that is the identity
        // over the clip shows it.
        r.look_adjust_hue_keys = {mark(100, 100.0F), mark(200, 200.0F)};
        EXPECT_FLOAT_EQ(*tu::clip_row_scalar_at(r, "look_adjust_hue", c.frame), static_cast<float>(c.want));
    }
    // The clamp is done in 64 bits: a clip ending at the int range's edge.
    const tu::ClipRow edge = row_at(2147483600, 1000);
    EXPECT_EQ(tu::clamp_frame(edge, 2147483647), 2147483647);
}

TEST(LaneSamplers, EmptyLanesGiveTheRowsValueAndKeysPickTheirLane) {
    tu::ClipRow r = row_at(100, 50);
    r.volume = 0.6F;
    r.pan = -0.25F;
    r.look_adjust_hue = 7.0F;
    r.text_style.size = 48.0F;
    for (const std::int32_t f : {0, 100, 130, 1000}) {
        EXPECT_EQ(tu::clip_row_volume_at(r, f), 0.6F);
        EXPECT_EQ(tu::clip_row_pan_at(r, f), -0.25F);
        EXPECT_EQ(*tu::clip_row_scalar_at(r, "text_size", f), 48.0F);
    }
    r.look_adjust_hue_keys = {mark(100, 0.0F), mark(140, 40.0F)};
    r.look_adjust_tint_keys = {mark(100, 99.0F)};
    EXPECT_FLOAT_EQ(*tu::clip_row_scalar_at(r, "look_adjust_hue", 110), 10.0F);
    for (const char* key : {"look_adjust_hu", "rotation", "volume", "pan", "text_fill", "style_glow_color",
                            "Look_adjust_hue", "position", ""}) {
        EXPECT_FALSE(tu::clip_row_scalar_at(r, key, 110)) << key;
    }
    r.style_shadow_offset_keys = {mark(100, 1.0F, 0, 2.0F), mark(120, 3.0F, 0, 6.0F)};
    EXPECT_EQ(*tu::clip_row_vec2_at(r, "style_shadow_offset", 110), (Vec2{2.0F, 4.0F}));
    EXPECT_EQ(*tu::clip_row_vec2_at(r, "look_mask_size", 110), (Vec2{1.0F, 1.0F}));
    EXPECT_FALSE(tu::clip_row_vec2_at(r, "scale", 110));
    EXPECT_FALSE(tu::clip_row_vec2_at(r, "style_shadow_offset_x", 110));
}

// Rows filled from model clips the way the row builder fills them: the
// first-frame values and the lanes at the clip's start. At every frame the
// samplers must give what the model gives at the clip-local tick.
TEST(LaneSamplers, AgreeWithTheModelAtEveryFrame) {
    using models::Scale2;
    const models::SpatialTangents curve{{0.2F, -0.1F}, {-0.15F, 0.05F}};
    models::AnimatedTransform t;
    t.position = models::Param<Vec2>::keyframed({
        Keyframe<Vec2>{0, {0.0F, 0.0F}, Easing::linear(), curve},
        Keyframe<Vec2>{10, {0.4F, -0.2F}, Easing::bezier(0.2F, 0.1F, 0.8F, 0.9F), curve},
        Keyframe<Vec2>{25, {-0.3F, 0.3F}, *Easing::named("snappy"), std::nullopt},
        Keyframe<Vec2>{40, {0.1F, 0.1F}, Easing::hold(), curve},
        Keyframe<Vec2>{50, {0.5F, 0.5F}, Easing::linear(), std::nullopt},
    });
    t.anchor_point = models::Param<Vec2>::keyframed({
        Keyframe<Vec2>{5, {0.5F, 0.5F}, Easing::ease_in(), std::nullopt},
        Keyframe<Vec2>{30, {0.0F, 1.0F}, Easing::ease_in_out(), std::nullopt},
        Keyframe<Vec2>{45, {1.0F, 0.0F}, Easing::ease_out(), std::nullopt},
    });
    t.scale = models::Param<Scale2>::keyframed({
        Keyframe<Scale2>{0, {1.0F, 1.0F}, *Easing::named("overshoot"), std::nullopt},
        Keyframe<Scale2>{20, {2.0F, 1.5F}, *Easing::named("anticipate"), std::nullopt},
        Keyframe<Scale2>{59, {0.5F, 0.5F}, Easing::linear(), std::nullopt},
    });
    t.rotation = models::Param<float>::keyframed(
        {Keyframe<float>{0, -90.0F, Easing::ease_in_out(), {}}, Keyframe<float>{59, 270.0F, {}, {}}});
    t.opacity = models::Param<float>::keyframed(
        {Keyframe<float>{12, 0.2F, Easing::hold(), {}}, Keyframe<float>{24, 1.0F, Easing::ease_out(), {}},
         Keyframe<float>{36, 0.0F, {}, {}}});
    const auto mask_size = models::Param<Vec2>::keyframed({Keyframe<Vec2>{0, {0.2F, 0.4F}, Easing::ease_in(), {}},
                                                           Keyframe<Vec2>{30, {0.8F, 0.6F}, {}, {}}});
    const auto hue = models::Param<float>::keyframed({Keyframe<float>{3, -30.0F, *Easing::named("snappy"), {}},
                                                      Keyframe<float>{33, 60.0F, {}, {}}});

    const std::int32_t start = 240;
    const std::int32_t duration = 60;
    tu::ClipRow r = row_at(start, duration);
    const models::ClipTransform first = t.sample_tick(0);
    r.position_x = first.position.x;
    r.position_y = first.position.y;
    r.anchor_x = first.anchor_point.x;
    r.anchor_y = first.anchor_point.y;
    r.scale_x = first.scale.x;
    r.scale_y = first.scale.y;
    r.rotation = first.rotation;
    r.opacity = first.opacity;
    r.position_keys = tu::keyframe_marks(t.position, start);
    r.anchor_keys = tu::keyframe_marks(t.anchor_point, start);
    r.scale_keys = tu::keyframe_marks(t.scale, start);
    r.rotation_keys = tu::keyframe_marks(t.rotation, start);
    r.opacity_keys = tu::keyframe_marks(t.opacity, start);
    r.look_mask_size_keys = tu::keyframe_marks(mask_size, start);
    r.look_adjust_hue_keys = tu::keyframe_marks(hue, start);
    ASSERT_TRUE(r.position_keys[0].spatial);

    constexpr float eps = 1e-5F;
    for (std::int32_t frame = start - 3; frame < start + duration + 3; ++frame) {
        const std::int64_t local = std::clamp<std::int64_t>(frame - start, 0, duration - 1);
        const models::ClipTransform want = t.sample_tick(local);
        const tu::TransformAtFrame got = tu::clip_row_transform_at(r, frame);
        EXPECT_NEAR(got.position_x, want.position.x, eps) << frame;
        EXPECT_NEAR(got.position_y, want.position.y, eps) << frame;
        EXPECT_NEAR(got.anchor_x, want.anchor_point.x, eps) << frame;
        EXPECT_NEAR(got.anchor_y, want.anchor_point.y, eps) << frame;
        EXPECT_NEAR(got.scale_x, want.scale.x, eps) << frame;
        EXPECT_NEAR(got.scale_y, want.scale.y, eps) << frame;
        EXPECT_NEAR(got.rotation, want.rotation, 1e-3F) << frame;  // degrees: larger magnitudes
        EXPECT_NEAR(got.opacity, want.opacity, eps) << frame;
        const Vec2 position = *tu::clip_row_vec2_at(r, "position", frame);
        EXPECT_NEAR(position.x, want.position.x, eps) << frame;
        const Vec2 size = *tu::clip_row_vec2_at(r, "look_mask_size", frame);
        EXPECT_NEAR(size.x, mask_size.value_at_tick(local).x, eps) << frame;
        EXPECT_NEAR(size.y, mask_size.value_at_tick(local).y, eps) << frame;
        EXPECT_NEAR(*tu::clip_row_scalar_at(r, "look_adjust_hue", frame), hue.value_at_tick(local), 1e-4F) << frame;
    }
}

TEST(LaneSamplers, KeyframedFramesOfVisualLanesOnly) {
    tu::ClipRow r = row_at(100, 50);
    r.position_keys = {mark(110, 0), mark(130, 0)};
    r.opacity_keys = {mark(110, 0)};
    r.text_fill_keys = {mark(110, 0), mark(105, 0)};
    r.look_chroma_shadow_keys = {mark(140, 0)};
    r.volume_keys = {mark(101, 0)};
    r.pan_keys = {mark(102, 0)};
    r.speed_curve_keys = {mark(500, 0)};
    EXPECT_EQ(tu::clip_row_keyframe_frames(r), (std::vector<std::int32_t>{105, 110, 130, 140}));
    EXPECT_TRUE(tu::clip_row_keyframe_frames(row_at(0, 10)).empty());
}

TEST(LaneSamplers, KeyframeNavigation) {
    const std::vector<tu::KeyframeMark> lane{mark(100, 0, 2), mark(140, 0, 6)};
    struct Case {
        std::int32_t frame;
        tu::KeyframeNav want;
    };
    const Case cases[] = {
        {120, {0, 140, 100, true, false}},
        {140, {6, -1, 100, true, true}},
        {100, {2, 140, -1, true, true}},
        {50, {0, 100, -1, true, false}},
        {200, {0, -1, 140, true, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(tu::keyframe_nav_at(lane, c.frame), c.want) << c.frame;
    EXPECT_EQ(tu::keyframe_nav_at({}, 5), (tu::KeyframeNav{0, -1, -1, false, false}));
}

// --- placement on the canvas --------------------------------------------------

TEST(CanvasPlacement, SizesPositionsAndAlignment) {
    tu::ClipRow media = row_at(0, 10);
    media.media_id = "3";
    media.media_width = 1920;
    media.media_height = 1080;
    const auto fitted = tu::place_clip_on_canvas(media, 1080, 1920);
    EXPECT_FLOAT_EQ(fitted.width, 1080.0F);
    EXPECT_FLOAT_EQ(fitted.height, 607.5F);
    EXPECT_FLOAT_EQ(fitted.centre_x, 540.0F);
    EXPECT_FLOAT_EQ(fitted.centre_y, 960.0F);

    tu::ClipRow shape = row_at(0, 10);
    shape.kind = "rect";
    shape.media_width = 200;
    shape.media_height = 100;
    EXPECT_FLOAT_EQ(tu::place_clip_on_canvas(shape, 1920, 1080).width, 200.0F);
    shape.crop_w = 0.5F;  // cropped to half: the canvas size, not the measured one
    const auto cropped = tu::place_clip_on_canvas(shape, 1920, 1080);
    EXPECT_FLOAT_EQ(cropped.width, 1920.0F);
    EXPECT_FLOAT_EQ(cropped.height, 1080.0F);

    tu::ClipRow text = row_at(0, 10);
    text.kind = "text";
    text.media_width = 400;
    text.media_height = 100;
    text.opacity = 1.4F;
    struct Case {
        std::int32_t align_h;
        std::int32_t align_v;
        float cx;
        float cy;
    };
    const Case cases[] = {
        {1, 1, 960.0F, 540.0F},
        {0, 1, 960.0F + (400.0F - 1920.0F) / 2.0F, 540.0F},  // left: against the left edge
        {2, 2, 960.0F + (1920.0F - 400.0F) / 2.0F, 540.0F + (1080.0F - 100.0F) / 2.0F},
        {1, 0, 960.0F, 540.0F + (100.0F - 1080.0F) / 2.0F},
    };
    for (const Case& c : cases) {
        text.text_style.align_h = c.align_h;
        text.text_style.align_v = c.align_v;
        const auto p = tu::place_clip_on_canvas(text, 1920, 1080);
        EXPECT_FLOAT_EQ(p.centre_x, c.cx) << c.align_h << c.align_v;
        EXPECT_FLOAT_EQ(p.centre_y, c.cy) << c.align_h << c.align_v;
        EXPECT_EQ(p.opacity, 1.0F);
    }

    // Rotation about an off-centre anchor keeps the anchor at the position.
    tu::ClipRow turned = shape;
    turned.crop_w = 1.0F;
    turned.anchor_x = 0.0F;
    turned.anchor_y = 0.0F;
    turned.rotation = 90.0F;
    const auto p = tu::place_clip_on_canvas(turned, 1920, 1080);
    EXPECT_NEAR(p.centre_x, 960.0F - 50.0F, 1e-3);
    EXPECT_NEAR(p.centre_y, 540.0F + 100.0F, 1e-3);
    EXPECT_NEAR(p.rotation, 1.5707963F, 1e-6);
}

TEST(CanvasPlacement, WhichClipsArePictures) {
    struct Case {
        const char* kind;
        const char* media_id;
        bool want;
    };
    const Case cases[] = {
        {"text", "", true},     {"rect", "", true},    {"solid", "", true},      {"ellipse", "", true},
        {"sticker", "", true},  {"", "12", true},      {"effect", "", false},    {"", "", false},
        {"filter", "", false},  {"adjustment", "", false}, {"Text", "", false},  {"text ", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(tu::clip_is_visual(c.kind, c.media_id), c.want) << c.kind;
}

}  // namespace
