#pragma once

// Any parameter of a clip row at any timeline frame, rebuilt from the row's
// keyframe lane (or its first-frame value when the lane is empty) and
// sampled with the model's own sampler; keyframe navigation and the set of
// keyframed frames from the lanes. Pure, for the UI thread; nothing is
// cached between calls.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "tarvine/models/values.hpp"
#include "timeline/clip_row.hpp"

namespace tarvine::desktop::timeline_ui {

struct TransformAtFrame {
    float position_x = 0.0F;
    float position_y = 0.0F;
    float anchor_x = 0.0F;
    float anchor_y = 0.0F;
    float scale_x = 0.0F;
    float scale_y = 0.0F;
    float rotation = 0.0F;
    float opacity = 0.0F;
    bool operator==(const TransformAtFrame&) const = default;
};

struct KeyframeNav {
    std::int32_t easing = 0;  // the code of the keyframe on the frame; 0 without one
    std::int32_t next = -1;   // the first keyframe after the frame
    std::int32_t prev = -1;   // the last keyframe before the frame, in lane order
    bool has_keys = false;
    bool on_key = false;
    bool operator==(const KeyframeNav&) const = default;
};

// The frame clamped into the clip: [start, start + max(duration, 1) - 1].
[[nodiscard]] std::int64_t clamp_frame(const ClipRow& row, std::int64_t frame) noexcept;

[[nodiscard]] float clip_row_pan_at(const ClipRow& row, std::int32_t frame);
[[nodiscard]] float clip_row_volume_at(const ClipRow& row, std::int32_t frame);
[[nodiscard]] TransformAtFrame clip_row_transform_at(const ClipRow& row, std::int32_t frame);

// A two-component parameter by its inspector key ("anchor", "position",
// "look_mask_size", "look_mask_center", "style_shadow_offset"); none for
// any other key.
[[nodiscard]] std::optional<models::Vec2> clip_row_vec2_at(const ClipRow& row, std::string_view key,
                                                           std::int32_t frame);
// One of the 31 scalar text, look and style parameters by its inspector
// key; none for any other key (colours, transform and audio keys included).
[[nodiscard]] std::optional<float> clip_row_scalar_at(const ClipRow& row, std::string_view key,
                                                      std::int32_t frame);

// Every frame that holds a keyframe of a visual parameter, ascending and
// without duplicates (volume, pan and the speed curve are left out).
[[nodiscard]] std::vector<std::int32_t> clip_row_keyframe_frames(const ClipRow& row);

[[nodiscard]] KeyframeNav keyframe_nav_at(std::span<const KeyframeMark> lane, std::int32_t frame) noexcept;

}  // namespace tarvine::desktop::timeline_ui
