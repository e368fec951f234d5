#pragma once

// The UI's record of one timeline clip (`ClipRow`), as the timeline, the
// inspector and the keyframe graph read it: plain values and keyframe lanes,
// no Qt and no model. The clip-row builder fills it from each published
// projection; the samplers rebuild any parameter from its lane.
//
// Keyframe lanes carry absolute timeline frames, not clip-local ticks, so
// that the UI compares them with the playhead directly.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tarvine/models/values.hpp"

namespace tarvine::desktop::timeline_ui {

// One keyframe of a lane. `easing` is the UI's easing code: 0 linear, 1 ease
// in, 2 ease out, 3 ease in-out, 4 custom bezier, 5 snappy, 6 overshoot,
// 7 anticipate, 8 hold.
struct KeyframeMark {
    std::int32_t frame = 0;
    float value = 0.0F;    // the first component of a two-component value; 0 for colours
    float value_y = 0.0F;  // the second component; 0 otherwise
    std::int32_t easing = 0;
    float bezier_x1 = 0.0F;
    float bezier_y1 = 0.0F;
    float bezier_x2 = 0.0F;
    float bezier_y2 = 0.0F;
    bool spatial = false;  // in_* and out_* hold the motion path's handles
    float in_x = 0.0F;
    float in_y = 0.0F;
    float out_x = 0.0F;
    float out_y = 0.0F;
    bool operator==(const KeyframeMark&) const = default;
};

using KeyframeLane = std::vector<KeyframeMark>;

struct ClipTiming {
    std::vector<float> speed_samples;
    std::int32_t start = 0;
    std::int32_t start_rate_num = 0;
    std::int32_t start_rate_den = 0;
    std::int32_t duration = 0;
    std::int32_t duration_rate_num = 0;
    std::int32_t duration_rate_den = 0;
};

// The text style of a text clip; every other clip shows these defaults.
struct TextStyleParams {
    std::string font;
    std::int32_t align_h = 1;  // Left 0, Center 1, Right 2
    std::int32_t align_v = 1;  // Top 0, Middle 1, Bottom 2
    std::int32_t text_case = 0;
    models::Rgba color{255, 255, 255, 255};
    float size = 90.0F;
    float letter_spacing = 0.0F;
    float line_spacing = 1.2F;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool wrap = true;
    bool stroke_enabled = false;
    models::Rgba stroke_color{0, 0, 0, 255};
    float stroke_width = 6.0F;
    bool background_enabled = false;
    models::Rgba background_color{0, 0, 0, 255};
    float background_opacity = 1.0F;
    float background_radius = 0.0F;
    bool shadow_enabled = false;
    models::Rgba shadow_color{0, 0, 0, 255};
    float shadow_opacity = 230.0F / 255.0F;
    float shadow_blur = 0.15F;
    float shadow_distance = 5.0F;
};

// The fields that the samplers, the canvas placement and the inspector's
// keyframe queries read, with the values a clip shows when the parameter is
// absent (no mask, no chroma key, no style). Parameter values are those at
// the clip's first frame.
struct ClipRow {
    std::string id;
    std::string kind;      // "" media, "text", "solid", "rect", "ellipse", "sticker", "effect", ...
    std::string media_id;  // empty for generated clips

    std::int32_t start_frame = 0;
    ClipTiming timing;
    std::int32_t media_width = 0;
    std::int32_t media_height = 0;

    float volume = 1.0F;
    float pan = 0.0F;

    float position_x = 0.0F;
    float position_y = 0.0F;
    float anchor_x = 0.5F;
    float anchor_y = 0.5F;
    float scale_x = 1.0F;
    float scale_y = 1.0F;
    bool uniform_scale = true;
    float rotation = 0.0F;
    float opacity = 1.0F;
    float crop_x = 0.0F;
    float crop_y = 0.0F;
    float crop_w = 1.0F;
    float crop_h = 1.0F;

    float look_filter_intensity = 0.0F;
    float look_lut_intensity = 0.0F;
    float look_adjust_brightness = 0.0F;
    float look_adjust_contrast = 0.0F;
    float look_adjust_exposure = 0.0F;
    float look_adjust_highlights = 0.0F;
    float look_adjust_hue = 0.0F;
    float look_adjust_saturation = 0.0F;
    float look_adjust_shadows = 0.0F;
    float look_adjust_sharpness = 0.0F;
    float look_adjust_temperature = 0.0F;
    float look_adjust_tint = 0.0F;
    float look_adjust_vignette = 0.0F;
    float look_mask_center_x = 0.0F;
    float look_mask_center_y = 0.0F;
    float look_mask_size_w = 1.0F;
    float look_mask_size_h = 1.0F;
    float look_mask_feather = 0.0F;
    float look_mask_rotation = 0.0F;
    float look_mask_roundness = 0.0F;
    float look_chroma_strength = 0.5F;
    float look_chroma_shadow = 0.0F;

    float style_shadow_offset_x = 4.0F;
    float style_shadow_offset_y = 4.0F;
    float style_shadow_blur = 8.0F;
    float style_glow_radius = 12.0F;
    float style_glow_intensity = 1.0F;
    float style_outline_width = 4.0F;
    float style_background_padding = 12.0F;
    float style_background_radius = 0.0F;

    TextStyleParams text_style;

    // The 46 keyframe lanes, each named by its inspector key and "_keys".
    KeyframeLane position_keys;
    KeyframeLane anchor_keys;
    KeyframeLane scale_keys;
    KeyframeLane rotation_keys;
    KeyframeLane opacity_keys;
    KeyframeLane volume_keys;
    KeyframeLane pan_keys;
    KeyframeLane text_size_keys;
    KeyframeLane text_fill_keys;
    KeyframeLane text_letter_spacing_keys;
    KeyframeLane text_line_spacing_keys;
    KeyframeLane text_stroke_width_keys;
    KeyframeLane text_stroke_color_keys;
    KeyframeLane text_shadow_blur_keys;
    KeyframeLane text_shadow_distance_keys;
    KeyframeLane text_shadow_color_keys;
    KeyframeLane text_background_color_keys;
    KeyframeLane text_background_radius_keys;
    KeyframeLane look_filter_intensity_keys;
    KeyframeLane look_lut_intensity_keys;
    KeyframeLane look_adjust_brightness_keys;
    KeyframeLane look_adjust_contrast_keys;
    KeyframeLane look_adjust_saturation_keys;
    KeyframeLane look_adjust_exposure_keys;
    KeyframeLane look_adjust_temperature_keys;
    KeyframeLane look_adjust_tint_keys;
    KeyframeLane look_adjust_hue_keys;
    KeyframeLane look_adjust_highlights_keys;
    KeyframeLane look_adjust_shadows_keys;
    KeyframeLane look_adjust_sharpness_keys;
    KeyframeLane look_adjust_vignette_keys;
    KeyframeLane look_mask_feather_keys;
    KeyframeLane look_mask_center_keys;
    KeyframeLane look_mask_size_keys;
    KeyframeLane look_mask_rotation_keys;
    KeyframeLane look_mask_roundness_keys;
    KeyframeLane look_chroma_strength_keys;
    KeyframeLane look_chroma_shadow_keys;
    KeyframeLane style_shadow_offset_keys;
    KeyframeLane style_shadow_blur_keys;
    KeyframeLane style_glow_radius_keys;
    KeyframeLane style_glow_intensity_keys;
    KeyframeLane style_outline_width_keys;
    KeyframeLane style_background_padding_keys;
    KeyframeLane style_background_radius_keys;
    KeyframeLane speed_curve_keys;
};

// One lane: its inspector key ("speed_curve" for the speed curve) and
// whether it animates the picture (volume, pan and the speed curve do not).
struct LaneEntry {
    std::string_view key;
    KeyframeLane ClipRow::*lane;
    bool visual;
};

// Every lane, written once: the builder, the UI's property names and the
// samplers read them through this table.
inline constexpr std::array<LaneEntry, 46> kKeyframeLanes{{
    {"position", &ClipRow::position_keys, true},
    {"anchor", &ClipRow::anchor_keys, true},
    {"scale", &ClipRow::scale_keys, true},
    {"rotation", &ClipRow::rotation_keys, true},
    {"opacity", &ClipRow::opacity_keys, true},
    {"volume", &ClipRow::volume_keys, false},
    {"pan", &ClipRow::pan_keys, false},
    {"text_size", &ClipRow::text_size_keys, true},
    {"text_fill", &ClipRow::text_fill_keys, true},
    {"text_letter_spacing", &ClipRow::text_letter_spacing_keys, true},
    {"text_line_spacing", &ClipRow::text_line_spacing_keys, true},
    {"text_stroke_width", &ClipRow::text_stroke_width_keys, true},
    {"text_stroke_color", &ClipRow::text_stroke_color_keys, true},
    {"text_shadow_blur", &ClipRow::text_shadow_blur_keys, true},
    {"text_shadow_distance", &ClipRow::text_shadow_distance_keys, true},
    {"text_shadow_color", &ClipRow::text_shadow_color_keys, true},
    {"text_background_color", &ClipRow::text_background_color_keys, true},
    {"text_background_radius", &ClipRow::text_background_radius_keys, true},
    {"look_filter_intensity", &ClipRow::look_filter_intensity_keys, true},
    {"look_lut_intensity", &ClipRow::look_lut_intensity_keys, true},
    {"look_adjust_brightness", &ClipRow::look_adjust_brightness_keys, true},
    {"look_adjust_contrast", &ClipRow::look_adjust_contrast_keys, true},
    {"look_adjust_saturation", &ClipRow::look_adjust_saturation_keys, true},
    {"look_adjust_exposure", &ClipRow::look_adjust_exposure_keys, true},
    {"look_adjust_temperature", &ClipRow::look_adjust_temperature_keys, true},
    {"look_adjust_tint", &ClipRow::look_adjust_tint_keys, true},
    {"look_adjust_hue", &ClipRow::look_adjust_hue_keys, true},
    {"look_adjust_highlights", &ClipRow::look_adjust_highlights_keys, true},
    {"look_adjust_shadows", &ClipRow::look_adjust_shadows_keys, true},
    {"look_adjust_sharpness", &ClipRow::look_adjust_sharpness_keys, true},
    {"look_adjust_vignette", &ClipRow::look_adjust_vignette_keys, true},
    {"look_mask_feather", &ClipRow::look_mask_feather_keys, true},
    {"look_mask_center", &ClipRow::look_mask_center_keys, true},
    {"look_mask_size", &ClipRow::look_mask_size_keys, true},
    {"look_mask_rotation", &ClipRow::look_mask_rotation_keys, true},
    {"look_mask_roundness", &ClipRow::look_mask_roundness_keys, true},
    {"look_chroma_strength", &ClipRow::look_chroma_strength_keys, true},
    {"look_chroma_shadow", &ClipRow::look_chroma_shadow_keys, true},
    {"style_shadow_offset", &ClipRow::style_shadow_offset_keys, true},
    {"style_shadow_blur", &ClipRow::style_shadow_blur_keys, true},
    {"style_glow_radius", &ClipRow::style_glow_radius_keys, true},
    {"style_glow_intensity", &ClipRow::style_glow_intensity_keys, true},
    {"style_outline_width", &ClipRow::style_outline_width_keys, true},
    {"style_background_padding", &ClipRow::style_background_padding_keys, true},
    {"style_background_radius", &ClipRow::style_background_radius_keys, true},
    {"speed_curve", &ClipRow::speed_curve_keys, false},
}};

// The lane of an inspector key matched exactly, or null.
[[nodiscard]] const KeyframeLane* lane_of(const ClipRow& row, std::string_view key) noexcept;

}  // namespace tarvine::desktop::timeline_ui
