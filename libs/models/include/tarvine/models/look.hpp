#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tarvine/models/param.hpp"

namespace tarvine::models {

// The look and sound-classification records of a clip (besides the mask,
// the blend mode and the layer styles, which have their own headers).

struct MotionBlur {
    bool enabled = false;
    float shutter_deg = 180.0F;  // shutter angle
    std::uint32_t samples = 8;   // sub-frame samples
    bool operator==(const MotionBlur&) const = default;
};

struct ChromaKey {
    std::array<std::uint8_t, 3> rgb{};  // the key colour
    Param<float> strength{0.0F};
    Param<float> shadow{0.0F};
    bool operator==(const ChromaKey&) const = default;
};

enum class StabilizeLevel : std::uint8_t { Recommended, Smooth, MaxSmooth };
// "recommended", "smooth", "max_smooth"; the reader also takes "rec".
[[nodiscard]] std::string_view file_name(StabilizeLevel l);
[[nodiscard]] std::optional<StabilizeLevel> stabilize_level_from_file_name(std::string_view name);

// A look filter of the filter catalogue.
struct Filter {
    std::string id;
    Param<float> intensity{0.8F};
    bool operator==(const Filter&) const = default;
};

// A 3D colour lookup table from a file.
struct Lut {
    std::string path;
    Param<float> intensity{0.8F};
    bool operator==(const Lut&) const = default;
};

struct ColorAdjustments {
    Param<float> brightness{0.0F};
    Param<float> contrast{0.0F};
    Param<float> saturation{0.0F};
    Param<float> exposure{0.0F};
    Param<float> temperature{0.0F};
    Param<float> tint{0.0F};
    Param<float> hue{0.0F};
    Param<float> highlights{0.0F};
    Param<float> shadows{0.0F};
    Param<float> sharpness{0.0F};
    Param<float> vignette{0.0F};
    bool operator==(const ColorAdjustments&) const = default;

    // Every field a constant equal to 0 (-0 counts, NaN does not); a
    // keyframed field is never default, whatever its values.
    [[nodiscard]] bool is_default() const;
};

// An animation preset of the catalogue with its plain (not animatable)
// settings.
struct AnimationRef {
    std::string id;
    float speed = 1.0F;
    float intensity = 1.0F;
    float stagger = 1.0F;
    bool operator==(const AnimationRef&) const = default;
};

enum class AudioRole : std::uint8_t { Music, Sfx, Voiceover, Extracted };
// "music", "sfx", "voiceover", "extracted".
[[nodiscard]] std::string_view file_name(AudioRole r);
[[nodiscard]] std::optional<AudioRole> audio_role_from_file_name(std::string_view name);

}  // namespace tarvine::models
