#include "inspector_keyframes/inspector_keyframes.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "timeline/canvas_placement.hpp"
#include "timeline/key_index.hpp"
#include "timeline/lane_samplers.hpp"

namespace tarvine::desktop::inspector_keyframes {
namespace {

using timeline_ui::ClipRow;
using timeline_ui::KeyframeLane;

// The component keys of three two-component parameters: the parameter's
// key, which component, and the value shown when it has none.
struct ComponentKey {
    std::string_view key;
    std::string_view param;
    bool y;
    float fallback;
};

constexpr timeline_ui::KeyIndex kComponentKeys(std::array<ComponentKey, 6>{{
    {"look_mask_center_x", "look_mask_center", false, 0.0F},
    {"look_mask_center_y", "look_mask_center", true, 0.0F},
    {"look_mask_size_x", "look_mask_size", false, 1.0F},
    {"look_mask_size_y", "look_mask_size", true, 1.0F},
    {"style_shadow_offset_x", "style_shadow_offset", false, 0.0F},
    {"style_shadow_offset_y", "style_shadow_offset", true, 0.0F},
}});

// Canvas sizes as whole pixels: at least 1, rounded, saturated.
std::uint32_t canvas_pixels(float v) {
    const double raised = std::max(static_cast<double>(v), 1.0);  // NaN gives 1
    const double rounded = std::round(raised);
    if (rounded >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
        return std::numeric_limits<std::uint32_t>::max();
    }
    return static_cast<std::uint32_t>(rounded);
}

}  // namespace

ParamKeyState param_state(const ClipRow& row, std::string_view key, std::int32_t frame) {
    std::optional<float> value;
    std::string_view lane_key = key;
    if (const ComponentKey* c = kComponentKeys.find(key)) {
        const auto pair = timeline_ui::clip_row_vec2_at(row, c->param, frame);
        value = pair ? (c->y ? pair->y : pair->x) : c->fallback;
        lane_key = c->param;
    } else {
        value = timeline_ui::clip_row_scalar_at(row, key, frame);
        if (!value) return {};
    }
    ParamKeyState state;
    state.value = *value;
    state.prev_frame = -1;
    state.next_frame = -1;
    if (const KeyframeLane* lane = timeline_ui::lane_of(row, lane_key)) {
        const timeline_ui::KeyframeNav nav = timeline_ui::keyframe_nav_at(*lane, frame);
        state.easing = nav.easing;
        state.next_frame = nav.next;
        state.prev_frame = nav.prev;
        state.animated = nav.has_keys;
        state.at_keyframe = nav.on_key;
    }
    return state;
}

models::Vec2 anchor_position(const ClipRow& row, const ui_contract::ProjectViewData& view, std::int32_t frame,
                             float anchor_x, float anchor_y, float scale_x, float scale_y, float rotation) {
    const std::uint32_t W = canvas_pixels(view.canvas_width);
    const std::uint32_t H = canvas_pixels(view.canvas_height);
    const timeline_ui::TransformAtFrame now = timeline_ui::clip_row_transform_at(row, frame);
    ClipRow moved = row;
    moved.position_x = now.position_x;
    moved.position_y = now.position_y;
    moved.anchor_x = now.anchor_x;
    moved.anchor_y = now.anchor_y;
    moved.opacity = now.opacity;
    moved.scale_x = scale_x;
    moved.scale_y = scale_y;
    moved.uniform_scale = scale_x == scale_y;
    moved.rotation = rotation;
    const timeline_ui::ClipPlacement placed = timeline_ui::place_clip_on_canvas(moved, W, H);

    const float theta = rotation * timeline_ui::kDegreesToRadians;
    const float dx = (0.5F - anchor_x) * placed.width;
    const float dy = (0.5F - anchor_y) * placed.height;
    const float rx = std::cos(theta) * dx - std::sin(theta) * dy;
    const float ry = std::sin(theta) * dx + std::cos(theta) * dy;
    const auto w = static_cast<float>(W);
    const auto h = static_cast<float>(H);
    return {(placed.centre_x - rx - 0.5F * w) / w, (placed.centre_y - ry - 0.5F * h) / h};
}

}  // namespace tarvine::desktop::inspector_keyframes
