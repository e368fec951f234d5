#include "timeline/lane_samplers.hpp"

#include <algorithm>
#include <array>

#include "tarvine/models/param.hpp"
#include "timeline/key_index.hpp"
#include "timeline/keyframe_rows.hpp"

namespace tarvine::desktop::timeline_ui {
namespace {

using Getter = float (*)(const ClipRow&);

struct ScalarKey {
    std::string_view key;
    Getter value;
    KeyframeLane ClipRow::*lane;
};

#define TARVINE_ROW(name) {#name, [](const ClipRow& r) { return r.name; }, &ClipRow::name##_keys}
#define TARVINE_TEXT(name, field) \
    {#name, [](const ClipRow& r) { return r.text_style.field; }, &ClipRow::name##_keys}

constexpr KeyIndex kScalarKeys(std::array<ScalarKey, 31>{{
    TARVINE_TEXT(text_size, size),
    TARVINE_TEXT(text_letter_spacing, letter_spacing),
    TARVINE_TEXT(text_line_spacing, line_spacing),
    TARVINE_TEXT(text_stroke_width, stroke_width),
    TARVINE_TEXT(text_shadow_blur, shadow_blur),
    TARVINE_TEXT(text_shadow_distance, shadow_distance),
    TARVINE_TEXT(text_background_radius, background_radius),
    TARVINE_ROW(look_filter_intensity),
    TARVINE_ROW(look_lut_intensity),
    TARVINE_ROW(look_adjust_brightness),
    TARVINE_ROW(look_adjust_contrast),
    TARVINE_ROW(look_adjust_saturation),
    TARVINE_ROW(look_adjust_exposure),
    TARVINE_ROW(look_adjust_temperature),
    TARVINE_ROW(look_adjust_tint),
    TARVINE_ROW(look_adjust_hue),
    TARVINE_ROW(look_adjust_highlights),
    TARVINE_ROW(look_adjust_shadows),
    TARVINE_ROW(look_adjust_sharpness),
    TARVINE_ROW(look_adjust_vignette),
    TARVINE_ROW(look_mask_feather),
    TARVINE_ROW(look_mask_rotation),
    TARVINE_ROW(look_mask_roundness),
    TARVINE_ROW(look_chroma_strength),
    TARVINE_ROW(look_chroma_shadow),
    TARVINE_ROW(style_shadow_blur),
    TARVINE_ROW(style_glow_radius),
    TARVINE_ROW(style_glow_intensity),
    TARVINE_ROW(style_outline_width),
    TARVINE_ROW(style_background_padding),
    TARVINE_ROW(style_background_radius),
}});

#undef TARVINE_ROW
#undef TARVINE_TEXT

struct Vec2Key {
    std::string_view key;
    float ClipRow::*x;
    float ClipRow::*y;
    KeyframeLane ClipRow::*lane;
};

constexpr KeyIndex kVec2Keys(std::array<Vec2Key, 5>{{
    {"anchor", &ClipRow::anchor_x, &ClipRow::anchor_y, &ClipRow::anchor_keys},
    {"position", &ClipRow::position_x, &ClipRow::position_y, &ClipRow::position_keys},
    {"look_mask_size", &ClipRow::look_mask_size_w, &ClipRow::look_mask_size_h, &ClipRow::look_mask_size_keys},
    {"look_mask_center", &ClipRow::look_mask_center_x, &ClipRow::look_mask_center_y,
     &ClipRow::look_mask_center_keys},
    {"style_shadow_offset", &ClipRow::style_shadow_offset_x, &ClipRow::style_shadow_offset_y,
     &ClipRow::style_shadow_offset_keys},
}});

constexpr KeyIndex kLanes(kKeyframeLanes);

models::Keyframe<float> scalar_key(const KeyframeMark& m) { return keyframe_from_row(m); }

// The model's sampler on the keyframes that decide the value at `frame`:
// the segment around it, or the first or last keyframe outside the lane's
// span. Sampling the whole rebuilt list gives the same value (the sampler
// reads nothing else), at a fraction of the conversions. The buffer is
// reused, never the values.
template <class T, class Convert>
T sample_lane(std::span<const KeyframeMark> lane, T first_frame_value, std::int64_t frame, Convert convert) {
    if (lane.empty()) return first_frame_value;
    thread_local std::vector<models::Keyframe<T>> scratch;
    scratch.clear();
    const auto after = std::upper_bound(lane.begin(), lane.end(), frame,
                                        [](std::int64_t f, const KeyframeMark& m) { return f < m.frame; });
    if (after == lane.begin()) {
        scratch.push_back(convert(lane.front()));
    } else if (after == lane.end()) {
        scratch.push_back(convert(lane.back()));
    } else {
        scratch.push_back(convert(*(after - 1)));
        scratch.push_back(convert(*after));
    }
    auto param = models::Param<T>::keyframed(std::move(scratch));
    const T value = param.value_at(static_cast<double>(frame));
    scratch = std::move(*param.keyframes());
    return value;
}

}  // namespace

const KeyframeLane* lane_of(const ClipRow& row, std::string_view key) noexcept {
    const LaneEntry* entry = kLanes.find(key);
    return entry != nullptr ? &(row.*(entry->lane)) : nullptr;
}

std::int64_t clamp_frame(const ClipRow& row, std::int64_t frame) noexcept {
    const std::int64_t start = row.start_frame;
    const std::int64_t last = start + std::max<std::int64_t>(row.timing.duration, 1) - 1;
    return std::clamp(frame, start, last);
}

float clip_row_pan_at(const ClipRow& row, std::int32_t frame) {
    return sample_lane(row.pan_keys, row.pan, clamp_frame(row, frame), scalar_key);
}

float clip_row_volume_at(const ClipRow& row, std::int32_t frame) {
    return sample_lane(row.volume_keys, row.volume, clamp_frame(row, frame), scalar_key);
}

TransformAtFrame clip_row_transform_at(const ClipRow& row, std::int32_t frame) {
    const std::int64_t f = clamp_frame(row, frame);
    const models::Vec2 position = sample_lane(row.position_keys, models::Vec2{row.position_x, row.position_y}, f,
                                              keyframe_from_row_vec2);
    const models::Vec2 anchor =
        sample_lane(row.anchor_keys, models::Vec2{row.anchor_x, row.anchor_y}, f, keyframe_from_row_vec2);
    const models::Scale2 scale =
        sample_lane(row.scale_keys, models::Scale2{row.scale_x, row.scale_y}, f, keyframe_from_row_scale);
    TransformAtFrame t;
    t.position_x = position.x;
    t.position_y = position.y;
    t.anchor_x = anchor.x;
    t.anchor_y = anchor.y;
    t.scale_x = scale.x;
    t.scale_y = scale.y;
    t.rotation = sample_lane(row.rotation_keys, row.rotation, f, scalar_key);
    t.opacity = sample_lane(row.opacity_keys, row.opacity, f, scalar_key);
    return t;
}

std::optional<models::Vec2> clip_row_vec2_at(const ClipRow& row, std::string_view key, std::int32_t frame) {
    const Vec2Key* k = kVec2Keys.find(key);
    if (k == nullptr) return std::nullopt;
    return sample_lane(row.*(k->lane), models::Vec2{row.*(k->x), row.*(k->y)}, clamp_frame(row, frame),
                       keyframe_from_row_vec2);
}

std::optional<float> clip_row_scalar_at(const ClipRow& row, std::string_view key, std::int32_t frame) {
    const ScalarKey* k = kScalarKeys.find(key);
    if (k == nullptr) return std::nullopt;
    return sample_lane(row.*(k->lane), k->value(row), clamp_frame(row, frame), scalar_key);
}

std::vector<std::int32_t> clip_row_keyframe_frames(const ClipRow& row) {
    std::vector<std::int32_t> frames;
    for (const LaneEntry& entry : kKeyframeLanes) {
        if (!entry.visual) continue;
        for (const KeyframeMark& m : row.*(entry.lane)) frames.push_back(m.frame);
    }
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return frames;
}

KeyframeNav keyframe_nav_at(std::span<const KeyframeMark> lane, std::int32_t frame) noexcept {
    KeyframeNav nav;
    nav.has_keys = !lane.empty();
    for (const KeyframeMark& m : lane) {
        if (m.frame == frame) {
            nav.on_key = true;
            nav.easing = m.easing;
        } else if (m.frame < frame) {
            nav.prev = m.frame;
        } else if (nav.next == -1) {
            nav.next = m.frame;
        }
    }
    return nav;
}

}  // namespace tarvine::desktop::timeline_ui
