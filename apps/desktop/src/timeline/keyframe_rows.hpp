#pragma once

// The one conversion between a lane's keyframe marks and the model's
// keyframes, both ways: marks to keyframes for sampling and edits, and a
// parameter's keyframes to marks for the clip rows.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "tarvine/models/easing.hpp"
#include "tarvine/models/param.hpp"
#include "timeline/clip_row.hpp"

namespace tarvine::desktop::timeline_ui {

// The easing a mark's code names: 1 ease in, 2 ease out, 3 ease in-out,
// 4 the mark's own bezier, 5 to 7 the named curves "snappy", "overshoot" and
// "anticipate" (whatever the mark's control points hold), 8 hold, any other
// code linear.
[[nodiscard]] models::Easing easing_from_mark(const KeyframeMark& mark);

// One mark as a keyframe at tick = its frame (widened with its sign). The
// one-component form takes `value_y` when `second` is set, else `value`,
// and never has tangents; the two-component forms carry the spatial
// handles exactly when the mark is spatial.
[[nodiscard]] models::Keyframe<float> keyframe_from_row(const KeyframeMark& mark, bool second = false);
[[nodiscard]] models::Keyframe<models::Vec2> keyframe_from_row_vec2(const KeyframeMark& mark);
[[nodiscard]] models::Keyframe<models::Scale2> keyframe_from_row_scale(const KeyframeMark& mark);

// A whole lane, in row order; an empty lane gives an empty list.
[[nodiscard]] std::vector<models::Keyframe<float>> keyframe_easing_rows(std::span<const KeyframeMark> lane);
[[nodiscard]] std::vector<models::Keyframe<models::Vec2>> keyframe_easing_rows_vec2(
    std::span<const KeyframeMark> lane);
// One component of a two-component lane (the keyframe graph's channels).
[[nodiscard]] std::vector<models::Keyframe<float>> keyframe_component_rows(std::span<const KeyframeMark> lane,
                                                                           int component);

// The UI's code of an easing, with the control points it shows (codes 4
// to 7; zero otherwise). Named curves are recognised by the model.
struct EasingCode {
    std::int32_t code = 0;
    std::array<float, 4> points{};
};
[[nodiscard]] EasingCode easing_code(const models::Easing& easing);

// A parameter's keyframes as marks at the clip's start plus each
// keyframe's clip-local tick (saturated to the int range); a constant
// gives no marks. Colours give value 0; only two-component values keep
// their spatial handles.
[[nodiscard]] KeyframeLane keyframe_marks(const models::Param<float>& param, std::int64_t clip_start);
[[nodiscard]] KeyframeLane keyframe_marks(const models::Param<models::Vec2>& param, std::int64_t clip_start);
[[nodiscard]] KeyframeLane keyframe_marks(const models::Param<models::Scale2>& param, std::int64_t clip_start);
[[nodiscard]] KeyframeLane keyframe_marks(const models::Param<models::Rgba>& param, std::int64_t clip_start);

}  // namespace tarvine::desktop::timeline_ui
