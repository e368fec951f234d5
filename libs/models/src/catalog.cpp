#include "tarvine/models/catalog.hpp"

#include <fmt/format.h>

#include <ostream>
#include <string>

namespace tarvine::models {

namespace {

constexpr EffectParamDef scalar(std::string_view name, std::string_view label, float def,
                                float min, float max) {
    return {name, label, EffectParamKind::Scalar, def, min, max, {0.0f, 0.0f}, {0, 0, 0, 0}};
}

constexpr EffectParamDef vec2(std::string_view name, std::string_view label, float x, float y,
                              float min, float max) {
    return {name, label, EffectParamKind::Vec2, 0.0f, min, max, {x, y}, {0, 0, 0, 0}};
}

constexpr EffectParamDef color(std::string_view name, std::string_view label, std::uint8_t r,
                               std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return {name, label, EffectParamKind::Color, 0.0f, 0.0f, 0.0f, {0.0f, 0.0f}, {r, g, b, a}};
}

constexpr EffectParamDef kGaussianBlur[] = {scalar("radius", "Radius", 4.0f, 0.0f, 64.0f)};
constexpr EffectParamDef kVignette[] = {scalar("amount", "Amount", 0.6f, 0.0f, 1.0f)};
constexpr EffectParamDef kSharpen[] = {scalar("amount", "Amount", 0.5f, 0.0f, 3.0f)};
constexpr EffectParamDef kPixelate[] = {scalar("size", "Cell Size", 8.0f, 1.0f, 256.0f)};
constexpr EffectParamDef kGlitch[] = {
    scalar("amount", "Amount", 0.5f, 0.0f, 1.0f),
    scalar("seed", "Seed", 0.0f, 0.0f, 1000.0f),
};
constexpr EffectParamDef kChromaticAberration[] = {scalar("amount", "Amount", 0.4f, 0.0f, 1.0f)};
constexpr EffectParamDef kGrain[] = {
    scalar("amount", "Amount", 0.3f, 0.0f, 1.0f),
    scalar("seed", "Seed", 0.0f, 0.0f, 1000.0f),
};
constexpr EffectParamDef kGlow[] = {
    scalar("threshold", "Threshold", 0.7f, 0.0f, 1.0f),
    scalar("intensity", "Intensity", 0.8f, 0.0f, 4.0f),
};
constexpr EffectParamDef kZoomBlur[] = {scalar("amount", "Amount", 0.5f, 0.0f, 1.0f)};
constexpr EffectParamDef kMirror[] = {scalar("mode", "Mode", 0.0f, 0.0f, 3.0f)};
constexpr EffectParamDef kColorOverlay[] = {
    color("color", "Color", 255, 0, 0, 255),
    vec2("offset", "Offset", 0.0f, 0.0f, -1.0f, 1.0f),
    scalar("amount", "Amount", 0.5f, 0.0f, 1.0f),
};
constexpr EffectParamDef kDuotone[] = {
    color("shadow_color", "Shadow", 20, 16, 60, 255),
    color("highlight_color", "Highlight", 255, 220, 160, 255),
    scalar("intensity", "Intensity", 1.0f, 0.0f, 1.0f),
};

constexpr EffectDef kEffects[] = {
    {"gaussian_blur", "Gaussian Blur", kGaussianBlur},
    {"vignette", "Vignette", kVignette},
    {"sharpen", "Sharpen", kSharpen},
    {"pixelate", "Pixelate", kPixelate},
    {"glitch", "Glitch", kGlitch},
    {"chromatic_aberration", "Chromatic Aberration", kChromaticAberration},
    {"grain", "Film Grain", kGrain},
    {"glow", "Glow", kGlow},
    {"zoom_blur", "Zoom Blur", kZoomBlur},
    {"mirror", "Mirror", kMirror},
    {"color_overlay", "Color Overlay", kColorOverlay},
    {"duotone", "Duotone", kDuotone},
};

constexpr TransitionDef kTransitions[] = {
    {"crossfade", "Cross Fade"},   {"dip_to_black", "Dip to Black"},
    {"dip_to_white", "Dip to White"}, {"wipe_left", "Wipe Left"},
    {"wipe_right", "Wipe Right"},  {"wipe_up", "Wipe Up"},
    {"wipe_down", "Wipe Down"},    {"slide", "Slide"},
};

constexpr FilterDef kFilters[] = {
    {"vivid", "Vivid"}, {"warm", "Warm"},   {"cool", "Cool"},     {"mono", "Mono"},
    {"fade", "Fade"},   {"chrome", "Chrome"}, {"noir", "Noir"},   {"sunset", "Sunset"},
    {"forest", "Forest"}, {"berry", "Berry"},
};

// General presets: speed and intensity tunable, any non-audio clip.
constexpr AnimationPreset general(std::string_view id, std::string_view label, AnimationSlot slot) {
    return {id, label, slot, true, true, false, false};
}
// Text presets: speed, intensity and stagger tunable, text clips only.
constexpr AnimationPreset text(std::string_view id, std::string_view label, AnimationSlot slot) {
    return {id, label, slot, true, true, true, true};
}

using enum AnimationSlot;

// The row order is the scan order of animation_preset: "typewriter" must
// find the combo row, not the entrance row "char_typewriter".
constexpr AnimationPreset kAnimationPresets[] = {
    general("fade_in", "Fade in", In),
    general("slide_up", "Slide up", In),
    general("zoom_in", "Zoom in", In),
    general("spin_in", "Spin in", In),
    general("bounce", "Bounce", In),
    general("fade_out", "Fade out", Out),
    general("slide_down", "Slide down", Out),
    general("zoom_out", "Zoom out", Out),
    general("spin_out", "Spin out", Out),
    general("drop", "Drop", Out),
    general("pulse", "Pulse", Combo),
    general("rock", "Rock", Combo),
    general("swing", "Swing", Combo),
    general("flicker", "Flicker", Combo),
    general("breathe", "Breathe", Combo),
    text("char_typewriter", "Typewriter", In),
    text("char_fade_in", "Fade in", In),
    text("char_bounce_in", "Bounce in", In),
    text("char_slide_in", "Slide in", In),
    text("char_pop_in", "Pop in", In),
    text("char_fade_out", "Fade out", Out),
    text("char_fall_away", "Fall away", Out),
    text("char_typewriter_out", "Type out", Out),
    text("typewriter", "Typewriter", Combo),
    text("text_fade", "Fade", Combo),
    text("text_bounce", "Bounce", Combo),
    text("text_slide", "Slide", Combo),
    text("pop", "Pop", Combo),
    text("wave", "Wave", Combo),
    text("char_jitter", "Jitter", Combo),
    text("char_pulse", "Pulse", Combo),
};

template <class Row, std::size_t N>
constexpr bool ids_unique(const Row (&rows)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = i + 1; j < N; ++j) {
            if (rows[i].id == rows[j].id) return false;
        }
    }
    return true;
}

// Ids are lower-case ASCII with underscores and never empty.
template <class Row, std::size_t N>
constexpr bool ids_well_formed(const Row (&rows)[N]) {
    for (const Row& r : rows) {
        if (r.id.empty()) return false;
        for (char c : r.id) {
            if (!((c >= 'a' && c <= 'z') || c == '_')) return false;
        }
    }
    return true;
}

constexpr bool defaults_in_range() {
    for (const EffectDef& e : kEffects) {
        for (const EffectParamDef& p : e.params) {
            switch (p.kind) {
            case EffectParamKind::Scalar:
                if (!(p.min <= p.default_value && p.default_value <= p.max)) return false;
                break;
            case EffectParamKind::Vec2:
                for (float v : p.default_vec2) {
                    if (!(p.min <= v && v <= p.max)) return false;
                }
                break;
            case EffectParamKind::Color:
                break;
            }
        }
    }
    return true;
}

static_assert(std::size(kEffects) == 12 && std::size(kTransitions) == 8 &&
              std::size(kFilters) == 10 && std::size(kAnimationPresets) == 31);
static_assert(ids_unique(kEffects) && ids_unique(kTransitions) && ids_unique(kFilters) &&
              ids_unique(kAnimationPresets));
static_assert(ids_well_formed(kEffects) && ids_well_formed(kTransitions) &&
              ids_well_formed(kFilters) && ids_well_formed(kAnimationPresets));
static_assert(defaults_in_range());

// string_view equality compares length first, then bytes: exactly the match
// the catalogues promise. Linear scans over at most 31 rows beat anything
// that would need building.
template <class Row, std::size_t N>
const Row* find(const Row (&rows)[N], std::string_view id) noexcept {
    for (const Row& r : rows) {
        if (r.id == id) return &r;
    }
    return nullptr;
}

}  // namespace

std::string_view to_string(EffectParamKind k) {
    switch (k) {
    case EffectParamKind::Scalar: return "Scalar";
    case EffectParamKind::Vec2: return "Vec2";
    case EffectParamKind::Color: return "Color";
    }
    return "?";
}

std::string_view to_string(AnimationSlot s) {
    switch (s) {
    case AnimationSlot::In: return "In";
    case AnimationSlot::Out: return "Out";
    case AnimationSlot::Combo: return "Combo";
    }
    return "?";
}

std::ostream& operator<<(std::ostream& os, EffectParamKind k) { return os << to_string(k); }
std::ostream& operator<<(std::ostream& os, AnimationSlot s) { return os << to_string(s); }

const EffectParamDef* EffectDef::param(std::string_view name) const noexcept {
    for (const EffectParamDef& p : params) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

std::span<const EffectDef> effect_defs() noexcept { return kEffects; }
std::span<const TransitionDef> transition_defs() noexcept { return kTransitions; }
std::span<const FilterDef> filter_defs() noexcept { return kFilters; }
std::span<const AnimationPreset> animation_presets() noexcept { return kAnimationPresets; }

const EffectDef* effect_def(std::string_view id) noexcept { return find(kEffects, id); }
const TransitionDef* transition_def(std::string_view id) noexcept { return find(kTransitions, id); }
const FilterDef* filter_def(std::string_view id) noexcept { return find(kFilters, id); }
const AnimationPreset* animation_preset(std::string_view id) noexcept {
    return find(kAnimationPresets, id);
}

std::expected<const EffectDef*, ModelError> effect_def_for(std::string_view effect_id) {
    if (const EffectDef* def = effect_def(effect_id)) return def;
    return std::unexpected(ModelError::invalid_parameter(fmt::format("unknown effect '{}'", effect_id)));
}

}  // namespace tarvine::models
