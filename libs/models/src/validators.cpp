#include "tarvine/models/validators.hpp"

#include <fmt/format.h>

#include <cmath>

#include "tarvine/core/number_format.hpp"

namespace tarvine::models {

namespace {

using core::format_f32;

std::unexpected<ModelError> invalid(std::string message) {
    return std::unexpected(ModelError::invalid_parameter(std::move(message)));
}

bool in_range(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

// Runs `check` on the constant, or on each keyframe value in tick order.
template <class T, class F>
Check each_value(const Param<T>& p, F&& check) {
    if (const T* c = p.constant_value()) {
        return check(*c);
    }
    for (const auto& k : *p.keyframes()) {
        if (auto ok = check(k.value); !ok) {
            return ok;
        }
    }
    return {};
}

}  // namespace

Check check_unit_value(float v, std::string_view name) {
    if (!in_range(v, 0.0F, 1.0F)) {
        return invalid(fmt::format("{} = {} out of range [0, 1]", name, format_f32(v)));
    }
    return {};
}

Check check_unit_param(const Param<float>& p, std::string_view name) {
    return each_value(p, [&](float v) { return check_unit_value(v, name); });
}

Check check_unit_param_checked(const Param<float>& p, std::string_view name) {
    if (auto ok = p.validate(); !ok) {
        return ok;
    }
    return check_unit_param(p, name);
}

Check check_range_value(float v, std::string_view name, float min, float max) {
    if (!in_range(v, min, max)) {
        return invalid(fmt::format("{} = {} out of range [{}, {}]", name, format_f32(v),
                                   format_f32(min), format_f32(max)));
    }
    return {};
}

Check check_range_param(const Param<float>& p, std::string_view name, float min, float max) {
    return each_value(p, [&](float v) { return check_range_value(v, name, min, max); });
}

Check check_zero_to_four_value(float v, std::string_view name) {
    if (!in_range(v, 0.0F, 4.0F)) {
        return invalid(fmt::format("{} = {} out of range [0, 4]", name, format_f32(v)));
    }
    return {};
}

Check check_zero_to_four_param(const Param<float>& p, std::string_view name) {
    return each_value(p, [&](float v) { return check_zero_to_four_value(v, name); });
}

Check check_non_negative_value(float v, std::string_view name) {
    if (!std::isfinite(v) || !(v >= 0.0F)) {
        return invalid(fmt::format("{} = {} must be finite and >= 0", name, format_f32(v)));
    }
    return {};
}

Check check_non_negative_param(const Param<float>& p, std::string_view name) {
    return each_value(p, [&](float v) { return check_non_negative_value(v, name); });
}

Check check_finite_vec2_value(Vec2 v, std::string_view name) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
        return invalid(fmt::format("{} = [{}, {}] must be finite", name, format_f32(v.x),
                                   format_f32(v.y)));
    }
    return {};
}

Check check_finite_vec2_param(const Param<Vec2>& p, std::string_view name) {
    return each_value(p, [&](Vec2 v) { return check_finite_vec2_value(v, name); });
}

Check check_effect_scalar_value(float v, const EffectParamDef& def) {
    return check_range_value(v, def.name, def.min, def.max);
}

Check check_effect_scalar_param(const Param<float>& p, const EffectParamDef& def) {
    return each_value(p, [&](float v) { return check_effect_scalar_value(v, def); });
}

Check check_effect_vec2_value(Vec2 v, const EffectParamDef& def) {
    const float comps[2] = {v.x, v.y};
    for (unsigned i = 0; i < 2; ++i) {
        if (!in_range(comps[i], def.min, def.max)) {
            return invalid(fmt::format("{}[{}] = {} out of range [{}, {}]", def.name, i,
                                       format_f32(comps[i]), format_f32(def.min),
                                       format_f32(def.max)));
        }
    }
    return {};
}

Check check_effect_vec2_param(const Param<Vec2>& p, const EffectParamDef& def) {
    return each_value(p, [&](Vec2 v) { return check_effect_vec2_value(v, def); });
}

Check check_mask_center_value(Vec2 v) {
    if (!in_range(v.x, -10.0F, 10.0F) || !in_range(v.y, -10.0F, 10.0F)) {
        return invalid(fmt::format("mask center = [{}, {}] must be finite and within ±10",
                                   format_f32(v.x), format_f32(v.y)));
    }
    return {};
}

Check check_mask_center_param(const Param<Vec2>& p) {
    return each_value(p, [](Vec2 v) { return check_mask_center_value(v); });
}

Check check_mask_size_value(Vec2 v) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !(v.x > 0.0F) || !(v.y > 0.0F)) {
        return invalid(fmt::format("mask size = [{}, {}] must be finite and > 0", format_f32(v.x),
                                   format_f32(v.y)));
    }
    return {};
}

Check check_mask_size_param(const Param<Vec2>& p) {
    return each_value(p, [](Vec2 v) { return check_mask_size_value(v); });
}

Check check_mask_rotation_value(float v) {
    if (!in_range(v, -3600.0F, 3600.0F)) {
        return invalid(
            fmt::format("mask rotation = {} must be finite and within ±3600", format_f32(v)));
    }
    return {};
}

Check check_mask_rotation_param(const Param<float>& p) {
    return each_value(p, [](float v) { return check_mask_rotation_value(v); });
}

Check validate_mask(const Mask& mask) {
    if (auto ok = check_unit_param_checked(mask.feather, "mask feather"); !ok) return ok;
    if (auto ok = mask.center.validate(); !ok) return ok;
    if (auto ok = check_mask_center_param(mask.center); !ok) return ok;
    if (auto ok = mask.size.validate(); !ok) return ok;
    if (auto ok = check_mask_size_param(mask.size); !ok) return ok;
    if (auto ok = mask.rotation.validate(); !ok) return ok;
    if (auto ok = check_mask_rotation_param(mask.rotation); !ok) return ok;
    return check_unit_param_checked(mask.roundness, "mask roundness");
}

Check validate_crop(const CropRect& c) {
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.w) ||
        !std::isfinite(c.h)) {
        return invalid("crop: non-finite component");
    }
    constexpr float kMinSize = 0.01F;
    if (c.w < kMinSize || c.h < kMinSize) {
        return invalid(
            fmt::format("crop: kept region must be at least {} per axis", format_f32(kMinSize)));
    }
    if (c.x < 0.0F || c.y < 0.0F || c.x + c.w > 1.0F || c.y + c.h > 1.0F) {
        return invalid("crop: kept region must lie inside the frame");
    }
    return {};
}

Check validate_motion_blur(const MotionBlur& blur) {
    if (!in_range(blur.shutter_deg, 0.0F, 720.0F)) {
        return invalid(fmt::format("motion blur shutter_deg = {} out of range [0, 720]",
                                   format_f32(blur.shutter_deg)));
    }
    if (blur.samples < 2 || blur.samples > 32) {
        return invalid(
            fmt::format("motion blur samples = {} out of range [2, 32]", blur.samples));
    }
    return {};
}

Check check_fade(std::string_view name, std::int64_t value, std::int64_t duration) {
    if (value < 0) {
        return invalid(fmt::format("{} must be ≥ 0", name));
    }
    if (value > duration) {
        return invalid(
            fmt::format("{} ({} ticks) is longer than the clip ({} ticks)", name, value, duration));
    }
    return {};
}

Check check_pan(float v) {
    if (!in_range(v, -1.0F, 1.0F)) {
        return invalid(
            fmt::format("pan must be between {} and {}", format_f32(-1.0F), format_f32(1.0F)));
    }
    return {};
}

Check check_volume(float v) {
    if (!in_range(v, 0.0F, 10.0F)) {
        return invalid(fmt::format("volume must be between 0 and {}", format_f32(10.0F)));
    }
    return {};
}

}  // namespace tarvine::models
