#include "tarvine/models/transform.hpp"

#include <fmt/format.h>

#include <cmath>

#include "tarvine/core/overloaded.hpp"

namespace tarvine::models {

namespace {

std::unexpected<ModelError> bad_transform(const char* message) {
    return std::unexpected(ModelError::invalid_transform(message));
}
std::unexpected<ModelError> bad_param(std::string message) {
    return std::unexpected(ModelError::invalid_parameter(std::move(message)));
}

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Finds the transform parameter a target addresses, checks the value's kind
// and rule, and hands the parameter and the converted value to `write`.
// Nothing is written unless every check passes.
template <class Write>
std::expected<void, ModelError> with_checked_param(AnimatedTransform& t, ParamTarget target,
                                                   const ParamValue& value, Write&& write) {
    const float* scalar = std::get_if<float>(&value);
    const Vec2* vec = std::get_if<Vec2>(&value);
    return std::visit(
        overloaded{
            [&](param_target::Position) -> std::expected<void, ModelError> {
                if (vec == nullptr) return bad_param("expected a vec2 value");
                if (auto ok = check_position(*vec); !ok) return ok;
                write(t.position, *vec);
                return {};
            },
            [&](param_target::AnchorPoint) -> std::expected<void, ModelError> {
                if (vec == nullptr) return bad_param("expected a vec2 value");
                if (auto ok = check_anchor(*vec); !ok) return ok;
                write(t.anchor_point, *vec);
                return {};
            },
            [&](param_target::Scale) -> std::expected<void, ModelError> {
                Scale2 s;
                if (scalar != nullptr) {
                    s = Scale2::uniform(*scalar);
                } else if (vec != nullptr) {
                    s = Scale2{vec->x, vec->y};
                } else {
                    return bad_param("expected a scalar or vec2 scale value");
                }
                if (auto ok = check_scale(s); !ok) return ok;
                write(t.scale, s);
                return {};
            },
            [&](param_target::Rotation) -> std::expected<void, ModelError> {
                if (scalar == nullptr) return bad_param("expected a scalar value");
                if (auto ok = check_rotation(*scalar); !ok) return ok;
                write(t.rotation, *scalar);
                return {};
            },
            [&](param_target::Opacity) -> std::expected<void, ModelError> {
                if (scalar == nullptr) return bad_param("expected a scalar value");
                if (auto ok = check_opacity(*scalar); !ok) return ok;
                write(t.opacity, *scalar);
                return {};
            },
            [&](const auto&) -> std::expected<void, ModelError> {
                return bad_param("parameter is not a clip transform property");
            },
        },
        target);
}

bool is_transform_target(const ParamTarget& target) {
    return std::holds_alternative<param_target::Position>(target) ||
           std::holds_alternative<param_target::AnchorPoint>(target) ||
           std::holds_alternative<param_target::Scale>(target) ||
           std::holds_alternative<param_target::Rotation>(target) ||
           std::holds_alternative<param_target::Opacity>(target);
}

template <class T>
std::expected<void, ModelError> shift_param(Param<T>& p, std::int64_t offset) {
    const auto* keys = p.keyframes();
    if (keys == nullptr) {
        return {};
    }
    auto moved = collect_param_keys<T>(*keys, offset);
    if (!moved) {
        return std::unexpected(moved.error());
    }
    *p.keyframes() = std::move(*moved);
    return {};
}

template <class T>
void set_at(Param<T>& p, const T& value, std::int64_t tick) {
    if (p.is_constant()) {
        p.set_constant(value);
    } else {
        p.upsert_keyframe(tick, value, Easing::linear());
    }
}

}  // namespace

std::expected<void, ModelError> check_position(Vec2 v) {
    if (!finite(v)) return bad_transform("non-finite component");
    return {};
}

std::expected<void, ModelError> check_anchor(Vec2 v) {
    if (!finite(v)) return bad_transform("non-finite anchor");
    return {};
}

std::expected<void, ModelError> check_scale(Scale2 v) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return bad_transform("non-finite component");
    if (!(v.x > 0.0F) || !(v.y > 0.0F)) return bad_transform("scale must be positive");
    return {};
}

std::expected<void, ModelError> check_rotation(float v) {
    if (!std::isfinite(v)) return bad_transform("non-finite component");
    return {};
}

std::expected<void, ModelError> check_opacity(float v) {
    if (!std::isfinite(v)) return bad_transform("non-finite component");
    if (v < 0.0F || v > 1.0F) return bad_transform("opacity must be in 0..=1");
    return {};
}

std::expected<void, ModelError> validate_transform(const ClipTransform& t) {
    for (const float c : {t.position.x, t.position.y, t.anchor_point.x, t.anchor_point.y,
                          t.scale.x, t.scale.y, t.rotation, t.opacity}) {
        if (!std::isfinite(c)) return bad_transform("non-finite component");
    }
    if (!(t.scale.x > 0.0F) || !(t.scale.y > 0.0F)) return bad_transform("scale must be positive");
    if (t.opacity < 0.0F || t.opacity > 1.0F) return bad_transform("opacity must be in 0..=1");
    return {};
}

ClipTransform AnimatedTransform::sample(double x) const noexcept {
    return ClipTransform{position.value_at(x), anchor_point.value_at(x), scale.value_at(x),
                         rotation.value_at(x), opacity.value_at(x)};
}

void AnimatedTransform::set_constant(const ClipTransform& t) {
    position.set_constant(t.position);
    anchor_point.set_constant(t.anchor_point);
    scale.set_constant(t.scale);
    rotation.set_constant(t.rotation);
    opacity.set_constant(t.opacity);
}

void AnimatedTransform::set_keyframes_at(const ClipTransform& t, std::int64_t tick) {
    set_at(position, t.position, tick);
    set_at(anchor_point, t.anchor_point, tick);
    set_at(scale, t.scale, tick);
    set_at(rotation, t.rotation, tick);
    set_at(opacity, t.opacity, tick);
}

std::expected<void, ModelError> AnimatedTransform::set_param(ParamTarget target,
                                                             const ParamValue& value) {
    return with_checked_param(*this, target, value,
                              [](auto& param, const auto& v) { param.set_constant(v); });
}

std::expected<void, ModelError> AnimatedTransform::set_param_keyframe(ParamTarget target,
                                                                      std::int64_t tick,
                                                                      const ParamValue& value,
                                                                      Easing easing) {
    if (auto ok = easing.validate(); !ok) {
        return ok;
    }
    return with_checked_param(*this, target, value, [&](auto& param, const auto& v) {
        param.upsert_keyframe(tick, v, easing);
    });
}

std::expected<void, ModelError> AnimatedTransform::remove_param_keyframe(ParamTarget target,
                                                                         std::int64_t tick) {
    if (!is_transform_target(target)) {
        return bad_param("parameter is not a clip transform property");
    }
    const bool removed = std::visit(overloaded{
                                        [&](param_target::Position) {
                                            return position.remove_keyframe(tick);
                                        },
                                        [&](param_target::AnchorPoint) {
                                            return anchor_point.remove_keyframe(tick);
                                        },
                                        [&](param_target::Scale) {
                                            return scale.remove_keyframe(tick);
                                        },
                                        [&](param_target::Rotation) {
                                            return rotation.remove_keyframe(tick);
                                        },
                                        [&](param_target::Opacity) {
                                            return opacity.remove_keyframe(tick);
                                        },
                                        [](const auto&) { return false; },
                                    },
                                    target);
    if (!removed) {
        return bad_param(
            fmt::format("no {} keyframe at tick {}", param_target_name(target), tick));
    }
    return {};
}

std::expected<void, ModelError> AnimatedTransform::shift_keyframes(std::int64_t offset) {
    if (auto ok = shift_param(position, offset); !ok) return ok;
    if (auto ok = shift_param(anchor_point, offset); !ok) return ok;
    if (auto ok = shift_param(scale, offset); !ok) return ok;
    if (auto ok = shift_param(rotation, offset); !ok) return ok;
    return shift_param(opacity, offset);
}

}  // namespace tarvine::models
