#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "tarvine/models/easing.hpp"
#include "tarvine/models/model_error.hpp"
#include "tarvine/models/values.hpp"

namespace tarvine::models {

// Curve handles of a 2-D keyframe: `out_t` points from this keyframe's value
// towards the next keyframe, `in_t` towards the previous one. Only Vec2
// sampling reads them.
struct SpatialTangents {
    Vec2 out_t;
    Vec2 in_t;
    bool operator==(const SpatialTangents&) const = default;
};

// One keyframe. `tick` is clip-local (timeline ticks from the clip's start;
// thousandths of the clip for a speed curve). `easing` shapes the segment
// that starts here.
template <class T>
struct Keyframe {
    std::int64_t tick = 0;
    T value{};
    Easing easing{};
    std::optional<SpatialTangents> tangents;
    bool operator==(const Keyframe&) const = default;
};

// Multi-keyframe shapes that replace one keyframe segment.
enum class EasingPreset : std::uint8_t { BounceOut, ElasticOut, BackOut };

// "bounce_out", "elastic_out", "back_out".
[[nodiscard]] std::string_view easing_preset_name(EasingPreset p);
[[nodiscard]] std::optional<EasingPreset> easing_preset_from_name(std::string_view name);
// Presets are also selected by index 0, 1, 2 in declaration order.
[[nodiscard]] std::optional<EasingPreset> easing_preset_from_index(std::uint32_t index);

// The value types a Param can hold.
template <class T>
concept ParamValueType = std::is_same_v<T, float> || std::is_same_v<T, Vec2> ||
                         std::is_same_v<T, Scale2> || std::is_same_v<T, Rgba> ||
                         std::is_same_v<T, CropRect>;

// The value types whose keyframe segments accept an easing preset.
template <class T>
concept PresetValueType =
    std::is_same_v<T, float> || std::is_same_v<T, Vec2> || std::is_same_v<T, Scale2>;

// An animatable value: one constant, or keyframes in strictly increasing tick
// order. A valid keyframe list is never empty; the primitives below never
// leave one empty.
template <ParamValueType T>
struct Param {
    struct Constant {
        T value{};
        bool operator==(const Constant&) const = default;
    };
    struct Keyframed {
        std::vector<Keyframe<T>> keyframes;
        bool operator==(const Keyframed&) const = default;
    };

    std::variant<Constant, Keyframed> repr;

    Param() = default;
    Param(T value) : repr(Constant{value}) {}  // NOLINT: a constant is the common case
    [[nodiscard]] static Param constant(T value) { return Param(value); }
    [[nodiscard]] static Param keyframed(std::vector<Keyframe<T>> keyframes) {
        Param p;
        p.repr = Keyframed{std::move(keyframes)};
        return p;
    }

    bool operator==(const Param&) const = default;

    [[nodiscard]] bool is_constant() const { return std::holds_alternative<Constant>(repr); }
    [[nodiscard]] bool is_keyframed() const { return !is_constant(); }
    // The constant value, or null when keyframed.
    [[nodiscard]] const T* constant_value() const {
        const auto* c = std::get_if<Constant>(&repr);
        return c != nullptr ? &c->value : nullptr;
    }
    // The keyframes, or null when constant.
    [[nodiscard]] const std::vector<Keyframe<T>>* keyframes() const {
        const auto* k = std::get_if<Keyframed>(&repr);
        return k != nullptr ? &k->keyframes : nullptr;
    }
    [[nodiscard]] std::vector<Keyframe<T>>* keyframes() {
        auto* k = std::get_if<Keyframed>(&repr);
        return k != nullptr ? &k->keyframes : nullptr;
    }

    // The value at a fractional clip-local tick. Allocates nothing; binary
    // search over the keyframes. A NaN time gives the first keyframe's value
    // and an (invalid) empty list gives T{}.
    [[nodiscard]] T value_at(double x) const noexcept;
    [[nodiscard]] T value_at_tick(std::int64_t tick) const noexcept {
        return value_at(static_cast<double>(tick));
    }

    // Becomes a constant; keyframes are dropped.
    void set_constant(T value) { repr = Constant{value}; }

    // A constant becomes a single keyframe (the old constant is discarded).
    // An existing keyframe at `tick` takes the value and easing and keeps
    // its tangents; otherwise a keyframe without tangents is inserted.
    void upsert_keyframe(std::int64_t tick, T value, Easing easing);

    // True when a keyframe at exactly `tick` was removed. Removing the only
    // keyframe turns the param into a constant of its value.
    bool remove_keyframe(std::int64_t tick);

    // Replaces (or clears) the tangents of the keyframe at `tick`.
    [[nodiscard]] std::expected<void, ModelError> set_tangents(
        std::int64_t tick, std::optional<SpatialTangents> tangents);

    // Used while a keyframe is dragged: the keyframe at `from` (its easing
    // kept, linear when there is none) moves to `to` with a new value.
    // Tangents are not carried.
    void move_keyframe(std::int64_t from, std::int64_t to, T value);

    // Adds delta to every tick; TimeOverflow leaves the param unchanged.
    [[nodiscard]] std::expected<void, ModelError> shift_ticks(std::int64_t delta);

    // Non-empty list, strictly increasing ticks, valid easings and tangents.
    [[nodiscard]] std::expected<void, ModelError> validate() const;

    // Checks one value a preset expansion would store. The parameter's own
    // rule: presets overshoot (factors up to 1.25), so a value in range at
    // both keyframes can leave it in between.
    using ValueRule = std::function<std::expected<void, ModelError>(const T&)>;

    // Replaces the segment starting at the keyframe at `tick` by the
    // preset's keyframes. Every new value must be finite and pass `rule`
    // (when given); the first failure refuses the whole edit unchanged.
    [[nodiscard]] std::expected<void, ModelError> apply_easing_preset(
        std::int64_t tick, EasingPreset preset, const ValueRule& rule = {})
        requires PresetValueType<T>;
};

// A keyframed value's segments for a preset expansion (exposed for tests and
// for callers that want to check before writing).
template <PresetValueType T>
[[nodiscard]] std::vector<Keyframe<T>> expand_easing_preset(const Keyframe<T>& k0,
                                                            const Keyframe<T>& k1,
                                                            EasingPreset preset);

// Copies of the keyframes with every tick moved by `offset`; TimeOverflow as
// soon as one tick leaves the i64 range. Defined for f32, Vec2, Rgba and
// Scale2; collect_crop_keys is the CropRect one.
template <ParamValueType T>
[[nodiscard]] std::expected<std::vector<Keyframe<T>>, ModelError> collect_param_keys(
    std::span<const Keyframe<T>> keys, std::int64_t offset);
[[nodiscard]] std::expected<std::vector<Keyframe<CropRect>>, ModelError> collect_crop_keys(
    std::span<const Keyframe<CropRect>> keys, std::int64_t offset);

// The 2-D keyframe path: a straight line when both handles are zero,
// otherwise a cubic Bezier walked at constant speed (16-chord arc table).
[[nodiscard]] Vec2 vec2_curve_lerp(const Keyframe<Vec2>& l, const Keyframe<Vec2>& r,
                                   float e) noexcept;

extern template struct Param<float>;
extern template struct Param<Vec2>;
extern template struct Param<Scale2>;
extern template struct Param<Rgba>;
extern template struct Param<CropRect>;

}  // namespace tarvine::models
