#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "inspector_keyframes/inspector_keyframes.hpp"
#include "timeline/canvas_placement.hpp"
#include "timeline/lane_samplers.hpp"

namespace ik = tarvine::desktop::inspector_keyframes;
namespace tu = tarvine::desktop::timeline_ui;
namespace ui = tarvine::desktop::ui_contract;

namespace {

tu::KeyframeMark mark(std::int32_t frame, float value, std::int32_t easing = 0, float value_y = 0.0F) {
    tu::KeyframeMark m;
    m.frame = frame;
    m.value = value;
    m.value_y = value_y;
    m.easing = easing;
    return m;
}

tu::ClipRow clip() {
    tu::ClipRow r;
    r.start_frame = 100;
    r.timing.duration = 100;
    return r;
}

TEST(ParamState, KeyframeStateAtTheFrame) {
    tu::ClipRow r = clip();
    r.look_adjust_contrast_keys = {mark(110, 0.0F, 1), mark(130, 0.5F, 3), mark(150, 1.0F, 8)};
    struct Case {
        std::int32_t frame;
        ik::ParamKeyState want;
    };
    const Case cases[] = {
        {130, {0.5F, 3, 150, 110, true, true}},   // on a keyframe: its easing, both neighbours
        {110, {0.0F, 1, 130, -1, true, true}},    // the first: no previous
        {150, {1.0F, 8, -1, 130, true, true}},    // the last: no next
        {105, {0.0F, 0, 110, -1, true, false}},   // before the first
    };
    for (const Case& c : cases) EXPECT_EQ(ik::param_state(r, "look_adjust_contrast", c.frame), c.want) << c.frame;

    // Without keyframes: the row's value, nothing animated.
    r.style_glow_radius = 20.0F;
    EXPECT_EQ(ik::param_state(r, "style_glow_radius", 130), (ik::ParamKeyState{20.0F, 0, -1, -1, false, false}));
}

TEST(ParamState, ComponentKeysReadTheirComponentAndTheParametersLane) {
    tu::ClipRow r = clip();
    r.style_shadow_offset_keys = {mark(100, 1.0F, 0, 10.0F), mark(140, 3.0F, 0, 30.0F)};
    const auto y = ik::param_state(r, "style_shadow_offset_y", 120);
    EXPECT_FLOAT_EQ(y.value, 20.0F);
    EXPECT_EQ(y.prev_frame, 100);
    EXPECT_EQ(y.next_frame, 140);
    EXPECT_TRUE(y.animated);
    EXPECT_FLOAT_EQ(ik::param_state(r, "style_shadow_offset_x", 120).value, 2.0F);
    // A clip without a mask shows the mask size 1.
    EXPECT_EQ(ik::param_state(r, "look_mask_size_x", 120), (ik::ParamKeyState{1.0F, 0, -1, -1, false, false}));
}

TEST(ParamState, OtherKeysGiveTheEmptyRecord) {
    tu::ClipRow r = clip();
    r.position_keys = {mark(120, 0.1F)};
    r.volume_keys = {mark(120, 0.5F)};
    for (const char* key : {"position", "position_x", "rotation", "volume", "text_fill", "style_glow_color",
                            "look_mask_center", "Look_mask_size_x", "", "look_mask_size_z"}) {
        EXPECT_EQ(ik::param_state(r, key, 120), ik::ParamKeyState{}) << key;
    }
}

// The corners of a placed clip, top-left first, clockwise.
std::array<std::array<double, 2>, 4> corners(const tu::ClipPlacement& p) {
    std::array<std::array<double, 2>, 4> out{};
    const double c = std::cos(p.rotation);
    const double s = std::sin(p.rotation);
    const double hx[] = {-0.5, 0.5, 0.5, -0.5};
    const double hy[] = {-0.5, -0.5, 0.5, 0.5};
    for (int i = 0; i < 4; ++i) {
        const double x = hx[i] * p.width;
        const double y = hy[i] * p.height;
        out[i] = {p.centre_x + c * x - s * y, p.centre_y + s * x + c * y};
    }
    return out;
}

ui::ProjectViewData canvas(float w, float h) {
    ui::ProjectViewData v;
    v.canvas_width = w;
    v.canvas_height = h;
    return v;
}

TEST(AnchorPosition, KeepsTheClipWhereItIsDrawn) {
    tu::ClipRow r = clip();
    r.media_id = "4";
    r.media_width = 1280;
    r.media_height = 720;
    r.position_x = 0.1F;
    r.position_y = -0.2F;
    const auto view = canvas(1920.0F, 1080.0F);

    // The centre anchor unrotated: the drawn centre, as a position.
    const auto centre = ik::anchor_position(r, view, 120, 0.5F, 0.5F, 1.0F, 1.0F, 0.0F);
    const auto placed = tu::place_clip_on_canvas(r, 1920, 1080);
    EXPECT_NEAR(centre.x, (placed.centre_x - 960.0) / 1920.0, 1e-6);
    EXPECT_NEAR(centre.y, (placed.centre_y - 540.0) / 1080.0, 1e-6);

    // The anchor to the top-left corner: half the drawn size over the canvas.
    const auto corner = ik::anchor_position(r, view, 120, 0.0F, 0.0F, 1.0F, 1.0F, 0.0F);
    EXPECT_NEAR(corner.x, centre.x - 0.5 * placed.width / 1920.0, 1e-6);
    EXPECT_NEAR(corner.y, centre.y - 0.5 * placed.height / 1080.0, 1e-6);

    // Rotated, scaled and keyframed: the copy placed at the answer with the
    // new anchor draws the same four corners.
    r.rotation = 30.0F;
    r.scale_x = 1.5F;
    r.scale_y = 0.75F;
    r.anchor_keys = {mark(100, 0.2F, 0, 0.3F), mark(180, 0.6F, 0, 0.9F)};
    r.position_keys = {mark(100, 0.0F, 0, 0.0F), mark(150, 0.3F, 0, 0.1F)};
    const auto now = tu::clip_row_transform_at(r, 130);
    tu::ClipRow before = r;
    before.position_x = now.position_x;
    before.position_y = now.position_y;
    before.anchor_x = now.anchor_x;
    before.anchor_y = now.anchor_y;
    const auto moved = ik::anchor_position(r, view, 130, 0.8F, 0.1F, 1.5F, 0.75F, 30.0F);
    tu::ClipRow after = before;
    after.position_x = moved.x;
    after.position_y = moved.y;
    after.anchor_x = 0.8F;
    after.anchor_y = 0.1F;
    const auto a = corners(tu::place_clip_on_canvas(before, 1920, 1080));
    const auto b = corners(tu::place_clip_on_canvas(after, 1920, 1080));
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(a[i][0], b[i][0], 1e-3) << "corner " << i;
        EXPECT_NEAR(a[i][1], b[i][1], 1e-3) << "corner " << i;
    }
}

TEST(AnchorPosition, ACanvasOfZeroCountsAsOne) {
    tu::ClipRow r = clip();
    r.kind = "solid";
    r.position_x = 0.25F;
    const auto p = ik::anchor_position(r, canvas(0.0F, 0.0F), 100, 0.5F, 0.5F, 1.0F, 1.0F, 0.0F);
    EXPECT_FLOAT_EQ(p.x, 0.25F);
    EXPECT_FLOAT_EQ(p.y, 0.0F);
    const auto q = ik::anchor_position(r, canvas(0.0F, 0.0F), 100, 0.0F, 0.0F, 1.0F, 1.0F, 0.0F);
    EXPECT_FLOAT_EQ(q.x, 0.25F - 0.5F);  // the 1 x 1 canvas is the clip's size
    EXPECT_TRUE(std::isfinite(q.y));
}

}  // namespace
