#pragma once

// The inspector and the keyframe graph name a clip parameter by a short key
// ("position", "look_adjust_contrast", "style_glow_color") and report its
// value as one or two numbers, because UI callbacks carry nothing richer.
// This turns such a key and its numbers into the model's parameter address
// and a typed value. Qt-free, allocation-free and usable at compile time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tarvine/models/param_target.hpp"

namespace tarvine::desktop::wire_inspector {

// How the two numbers become a value.
enum class KeyValueKind : std::uint8_t {
    Scalar,  // x; y is ignored
    Vec2,    // (x, y)
    Color,   // x = red * 256 + green, y = blue * 256 + alpha
    Rect,    // (x, y, 1, 1)
    Scale,   // Scalar(x) when x == y, else Vec2(x, y)
};

struct ParamKey {
    std::string_view key;
    models::ParamTarget target;
    KeyValueKind kind;
};

struct ParsedParam {
    models::ParamTarget target;
    models::ParamValue value;
    bool operator==(const ParsedParam&) const = default;
};

namespace param_keys_detail {
namespace pt = models::param_target;
using models::LookParam;
using models::StyleParam;
using models::TextParam;
using K = KeyValueKind;
}  // namespace param_keys_detail

// Every key the inspector and the keyframe graph use, in the model's
// parameter order. Speed, effect and shape parameters have their own
// commands and no key here.
inline constexpr std::array<ParamKey, 50> kParamKeys = [] {
    using namespace param_keys_detail;
    return std::array<ParamKey, 50>{{
        {"position", pt::Position{}, K::Vec2},
        {"anchor", pt::AnchorPoint{}, K::Vec2},
        {"scale", pt::Scale{}, K::Scale},
        {"rotation", pt::Rotation{}, K::Scalar},
        {"opacity", pt::Opacity{}, K::Scalar},
        {"crop", pt::Crop{}, K::Rect},
        {"volume", pt::Volume{}, K::Scalar},
        {"pan", pt::Pan{}, K::Scalar},
        {"text_size", pt::Text{TextParam::Size}, K::Scalar},
        {"text_fill", pt::Text{TextParam::Fill}, K::Color},
        {"text_letter_spacing", pt::Text{TextParam::LetterSpacing}, K::Scalar},
        {"text_line_spacing", pt::Text{TextParam::LineSpacing}, K::Scalar},
        {"text_stroke_width", pt::Text{TextParam::StrokeWidth}, K::Scalar},
        {"text_stroke_color", pt::Text{TextParam::StrokeColor}, K::Color},
        {"text_shadow_blur", pt::Text{TextParam::ShadowBlur}, K::Scalar},
        {"text_shadow_distance", pt::Text{TextParam::ShadowDistance}, K::Scalar},
        {"text_shadow_color", pt::Text{TextParam::ShadowColor}, K::Color},
        {"text_background_color", pt::Text{TextParam::BackgroundColor}, K::Color},
        {"text_background_radius", pt::Text{TextParam::BackgroundRadius}, K::Scalar},
        {"look_filter_intensity", pt::Look{LookParam::FilterIntensity}, K::Scalar},
        {"look_lut_intensity", pt::Look{LookParam::LutIntensity}, K::Scalar},
        {"look_adjust_brightness", pt::Look{LookParam::AdjustBrightness}, K::Scalar},
        {"look_adjust_contrast", pt::Look{LookParam::AdjustContrast}, K::Scalar},
        {"look_adjust_saturation", pt::Look{LookParam::AdjustSaturation}, K::Scalar},
        {"look_adjust_exposure", pt::Look{LookParam::AdjustExposure}, K::Scalar},
        {"look_adjust_temperature", pt::Look{LookParam::AdjustTemperature}, K::Scalar},
        {"look_adjust_tint", pt::Look{LookParam::AdjustTint}, K::Scalar},
        {"look_adjust_hue", pt::Look{LookParam::AdjustHue}, K::Scalar},
        {"look_adjust_highlights", pt::Look{LookParam::AdjustHighlights}, K::Scalar},
        {"look_adjust_shadows", pt::Look{LookParam::AdjustShadows}, K::Scalar},
        {"look_adjust_sharpness", pt::Look{LookParam::AdjustSharpness}, K::Scalar},
        {"look_adjust_vignette", pt::Look{LookParam::AdjustVignette}, K::Scalar},
        {"look_mask_feather", pt::Look{LookParam::MaskFeather}, K::Scalar},
        {"look_mask_center", pt::Look{LookParam::MaskCenter}, K::Vec2},
        {"look_mask_size", pt::Look{LookParam::MaskSize}, K::Vec2},
        {"look_mask_rotation", pt::Look{LookParam::MaskRotation}, K::Scalar},
        {"look_mask_roundness", pt::Look{LookParam::MaskRoundness}, K::Scalar},
        {"look_chroma_strength", pt::Look{LookParam::ChromaStrength}, K::Scalar},
        {"look_chroma_shadow", pt::Look{LookParam::ChromaShadow}, K::Scalar},
        {"style_shadow_color", pt::Style{StyleParam::ShadowColor}, K::Color},
        {"style_shadow_offset", pt::Style{StyleParam::ShadowOffset}, K::Vec2},
        {"style_shadow_blur", pt::Style{StyleParam::ShadowBlur}, K::Scalar},
        {"style_glow_color", pt::Style{StyleParam::GlowColor}, K::Color},
        {"style_glow_radius", pt::Style{StyleParam::GlowRadius}, K::Scalar},
        {"style_glow_intensity", pt::Style{StyleParam::GlowIntensity}, K::Scalar},
        {"style_outline_color", pt::Style{StyleParam::OutlineColor}, K::Color},
        {"style_outline_width", pt::Style{StyleParam::OutlineWidth}, K::Scalar},
        {"style_background_color", pt::Style{StyleParam::BackgroundColor}, K::Color},
        {"style_background_padding", pt::Style{StyleParam::BackgroundPadding}, K::Scalar},
        {"style_background_radius", pt::Style{StyleParam::BackgroundRadius}, K::Scalar},
    }};
}();

namespace param_keys_detail {

// The table's rows grouped by key length, so that a key is compared only
// with the keys of its own length and a length no key has is refused at
// once.
inline constexpr std::size_t kMaxKeyLength = 24;
inline constexpr std::size_t kMaxPerLength = 8;

struct LengthBucket {
    std::array<std::uint8_t, kMaxPerLength> rows{};
    std::uint8_t count = 0;
};

inline constexpr std::array<LengthBucket, kMaxKeyLength + 1> kByLength = [] {
    std::array<LengthBucket, kMaxKeyLength + 1> buckets{};
    for (std::size_t i = 0; i < kParamKeys.size(); ++i) {
        const std::size_t n = kParamKeys[i].key.size();
        if (n > kMaxKeyLength) throw "a parameter key is longer than the length index";
        LengthBucket& b = buckets[n];
        if (b.count == kMaxPerLength) throw "too many parameter keys of one length";
        b.rows[b.count++] = static_cast<std::uint8_t>(i);
    }
    return buckets;
}();

}  // namespace param_keys_detail

// The index into kParamKeys of a key matched exactly (byte for byte,
// case-sensitive, no trimming), or none. An index rather than a pointer so
// that the lookup stays a constant expression under the sanitizers, which
// refuse to compare addresses with null at compile time.
[[nodiscard]] constexpr std::optional<std::size_t> param_key_index(std::string_view key) noexcept {
    using namespace param_keys_detail;
    if (key.size() > kMaxKeyLength) return std::nullopt;
    const LengthBucket& bucket = kByLength[key.size()];
    for (std::uint8_t i = 0; i < bucket.count; ++i) {
        if (kParamKeys[bucket.rows[i]].key == key) return bucket.rows[i];
    }
    return std::nullopt;
}

// The table row of a key matched exactly, or null.
[[nodiscard]] constexpr const ParamKey* find_param_key(std::string_view key) noexcept {
    const auto i = param_key_index(key);
    return i ? &kParamKeys[*i] : nullptr;
}

// One packed colour half: rounded half away from zero and saturated into
// 0..65535, NaN as 0. Its high byte is the first of the two channels.
[[nodiscard]] constexpr std::uint16_t colour_half(float v) noexcept {
    if (!(v > 0.0F)) return 0;  // NaN, and every value that rounds to 0 or below
    if (v >= 65535.0F) return 65535;
    // Exact: below 65536 a float's step is at most 1/256, so v + 0.5 is
    // representable and truncating it rounds halves up (away from zero).
    return static_cast<std::uint16_t>(v + 0.5F);
}

// The value a key's kind makes of the two numbers.
[[nodiscard]] constexpr models::ParamValue param_value(KeyValueKind kind, float x, float y) noexcept {
    switch (kind) {
        case KeyValueKind::Scalar: return x;
        case KeyValueKind::Vec2: return models::Vec2{x, y};
        case KeyValueKind::Color: {
            const std::uint16_t rg = colour_half(x);
            const std::uint16_t ba = colour_half(y);
            return models::Rgba{static_cast<std::uint8_t>(rg >> 8), static_cast<std::uint8_t>(rg & 0xFF),
                                static_cast<std::uint8_t>(ba >> 8), static_cast<std::uint8_t>(ba & 0xFF)};
        }
        case KeyValueKind::Rect: return models::CropRect{x, y, 1.0F, 1.0F};
        case KeyValueKind::Scale:
            // A NaN is unequal to everything, so it keeps both components.
            if (x == y) return x;
            return models::Vec2{x, y};
    }
    return x;
}

// The parameter a key names and the value of (x, y); none for an unknown
// key. Callers that only need the address pass 0 and 0.
[[nodiscard]] constexpr std::optional<ParsedParam> parse_param_key(std::string_view key, float x,
                                                                   float y) noexcept {
    const auto i = param_key_index(key);
    if (!i) return std::nullopt;
    const ParamKey& row = kParamKeys[*i];
    return ParsedParam{row.target, param_value(row.kind, x, y)};
}

}  // namespace tarvine::desktop::wire_inspector
