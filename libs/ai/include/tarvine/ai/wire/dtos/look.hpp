#pragma once

// The argument records of the look tools: mask, chroma key, stabilisation,
// colour filter, blend mode, motion blur, layer styles, colour adjustments,
// look animation, and the audio role tag. In the set-or-clear tools a
// setting left out or null asks to clear it; defaults the descriptions state
// (feather 0, intensity 0.8, shutter 180, samples 8) are not filled in here
// but by whoever applies the edit.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "tarvine/ai/json.hpp"
#include "tarvine/ai/wire/declare.hpp"
#include "tarvine/ai/wire/decode.hpp"

namespace tarvine::ai::wire::dtos::look {

enum class WireMaskKind : std::uint8_t { Linear, Mirror, Circle, Rectangle, Heart, Star };
const EnumDecl& enum_declaration(WireMaskKind);

enum class WireStabilizeLevel : std::uint8_t { Recommended, Smooth, MaxSmooth };
const EnumDecl& enum_declaration(WireStabilizeLevel);

enum class WireBlendMode : std::uint8_t {
    Normal,
    Darken,
    Multiply,
    ColorBurn,
    Lighten,
    Screen,
    ColorDodge,
    Add,
    Overlay,
    SoftLight,
    HardLight,
    Difference,
    Exclusion,
};
const EnumDecl& enum_declaration(WireBlendMode);

enum class WireAudioRole : std::uint8_t { Music, Sfx, Voiceover, Extracted };
const EnumDecl& enum_declaration(WireAudioRole);

enum class WireAnimationSlot : std::uint8_t { In, Out, Combo };
const EnumDecl& enum_declaration(WireAnimationSlot);

// Every record reads from a JSON value by `deserialize` and is described by
// its `declaration()`.

struct WireMask {
    WireMaskKind kind = WireMaskKind::Linear;
    std::optional<double> feather;
    std::optional<bool> invert;
    std::optional<std::array<float, 2>> center;  // offset from the layer centre, in layer fractions
    std::optional<std::array<float, 2>> size;    // layer fractions
    std::optional<float> rotation;               // degrees, clockwise
    std::optional<float> roundness;
    static const RecordDecl& declaration();
    static Decoded<WireMask> deserialize(const Json& v);
    bool operator==(const WireMask&) const = default;
};

struct WireChromaKey {
    std::array<std::uint8_t, 3> rgb{};
    std::optional<double> strength;
    std::optional<double> shadow;
    static const RecordDecl& declaration();
    static Decoded<WireChromaKey> deserialize(const Json& v);
    bool operator==(const WireChromaKey&) const = default;
};

struct WireFilter {
    std::string id;
    std::optional<double> intensity;
    static const RecordDecl& declaration();
    static Decoded<WireFilter> deserialize(const Json& v);
    bool operator==(const WireFilter&) const = default;
};

struct SetClipMask {
    std::uint64_t clip = 0;
    std::optional<WireMask> mask;  // none clears
    static const RecordDecl& declaration();
    static Decoded<SetClipMask> deserialize(const Json& v);
    bool operator==(const SetClipMask&) const = default;
};

struct SetClipChroma {
    std::uint64_t clip = 0;
    std::optional<WireChromaKey> chroma;  // none clears
    static const RecordDecl& declaration();
    static Decoded<SetClipChroma> deserialize(const Json& v);
    bool operator==(const SetClipChroma&) const = default;
};

struct SetClipStabilize {
    std::uint64_t clip = 0;
    std::optional<WireStabilizeLevel> level;  // none clears
    static const RecordDecl& declaration();
    static Decoded<SetClipStabilize> deserialize(const Json& v);
    bool operator==(const SetClipStabilize&) const = default;
};

struct SetClipFilter {
    std::uint64_t clip = 0;
    std::optional<WireFilter> filter;  // none clears
    static const RecordDecl& declaration();
    static Decoded<SetClipFilter> deserialize(const Json& v);
    bool operator==(const SetClipFilter&) const = default;
};

// Refuses keys it does not know.
struct SetClipBlendMode {
    std::uint64_t clip = 0;
    WireBlendMode mode = WireBlendMode::Normal;
    static const RecordDecl& declaration();
    static Decoded<SetClipBlendMode> deserialize(const Json& v);
    bool operator==(const SetClipBlendMode&) const = default;
};

// Refuses keys it does not know.
struct SetMotionBlur {
    std::uint64_t clip = 0;
    bool enabled = false;
    std::optional<float> shutter_deg;
    std::optional<std::uint32_t> samples;
    static const RecordDecl& declaration();
    static Decoded<SetMotionBlur> deserialize(const Json& v);
    bool operator==(const SetMotionBlur&) const = default;
};

struct SetAudioRole {
    std::uint64_t clip = 0;
    std::optional<WireAudioRole> role;  // none clears the tag
    static const RecordDecl& declaration();
    static Decoded<SetAudioRole> deserialize(const Json& v);
    bool operator==(const SetAudioRole&) const = default;
};

// The four style blocks and the set of them refuse keys they do not know.
// Lengths are reference pixels of a 1080-pixel-tall canvas.

struct WireLayerShadow {
    std::array<std::uint8_t, 4> rgba{};
    std::array<float, 2> offset{};
    float blur = 0.0f;
    static const RecordDecl& declaration();
    static Decoded<WireLayerShadow> deserialize(const Json& v);
    bool operator==(const WireLayerShadow&) const = default;
};

struct WireLayerGlow {
    std::array<std::uint8_t, 4> rgba{};
    float radius = 0.0f;
    float intensity = 0.0f;
    static const RecordDecl& declaration();
    static Decoded<WireLayerGlow> deserialize(const Json& v);
    bool operator==(const WireLayerGlow&) const = default;
};

struct WireLayerOutline {
    std::array<std::uint8_t, 4> rgba{};
    float width = 0.0f;
    static const RecordDecl& declaration();
    static Decoded<WireLayerOutline> deserialize(const Json& v);
    bool operator==(const WireLayerOutline&) const = default;
};

struct WireLayerBackground {
    std::array<std::uint8_t, 4> rgba{};
    float padding = 0.0f;
    float radius = 0.0f;
    static const RecordDecl& declaration();
    static Decoded<WireLayerBackground> deserialize(const Json& v);
    bool operator==(const WireLayerBackground&) const = default;
};

// A block not given is removed from the clip.
struct WireLayerStyles {
    std::optional<WireLayerShadow> shadow;
    std::optional<WireLayerGlow> glow;
    std::optional<WireLayerOutline> outline;
    std::optional<WireLayerBackground> background;
    static const RecordDecl& declaration();
    static Decoded<WireLayerStyles> deserialize(const Json& v);
    bool operator==(const WireLayerStyles&) const = default;
};

struct SetClipLayerStyles {
    std::uint64_t clip = 0;
    WireLayerStyles styles;
    static const RecordDecl& declaration();
    static Decoded<SetClipLayerStyles> deserialize(const Json& v);
    bool operator==(const SetClipLayerStyles&) const = default;
};

// A slider not given keeps its current value.
struct SetClipAdjustments {
    std::uint64_t clip = 0;
    std::optional<double> brightness;
    std::optional<double> contrast;
    std::optional<double> saturation;
    std::optional<double> exposure;
    std::optional<double> temperature;
    std::optional<double> tint;
    std::optional<double> hue;
    std::optional<double> highlights;
    std::optional<double> shadows;
    std::optional<double> sharpness;
    std::optional<double> vignette;
    static const RecordDecl& declaration();
    static Decoded<SetClipAdjustments> deserialize(const Json& v);
    bool operator==(const SetClipAdjustments&) const = default;
};

struct SetClipAnimation {
    std::uint64_t clip = 0;
    WireAnimationSlot slot = WireAnimationSlot::In;
    std::optional<std::string> animation;  // none clears the slot
    std::optional<float> speed;            // none: the catalogue's
    std::optional<float> intensity;
    std::optional<float> stagger;
    static const RecordDecl& declaration();
    static Decoded<SetClipAnimation> deserialize(const Json& v);
    bool operator==(const SetClipAnimation&) const = default;
};

}  // namespace tarvine::ai::wire::dtos::look
