#pragma once

#include <cstdint>
#include <expected>

#include "tarvine/models/easing.hpp"
#include "tarvine/models/model_error.hpp"
#include "tarvine/models/param.hpp"
#include "tarvine/models/param_target.hpp"

namespace tarvine::models {

// A clip's transform sampled at one time: plain values.
struct ClipTransform {
    Vec2 position{0.0F, 0.0F};
    Vec2 anchor_point{0.5F, 0.5F};
    Scale2 scale{1.0F, 1.0F};
    float rotation = 0.0F;
    float opacity = 1.0F;
    bool operator==(const ClipTransform&) const = default;
};

// Placement of a clip on the canvas. Position is in canvas fractions, the
// anchor within the content bounds (0.5 = centre), scale 1 fits the content
// inside the canvas, rotation in degrees clockwise, opacity 0..1.
struct AnimatedTransform {
    Param<Vec2> position{Vec2{0.0F, 0.0F}};
    Param<Vec2> anchor_point{Vec2{0.5F, 0.5F}};
    Param<Scale2> scale{Scale2{1.0F, 1.0F}};
    Param<float> rotation{0.0F};
    Param<float> opacity{1.0F};
    bool operator==(const AnimatedTransform&) const = default;

    // Samples every parameter; no clamping.
    [[nodiscard]] ClipTransform sample(double x) const noexcept;
    [[nodiscard]] ClipTransform sample_tick(std::int64_t tick) const noexcept {
        return sample(static_cast<double>(tick));
    }

    // Every parameter becomes a constant of the given value.
    void set_constant(const ClipTransform& t);

    // Constant parameters take the new value for the whole clip; keyframed
    // ones get a linear keyframe at `tick` (tangents of an existing keyframe
    // there are kept).
    void set_keyframes_at(const ClipTransform& t, std::int64_t tick);

    // One transform parameter through its address; checks before writing.
    [[nodiscard]] std::expected<void, ModelError> set_param(ParamTarget target,
                                                            const ParamValue& value);
    [[nodiscard]] std::expected<void, ModelError> set_param_keyframe(ParamTarget target,
                                                                     std::int64_t tick,
                                                                     const ParamValue& value,
                                                                     Easing easing);
    [[nodiscard]] std::expected<void, ModelError> remove_param_keyframe(ParamTarget target,
                                                                        std::int64_t tick);

    // Shifts every keyframe of the five parameters in field order. On
    // TimeOverflow the parameters before the failing one stay shifted: the
    // caller works on a copy.
    [[nodiscard]] std::expected<void, ModelError> shift_keyframes(std::int64_t offset);
};

// Checks a whole transform value: finiteness of all eight numbers, then a
// positive scale, then opacity in 0..=1 (InvalidTransform).
[[nodiscard]] std::expected<void, ModelError> validate_transform(const ClipTransform& t);

// Single-value rules (InvalidTransform).
[[nodiscard]] std::expected<void, ModelError> check_position(Vec2 v);
[[nodiscard]] std::expected<void, ModelError> check_anchor(Vec2 v);
[[nodiscard]] std::expected<void, ModelError> check_scale(Scale2 v);
[[nodiscard]] std::expected<void, ModelError> check_rotation(float v);
[[nodiscard]] std::expected<void, ModelError> check_opacity(float v);

}  // namespace tarvine::models
