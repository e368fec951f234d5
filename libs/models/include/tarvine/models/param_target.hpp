#pragma once

#include <cstdint>
#include <iosfwd>
#include <string_view>
#include <variant>

#include "tarvine/models/values.hpp"

namespace tarvine::models {

// One animatable value of a text style.
enum class TextParam : std::uint8_t {
    Size,
    Fill,
    LetterSpacing,
    LineSpacing,
    StrokeWidth,
    StrokeColor,
    ShadowBlur,
    ShadowDistance,
    ShadowColor,
    BackgroundColor,
    BackgroundRadius,
};

// One animatable value of a shape generator.
enum class ShapeParam : std::uint8_t {
    Width,
    Height,
    CornerRadius,
    InnerRatio,
    Fill,
    StrokeColor,
    StrokeWidth,
};

// One value of a clip's look: filter and LUT intensity, the colour
// adjustments, the mask geometry and the chroma key.
enum class LookParam : std::uint8_t {
    FilterIntensity,
    LutIntensity,
    AdjustBrightness,
    AdjustContrast,
    AdjustSaturation,
    AdjustExposure,
    AdjustTemperature,
    AdjustTint,
    AdjustHue,
    AdjustHighlights,
    AdjustShadows,
    AdjustSharpness,
    AdjustVignette,
    MaskFeather,
    MaskCenter,
    MaskSize,
    MaskRotation,
    MaskRoundness,
    ChromaStrength,
    ChromaShadow,
};

// One parameter of a clip's layer styles.
enum class StyleParam : std::uint8_t {
    ShadowColor,
    ShadowOffset,
    ShadowBlur,
    GlowColor,
    GlowRadius,
    GlowIntensity,
    OutlineColor,
    OutlineWidth,
    BackgroundColor,
    BackgroundPadding,
    BackgroundRadius,
};

// Variant names, which are also the display forms in messages.
[[nodiscard]] std::string_view to_string(TextParam p);
[[nodiscard]] std::string_view to_string(ShapeParam p);
[[nodiscard]] std::string_view to_string(LookParam p);
[[nodiscard]] std::string_view to_string(StyleParam p);

// The address of one animatable clip parameter.
namespace param_target {
struct Position { bool operator==(const Position&) const = default; };
struct AnchorPoint { bool operator==(const AnchorPoint&) const = default; };
struct Scale { bool operator==(const Scale&) const = default; };
struct Rotation { bool operator==(const Rotation&) const = default; };
struct Opacity { bool operator==(const Opacity&) const = default; };
struct Crop { bool operator==(const Crop&) const = default; };
struct Speed { bool operator==(const Speed&) const = default; };
struct Volume { bool operator==(const Volume&) const = default; };
struct Pan { bool operator==(const Pan&) const = default; };
// `effect` is the position in the clip's effect chain, `param` the index of
// the parameter in the effect's catalogue row.
struct Effect {
    std::uint32_t effect = 0;
    std::uint32_t param = 0;
    bool operator==(const Effect&) const = default;
};
struct Shape {
    ShapeParam param{};
    bool operator==(const Shape&) const = default;
};
struct Text {
    TextParam param{};
    bool operator==(const Text&) const = default;
};
struct Look {
    LookParam param{};
    bool operator==(const Look&) const = default;
};
struct Style {
    StyleParam param{};
    bool operator==(const Style&) const = default;
};
}  // namespace param_target

using ParamTarget =
    std::variant<param_target::Position, param_target::AnchorPoint, param_target::Scale,
                 param_target::Rotation, param_target::Opacity, param_target::Crop,
                 param_target::Speed, param_target::Volume, param_target::Pan,
                 param_target::Effect, param_target::Shape, param_target::Text,
                 param_target::Look, param_target::Style>;

// The variant name: "Position", "Effect", ...
[[nodiscard]] std::string_view param_target_name(const ParamTarget& t);

// The value handed to a parameter edit.
using ParamValue = std::variant<float, Vec2, Rgba, CropRect>;

enum class ParamValueKind : std::uint8_t { Scalar, Vec2, Color, Rect };
[[nodiscard]] ParamValueKind kind_of(const ParamValue& v);
// "Scalar", "Vec2", "Color", "Rect".
[[nodiscard]] std::string_view to_string(ParamValueKind k);

std::ostream& operator<<(std::ostream& os, TextParam p);
std::ostream& operator<<(std::ostream& os, ShapeParam p);
std::ostream& operator<<(std::ostream& os, LookParam p);
std::ostream& operator<<(std::ostream& os, StyleParam p);

}  // namespace tarvine::models
