#pragma once

// The fixed catalogues that give meaning to the ids a project stores: video
// effects (with their parameters), transitions, look filters and animation
// presets. They are constant data compiled into the program; every look-up
// returns a pointer into the constant rows (nullptr for an unknown id),
// allocates nothing and is safe from any thread. Ids match exactly: by length
// and bytes, case-sensitive.

#include <array>
#include <concepts>
#include <cstdint>
#include <expected>
#include <iosfwd>
#include <span>
#include <string_view>

#include "tarvine/models/model_error.hpp"

namespace tarvine::models {

// Which map of an effect instance holds a parameter.
enum class EffectParamKind : std::uint8_t {
    Scalar = 0,  // params
    Vec2 = 1,    // vec2_params
    Color = 2,   // color_params
};

// Which animation field of a clip an animation addresses.
enum class AnimationSlot : std::uint8_t {
    In = 0,     // animation_in
    Out = 1,    // animation_out
    Combo = 2,  // animation_combo
};

// "Scalar", "Vec2", "Color": the form every message prints.
[[nodiscard]] std::string_view to_string(EffectParamKind k);
// "In", "Out", "Combo".
[[nodiscard]] std::string_view to_string(AnimationSlot s);
std::ostream& operator<<(std::ostream& os, EffectParamKind k);
std::ostream& operator<<(std::ostream& os, AnimationSlot s);

// One parameter of an effect. Fields that do not apply to the kind are 0.
struct EffectParamDef {
    std::string_view name;   // key in the instance's map of this kind
    std::string_view label;  // shown to the user
    EffectParamKind kind;
    float default_value;     // Scalar default
    float min;               // closed range of a Scalar, and of each Vec2 component
    float max;
    std::array<float, 2> default_vec2;
    std::array<std::uint8_t, 4> default_color;  // R, G, B, A
};

struct EffectDef {
    std::string_view id;
    std::string_view label;
    // In index order: the position is the index the index-based parameter
    // edits use.
    std::span<const EffectParamDef> params;

    // The parameter called `name`, or nullptr.
    [[nodiscard]] const EffectParamDef* param(std::string_view name) const noexcept;
};

struct TransitionDef {
    std::string_view id;
    std::string_view label;
};

struct FilterDef {
    std::string_view id;
    std::string_view label;
};

struct AnimationPreset {
    std::string_view id;
    std::string_view label;
    AnimationSlot slot;
    // Which numbers of an AnimationRef the preset honours.
    bool speed_adjustable;
    bool intensity_adjustable;
    bool stagger_adjustable;
    // Usable on text clips only.
    bool text_only;
};

// Every row of each catalogue, in catalogue order.
[[nodiscard]] std::span<const EffectDef> effect_defs() noexcept;
[[nodiscard]] std::span<const TransitionDef> transition_defs() noexcept;
[[nodiscard]] std::span<const FilterDef> filter_defs() noexcept;
[[nodiscard]] std::span<const AnimationPreset> animation_presets() noexcept;

[[nodiscard]] const EffectDef* effect_def(std::string_view id) noexcept;
[[nodiscard]] const TransitionDef* transition_def(std::string_view id) noexcept;
[[nodiscard]] const FilterDef* filter_def(std::string_view id) noexcept;
// The first row, scanning from row 0, whose id equals `id`.
[[nodiscard]] const AnimationPreset* animation_preset(std::string_view id) noexcept;

// The definition of an effect id, or InvalidParameter "unknown effect '{id}'".
// The pointer is never null on success.
[[nodiscard]] std::expected<const EffectDef*, ModelError> effect_def_for(std::string_view effect_id);

// The same for an effect instance (anything with an `effect_id`).
template <class Instance>
    requires requires(const Instance& i) {
        { i.effect_id } -> std::convertible_to<std::string_view>;
    }
[[nodiscard]] std::expected<const EffectDef*, ModelError> effect_def_for(const Instance& instance) {
    return effect_def_for(std::string_view(instance.effect_id));
}

}  // namespace tarvine::models
