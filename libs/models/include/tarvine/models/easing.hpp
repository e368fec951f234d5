#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <iosfwd>
#include <optional>
#include <span>
#include <string_view>

#include "tarvine/models/model_error.hpp"

namespace tarvine::models {

// How a keyframed value moves from one keyframe to the next. Plain data:
// `points` (x1, y1, x2, y2) is used by Bezier only and is zero otherwise.
struct Easing {
    enum class Kind : std::uint8_t { Linear, EaseIn, EaseOut, EaseInOut, Hold, Bezier };

    Kind kind = Kind::Linear;
    std::array<float, 4> points{};

    bool operator==(const Easing&) const = default;

    static constexpr Easing linear() { return {}; }
    static constexpr Easing ease_in() { return {Kind::EaseIn, {}}; }
    static constexpr Easing ease_out() { return {Kind::EaseOut, {}}; }
    static constexpr Easing ease_in_out() { return {Kind::EaseInOut, {}}; }
    static constexpr Easing hold() { return {Kind::Hold, {}}; }
    static constexpr Easing bezier(float x1, float y1, float x2, float y2) {
        return {Kind::Bezier, {x1, y1, x2, y2}};
    }

    // e(t). Polynomial curves take t as given; bezier clamps to 0 and 1
    // outside the segment.
    [[nodiscard]] float apply(float t) const;

    // Integral of e over 0..t, with t clamped to 0..=1. Bezier curves use
    // Simpson's rule on 32 intervals.
    [[nodiscard]] double integral(float t) const;

    // The easing that reproduces this one between `from` and `to`,
    // renormalised to a whole segment.
    [[nodiscard]] std::expected<Easing, ModelError> subsegment(float from, float to) const;

    // Only bezier easings can be invalid.
    [[nodiscard]] std::expected<void, ModelError> validate() const;

    // The named bezier easings ("snappy", "overshoot", "anticipate").
    [[nodiscard]] static std::optional<Easing> named(std::string_view name);
    [[nodiscard]] std::optional<std::string_view> preset_name() const;
};

struct NamedEasing {
    std::string_view name;
    std::string_view label;
    std::array<float, 4> points;
};
[[nodiscard]] std::span<const NamedEasing> named_easings();

// Project-file names in tag order: "linear", "ease_in", "ease_out",
// "ease_in_out", "hold", "bezier".
[[nodiscard]] std::string_view easing_kind_name(Easing::Kind kind);
[[nodiscard]] std::optional<Easing::Kind> easing_kind_from_name(std::string_view name);

// Finds s in 0..=1 with X(s) = x on the Bezier whose x handles are x1, x2.
[[nodiscard]] float bezier_solve_x(float x, float x1, float x2);

std::ostream& operator<<(std::ostream& os, const Easing& e);

}  // namespace tarvine::models
