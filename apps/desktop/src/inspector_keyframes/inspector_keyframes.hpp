#pragma once

// What the inspector's parameter rows show for the playhead frame (the
// value, whether the parameter is animated, the keyframe on the frame and
// its neighbours), and the position that keeps a clip where it is drawn
// when its anchor moves. Pure, on the UI thread's copies of the rows.

#include <cstdint>
#include <string_view>

#include "tarvine/models/values.hpp"
#include "timeline/clip_row.hpp"
#include "ui_contract/project_view_data.hpp"

namespace tarvine::desktop::inspector_keyframes {

struct ParamKeyState {
    float value = 0.0F;
    std::int32_t easing = 0;
    std::int32_t next_frame = 0;
    std::int32_t prev_frame = 0;
    bool animated = false;
    bool at_keyframe = false;
    bool operator==(const ParamKeyState&) const = default;
};

// The state of one scalar key, or of one component key of the mask centre,
// the mask size or the shadow offset ("look_mask_size_x", ...). Any other
// key gives the empty record (every field zero or false).
[[nodiscard]] ParamKeyState param_state(const timeline_ui::ClipRow& row, std::string_view key, std::int32_t frame);

// The position at which the clip, with its anchor moved to
// (anchor_x, anchor_y) and the given scale and rotation, is drawn where it
// is drawn now, in position units (0 the canvas centre, 1 one canvas width
// or height).
[[nodiscard]] models::Vec2 anchor_position(const timeline_ui::ClipRow& row, const ui_contract::ProjectViewData& view,
                                           std::int32_t frame, float anchor_x, float anchor_y, float scale_x,
                                           float scale_y, float rotation);

}  // namespace tarvine::desktop::inspector_keyframes
